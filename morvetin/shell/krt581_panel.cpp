/*
 * Keeps the KRT581 main panel and its menus in step with the indicator's state. A unit command
 * goes out to the indicator, is read back, and only then are the labels, conversion factor and
 * meters renewed; a bottom-line command changes and stores the program's own selection. Drawing
 * works in pairs: a clear function blanks a group, then a set function turns on what the globals
 * call for, so a set without its clear can leave old marks behind. setkrt581units must run before
 * scaleKrt581Meters, which uses the factor it sets.
 */
#include "morvetin/shell/krt581_panel.h"

#include <cstring>
#include <iterator>

#include "morvetin/link/ascii_line.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/model/formats.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/web_state.h"
#include "morvetin/shell/units.h"
#include "platform/clock.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr double kUnitSettleWait = 2.0;  // the indicator takes a new unit before it reports it
constexpr double kLowBattery = 5.4;      // volts

// ---- units ----

struct KrtUnit {
    std::int32_t code;
    const char* text;  // label and top-unit text
    int label;         // main-panel control
    // How many of this unit make one bar; it becomes g_conversionFactor.
    double perBar;
    int menuItem;
};

// The codes have gaps, so a unit is found by searching and not by index: code 8 is the sixth row.
// Some units share a label control, such as mbar and bar on 16, which is why a label is lit by
// writing its text. The menu items run from 50 to 60 without gaps, as clearkrt581units expects.
const KrtUnit kKrtUnits[kKrtUnitCount] = {
    {0, "mbar", 16, 1000.0, 50},       {1, "bar", 16, 1.0, 51},          {4, "kPa", 20, 100.0, 52},
    {5, "MPa", 19, 0.1, 53},           {6, "Kg/cm\xB2", 18, 1.01972, 54}, {8, "mmHg", 21, 750.06376, 55},
    {11, "mmH2O", 22, 10197.16, 56},   {13, "mH2O", 22, 10.19716, 57},   {16, "psi", 17, 14.50377, 58},
    {18, "inHg", 24, 29.52997, 59},    {19, "inH2O", 23, 401.463, 60},
};

constexpr int kFirstUnitLabel = 16;
constexpr int kLastUnitLabel = 24;
constexpr int kFirstUnitItem = 50;
constexpr int kLastUnitItem = 60;

// Returns null for a code that is not in the table; the caller must check.
const KrtUnit* krtUnit(std::int32_t code)
{
    for (const KrtUnit& unit : kKrtUnits) {
        if (unit.code == code) {
            return &unit;
        }
    }
    return nullptr;
}

// ---- bottom line ----

struct KrtBottom {
    std::int32_t selection;
    int menuItem;
};

// The selections 2 and 4 have no menu item, so checkBottomItem marks nothing for them.
const KrtBottom kKrtBottoms[] = {{0, 62}, {1, 63}, {3, 64}, {5, 65}};

void checkBottomItem(std::int32_t selection)
{
    for (const KrtBottom& bottom : kKrtBottoms) {
        if (bottom.selection == selection) {
            ui::setMenuChecked(mainMenuBar, bottom.menuItem, true);
        }
    }
}

void selectKrtBottomLine(std::int32_t selection)
{
    g_bottomUnit = selection;
    // The selection is used directly as the row of bottomUnitText and a whole row is copied, so it
    // must be a valid row number. The menu commands pass 0, 1, 3 and 5.
    std::memcpy(g_bottomUnitText, bottomUnitText[selection], sizeof bottomUnitText[0]);
    storebottomunit(static_cast<char>(selection));
    std::strcpy(g_resetinternet, "RESETNO");
    // The old check mark has to go first, because checkBottomItem only adds one.
    clearkrt581bottom();
    checkBottomItem(selection);
    std::strcpy(g_resetinternet, "RESETNO");
}

// ---- pictures ----

constexpr char kBlank[] = "krt581blank.bmp";
constexpr int kVoltageOutputPicture = 25;
constexpr int kSwitchPicture = 26;
constexpr int kKeyLockPicture = 27;
constexpr int kAlarmPicture = 28;
constexpr int kPeakPicture = 31;
constexpr int kBatteryPicture = 33;

// Icons 6 and 7 name the same control with different pictures, so the one drawn last shows and
// switching either off blanks both.
struct Icon {
    int control;
    const char* image;
};

// By icon number 1..8.
constexpr Icon kIcons[] = {
    {kLowAlarmArrow, "krt581downarrow.bmp"}, {kHighAlarmArrow, "krt581uparrow.bmp"}, {kPeakPicture, "krt581peak.bmp"},
    {kAlarmPicture, "krt581alarm.bmp"}, {kKeyLockPicture, "krt581lock.bmp"}, {kSwitchPicture, "krt581switchon.bmp"},
    {kSwitchPicture, "krt581switchoff.bmp"}, {kVoltageOutputPicture, "krt581vout.bmp"},
};

void showPicture(int control, const char* image) { ui::setImage(mainPanel, control, image); }

// ---- the unit command ----

bool readUnitBack()
{
    clk::sleep(kUnitSettleWait);
    // Set for the read-back; setkrtunits holds it at 0 while the unit command itself is sent.
    readKRT581Units = 1;
    return sendAndGet('o') == 0;
}

// ---- callbacks by name ----

}  // namespace

int setkrtunits(const char* code)
{
    // Tested before the timers are suspended, so this return has nothing to resume. Each return
    // further down must call resumeTimers first.
    if (checkOnline("setUnits") != 0) {
        return 1;
    }
    ui::suspendTimers();
    readKRT581Units = 0;
    // The code goes out as exactly two characters, which is why the menu commands pass "08" and
    // not "8".
    const int sent = formatTx_krt581("IU", '=', code, 2, "1", 1);
    if (sent != 0) {
        popups::message("Set new Units", "Failed");
        ui::resumeTimers();
        return sent;
    }
    if (!readUnitBack()) {
        ui::resumeTimers();
        return 1;
    }
    // Reached only after a good read-back, so a failed change leaves the labels and meters as they
    // were.
    clearkrt581units();
    setkrt581units();
    formatkrtdis();
    scaleKrt581Meters();
    formatkrtdis();
    std::strcpy(g_resetinternet, "RESETNO");
    ui::resumeTimers();
    return 0;
}

void setKRTUnitTombar(int, int, int) { setkrtunits("00"); }
void setKRTUnitsToBar(int, int, int) { setkrtunits("01"); }
void setKRT581UnitsToKpa(int, int, int) { setkrtunits("04"); }
void setKRTUnitsToMPa(int, int, int) { setkrtunits("05"); }
void setKRT581UnitsTokgcm2(int, int, int) { setkrtunits("06"); }
void setKRT581UnitsTommHg(int, int, int) { setkrtunits("08"); }
void setKRT581UnitsTommh2o(int, int, int) { setkrtunits("11"); }
void setKTRUnitTomH20(int, int, int) { setkrtunits("13"); }
void setKRT581UnitsTopsi(int, int, int) { setkrtunits("16"); }
void setKRT581UnitsToinhg(int, int, int) { setkrtunits("18"); }
void setKRT581UnitsToinh2o(int, int, int) { setkrtunits("19"); }

void setKRTbottomtomax(int, int, int) { selectKrtBottomLine(0); }
void setbottomtomin(int, int, int) { selectKrtBottomLine(1); }
void setKRTBottomtopect(int, int, int) { selectKrtBottomLine(3); }
void setKRTBottomSwitch(int, int, int) { selectKrtBottomLine(5); }

void clearkrt581units()
{
    // Clears the full range of labels instead of one, so the previously selected unit need not be
    // known.
    for (int label = kFirstUnitLabel; label <= kLastUnitLabel; ++label) {
        ui::setText(mainPanel, label, "");
    }
    for (int item = kFirstUnitItem; item <= kLastUnitItem; ++item) {
        ui::setMenuChecked(mainMenuBar, item, false);
    }
}

void setkrt581units()
{
    // Zeroing the whole buffer also supplies the terminating NUL, since the copy below takes the
    // characters without it. For an unknown unit code the text stays empty, no label is lit and
    // the conversion factor keeps its former value.
    std::memset(g_topUnitText, 0, sizeof g_topUnitText);
    const KrtUnit* unit = krtUnit(g_uomSelected);
    if (unit == nullptr) {
        return;
    }
    ui::setText(mainPanel, unit->label, unit->text);
    std::memcpy(g_topUnitText, unit->text, std::strlen(unit->text));
    g_conversionFactor = unit->perBar;
    ui::setMenuChecked(mainMenuBar, unit->menuItem, true);
}

void clearkrt581bottom()
{
    for (const KrtBottom& bottom : kKrtBottoms) {
        ui::setMenuChecked(mainMenuBar, bottom.menuItem, false);
    }
}

void setkrt581bottom() { checkBottomItem(g_bottomUnit); }

void clearkrt581symbols()
{
    // The battery is handled apart because its blank state has a picture of its own.
    for (const int control : {kLowAlarmArrow, kHighAlarmArrow, kPeakPicture, kAlarmPicture, kKeyLockPicture,
                              kSwitchPicture, kVoltageOutputPicture}) {
        showPicture(control, kBlank);
    }
    showPicture(kBatteryPicture, "krt581batteryblank.bmp");
}

void setkrt581symbols()
{
    // Peak, alarm and switch are drawn here only when on and rely on clearkrt581symbols to go off.
    // Key lock, voltage output and battery are drawn in both states. The alarm arrows are not
    // drawn here at all.
    if (g_krt581SympeakStatus != 0) {
        showPicture(kPeakPicture, "krt581peak.bmp");
    }
    if (g_krt581SymalarmStatus != 0) {
        showPicture(kAlarmPicture, "krt581alarm.bmp");
    }
    showPicture(kKeyLockPicture, g_krtSymkeyloackStatus != 0 ? "krt581lock.bmp" : kBlank);
    if (g_krt581SymswitchStatus != 0) {
        showPicture(kSwitchPicture, g_krt581switchclosed != 0 ? "krt581swtclosed.bmp" : "krt581swtopen.bmp");
    }
    showPicture(kVoltageOutputPicture, g_krt581SymvoutStatus != 0 ? "krt581vout.bmp" : kBlank);
    showPicture(kBatteryPicture, g_krt581batteryVoltage < kLowBattery ? "krt581battery.bmp" : "krt581batteryblank.bmp");
}

void displayKRT581icon(int icon, int on)
{
    // Icon numbers start at 1, so the table is read at icon - 1; the check keeps 0 and 9 out of
    // it.
    if (icon < 1 || icon > static_cast<int>(std::size(kIcons))) {
        return;
    }
    const Icon& shown = kIcons[icon - 1];
    showPicture(shown.control, on != 0 ? shown.image : kBlank);
}

// More than a repaint: through setkrt581units it also renews g_topUnitText and g_conversionFactor.
// It does not rescale the meters, so a caller that may have changed the unit needs
// scaleKrt581Meters afterwards.
void redrawKrt581Panel()
{
    clearkrt581units();
    clearkrt581symbols();
    setkrt581units();
    setkrt581symbols();
    clearkrt581bottom();
    setkrt581bottom();
}

void scaleKrt581Meters()
{
    for (const int role : {mainrole::maxMeter, mainrole::minMeter}) {
        // The limits are multiplied by units per bar: with kPa selected the factor is 100, so a
        // range of 0 to 10 becomes 0 to 1000.
        ui::setPrecision(mainPanel, roleControl(role), topLineDecPlaces);
        ui::setRange(mainPanel, roleControl(role), g_conversionFactor * g_lowerPrRange,
                     g_conversionFactor * g_higherPrRange);
    }
}
