// The unit change, the bottom-line selection and their menu commands.
#include <cstring>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/framed.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/formats.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/model/web_state.h"
#include "morvetin/shell/gauge.h"
#include "morvetin/shell/resolution.h"
#include "morvetin/shell/units.h"
#include "platform/events.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kUnitConfigTitle = 11;

// The VLM's unit and bottom-line packet: two digits, acknowledged within a
// 12-byte reply.
constexpr int kUnitPacketNumber = 1;
constexpr int kUnitReplyLength = 12;
constexpr char kHighResolution = 2;

// The VLM stays in bar for a user unit; the program converts.
char vlmUnitDigit(std::int32_t unit) { return static_cast<char>('0' + (isUserUnit(unit) ? 0 : unit)); }

bool sendVlmUnitPacket(std::int32_t unit, std::int32_t bottomSelection)
{
    // The unit comes first, then the selection: unit 5 with selection 3 goes out as "53", user
    // unit 12 with selection 3 as "03". Units 10 and 11 become ':' and ';', the characters after
    // '9'.
    const char data[2] = {vlmUnitDigit(unit), static_cast<char>('0' + bottomSelection)};
    if (formatPacketrx(data, 'G', 2, kUnitPacketNumber, kUnitReplyLength) == 0) {
        return true;
    }
    popups::message(msgs[kCommsTitle], msgs[kFailed]);
    return false;
}

void showAlmoMeters()
{
    // The two arrays are paired by position, so an added meter needs its value at the same place.
    const int meters[] = {mainrole::tare, mainrole::maxMeter, mainrole::minMeter};
    const double values[] = {g_tare, g_topMax, g_topMin};
    for (std::size_t i = 0; i < std::size(meters); ++i) {
        ui::setPrecision(mainPanel, roleControl(meters[i]), topLineDecPlaces);
        ui::setValue(mainPanel, roleControl(meters[i]), values[i]);
    }
}

// The ALMO converts in the program: the values kept in bar are shown in
// the new unit, with a format for its full scale.
void changeAlmoUnit(std::int32_t unit)
{
    // The unit is selected and applied before `g_conversionFactor` is used. Every value is
    // computed from the one kept in bar, so repeated changes do not add up rounding errors: a tare
    // of 1.5 bar becomes 1500 in mbar and is 1.5 again after returning to bar.
    g_uomSelected = unit;
    applySelectedUnit();
    set_Almoformat(static_cast<float>(g_conversionFactor * g_overLoadPr), g_almoformat);
    setMaximum(g_conversionFactor * g_pr_max_in_bars);
    setMinimum(g_conversionFactor * g_pr_min_in_bars);
    g_tare = g_conversionFactor * g_almoTareBar;
    upDateGauge();
    showAlmoMeters();
    std::strcpy(g_resetinternet, "RESETNO");
}

void selectUserUnit(std::int32_t unit)
{
    setnewunits(static_cast<char>(unit));
    applySelectedUnit();
}

void selectBottomLine(std::int32_t selection) { family::loadedDriver().shell.selectBottomLine(selection); }

}  // namespace

// On success the busy state stays on, and setnewunits ends it after storing the unit; on failure
// it is ended here, because setnewunits then returns at once.
bool changeUnitOnInstrument(std::int32_t unit)
{
    events::setBusy(true);
    if (!sendVlmUnitPacket(unit, g_bottomUnit)) {
        events::setBusy(false);
        return false;
    }
    g_uomSelected = unit;
    sendAndGet('A');
    upDateGauge();
    sendAndGet('N');
    return true;
}

bool changeUnitInProgram(std::int32_t unit)
{
    // A refusal returns false, so setnewunits leaves the configuration file alone too.
    if (checkOnline(msgs[kUnitConfigTitle]) != 0) {
        return false;
    }
    changeAlmoUnit(unit);
    return true;
}

// Returning true is the whole job: it lets setnewunits go on to store the unit.
bool changeUnitInFileOnly(std::int32_t) { return true; }

void selectBottomLineInProgram(std::int32_t selection)
{
    // Set before storing, so the selection is in use even when storebottomunit returns early.
    g_bottomUnit = selection;
    storebottomunit(static_cast<char>(selection));
    std::strcpy(g_resetinternet, "RESETNO");
}

void selectBottomLineOnInstrument(std::int32_t selection)
{
    // A user unit goes out as bar, so the read with 'A' can replace `g_uomSelected` with bar. Unit
    // 13 is therefore remembered here and put back afterwards.
    const std::int32_t unit = g_uomSelected;
    if (!sendVlmUnitPacket(unit, selection)) {
        return;
    }
    sendAndGet('A');
    if (isUserUnit(unit)) {
        g_uomSelected = unit;
    }
}

// Checks the range, lets the family's driver change the unit, and stores it only if the driver
// took it.
void setnewunits(char unit)
{
    if (!isPressureUnit(unit)) {
        return;
    }
    ui::setActivePanel(mainPanel);
    if (!family::loadedDriver().shell.changeUnit(unit)) {
        return;
    }
    if (isUserUnit(unit)) {
        setNewRes(0, kHighResolution);
        // Set again after setNewRes, which reads the configuration back and can leave bar here.
        g_uomSelected = unit;
    }
    patchConfigDigit(cfg::kPressureUnit, unit);
    // Ends the busy state that changeUnitOnInstrument leaves on.
    events::setBusy(false);
}

// The number is the unit's code, which is also written to the file and sent in the VLM packet, so
// the order must not change.
void settobar(int, int, int) { setnewunits(0); }
void settombar(int, int, int) { setnewunits(1); }
void settompa(int, int, int) { setnewunits(2); }
void settokpa(int, int, int) { setnewunits(3); }
void settoibin2(int, int, int) { setnewunits(4); }
void settokgcm2(int, int, int) { setnewunits(5); }
void settoatm(int, int, int) { setnewunits(6); }
void settoinh2o(int, int, int) { setnewunits(7); }
void settomh2o(int, int, int) { setnewunits(8); }
void settommh20(int, int, int) { setnewunits(9); }
void settoinhg(int, int, int) { setnewunits(10); }
void settmmhg(int, int, int) { setnewunits(11); }
// User units also apply the selected unit once setnewunits has returned.
void settounit1(int, int, int) { selectUserUnit(kFirstUserUnit); }
void settounit2(int, int, int) { selectUserUnit(kFirstUserUnit + 1); }

void storebottomunit(char selection)
{
    if (!isBottomSelection(selection)) {
        return;
    }
    // The file comes first: if it cannot be patched, the text and the selection in memory stay as
    // they were.
    if (!patchConfigDigit(cfg::kBottomSelection, selection)) {
        return;
    }
    // Copies a whole table row, so `g_bottomUnitText` must be at least as long as one.
    std::memcpy(g_bottomUnitText, bottomUnitText[static_cast<int>(selection)], sizeof bottomUnitText[0]);
    g_bottomUnit = selection;
}

// These commands cover selections 0 to 4; selection 5 has no command here.
void setBottomToMax(int, int, int) { selectBottomLine(0); }
void setBottomToMin(int, int, int) { selectBottomLine(1); }
void setBottomToTare(int, int, int) { selectBottomLine(2); }
void setBottomToPect(int, int, int) { selectBottomLine(3); }
void setBottomTemp(int, int, int) { selectBottomLine(4); }
