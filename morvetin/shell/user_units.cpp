/*
 * Lets the user name two units of their own and give their factors, and brings them into use
 * across the program. Opening fills the panel from the shared tables `unittext` and
 * `unittextConv`; OK reads the typed names, runs the checks and, when all pass, writes the tables,
 * stores them in the configuration image, closes the panel and renames the menu items. The storing
 * step reads the tables and not the panel, so it has to follow `takeIntoUse`. `kSlots` ties a unit
 * to its controls, and a slot's position there also picks its place in the configuration image.
 */
#include "morvetin/shell/user_units.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "morvetin/model/config_image.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/units.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kUserUnitsPanel = 18;

// The two units: their name and factor controls and menu items.
struct UserUnitSlot {
    // Index of the unit in both `unittext` and `unittextConv`.
    int unit;
    int nameControl;
    int factorControl;
    int menuItem;
    int title;  // message: "User-defined Unit 1" or "2"
};

constexpr std::array<UserUnitSlot, 2> kSlots = {{
    {kFirstUserUnit, 9, 4, 63, 336},
    {kFirstUserUnit + 1, 8, 5, 64, 337},
}};

constexpr int kAlreadyUsed = 338;
constexpr char kBlankName[] = "Sorry, cannot use blanks for unit text";
constexpr char kFactorNotAboveZero[] = "Sorry, the units per bar must be a number above 0";
constexpr std::size_t kNameLength = cfg::kUserUnitTextSize;

using Names = std::array<std::string, 2>;

// A name as typed, blank-padded and cut to 6 characters.
std::string typedName(const UserUnitSlot& slot)
{
    // The fixed width lets a name be compared as a whole with a table entry, blanks included.
    return textfmt::field(ui::textValue(user_units_panel, slot.nameControl), kNameLength);
}

// The view takes exactly `kNameLength` characters and does not look for a terminator. It copies
// nothing, so it follows later changes to the table.
std::string_view unitText(int unit) { return {unittext[unit], kNameLength}; }

// Shows a popup for every check the names fail, in order; true when they
// pass them all.
bool entriesAccepted(const Names& names)
{
    bool accepted = true;
    const auto refuse = [&accepted](const UserUnitSlot& slot, const char* text) {
        popups::message(msgs[slot.title], text);
        accepted = false;
    };
    // Only the units below the user's own are compared, so leaving a user unit's present name
    // unchanged is not refused. The match is exact, including upper and lower case.
    for (int unit = 0; unit < kFirstUserUnit; ++unit) {
        for (std::size_t i = 0; i < kSlots.size(); ++i) {
            if (names[i] == unitText(unit)) {
                refuse(kSlots[i], msgs[kAlreadyUsed]);
            }
        }
    }
    // Reported once, under the first unit's title. Two blank names bring this popup and then the
    // blank popup for each of them.
    if (names[0] == names[1]) {
        refuse(kSlots[0], msgs[kAlreadyUsed]);
    }
    const std::string blank(kNameLength, ' ');
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        if (names[i] == blank) {
            refuse(kSlots[i], kBlankName);
        }
    }
    // A reading is multiplied by the factor and a value sent to the
    // instrument divided by it.
    for (const UserUnitSlot& slot : kSlots) {
        const double factor = ui::numericValue(user_units_panel, slot.factorControl);
        // Zero would make the division impossible, and infinity would pass a plain "above 0" test,
        // so finiteness is checked as well.
        if (!(std::isfinite(factor) && factor > 0.0)) {
            refuse(slot, kFactorNotAboveZero);
        }
    }
    return accepted;
}

void takeIntoUse(const UserUnitSlot& slot, const std::string& name)
{
    // The factor comes straight from the control, so the panel must still be open here.
    unittextConv[slot.unit] = ui::numericValue(user_units_panel, slot.factorControl);
    // `copy` adds no terminator, so it is set by hand below; each table entry needs room for
    // `kNameLength` + 1 characters.
    name.copy(unittext[slot.unit], kNameLength);
    unittext[slot.unit][kNameLength] = '\0';
}

bool storeUserUnits()
{
    return patchConfigImage([] {
        for (std::size_t i = 0; i < kSlots.size(); ++i) {
            const int unit = kSlots[i].unit;
            const int at = static_cast<int>(i);
            // The two texts lie one after the other: the second starts one text size after the
            // first. The factors are laid out the same way, in single precision.
            setCfgText(cfg::kUserUnitText + at * cfg::kUserUnitTextSize, cfg::kUserUnitTextSize, unitText(unit));
            setCfgHexFloat32(cfg::kUserUnitFactor + at * cfg::kHexFloatSize, static_cast<float>(unittextConv[unit]));
        }
        resetCfgWrittenMark();
    });
}

void closePanel()
{
    ui::discardPanel(user_units_panel);
    user_units_panel_open = 0;
}

}  // namespace

void user_defined_units(int, int, int)
{
    // Choosing the menu item again leaves the open panel and what was typed on it untouched.
    if (user_units_panel_open != 0) {
        return;
    }
    user_units_panel = ui::loadPanel(mainPanel, kUserUnitsPanel);
    ui::displayPanel(user_units_panel);
    user_units_panel_open = 1;
    for (const UserUnitSlot& slot : kSlots) {
        ui::setValue(user_units_panel, slot.factorControl, unittextConv[slot.unit]);
        ui::setText(user_units_panel, slot.nameControl, unitText(slot.unit));
    }
}

int update_user_units(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    const Names names = {typedName(kSlots[0]), typedName(kSlots[1])};
    if (!entriesAccepted(names)) {
        return 0;
    }
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        takeIntoUse(kSlots[i], names[i]);
    }
    // A failed store is only reported. The units are already in the tables, so they stay in use,
    // the panel closes and the menu items still get their new names.
    if (!storeUserUnits()) {
        popups::message(msgs[kOpenFileTitle], withFailureReason(msgs[kOpenFileError]));
    }
    closePanel();
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        ui::setMenuName(mainMenuBar, kSlots[i].menuItem, names[i]);
    }
    return 0;
}

int exit_User_Units(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        closePanel();
    }
    return 0;
}
