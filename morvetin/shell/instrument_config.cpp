/*
 * Opens the configuration panel of the loaded instrument family and fills it from the instrument
 * state. The menu command checks that the instrument is online and hands over to the family
 * driver, whose function suspends the timers, reads the settings again where needed, loads the
 * panel into `unit_handle` and fills it. The fills and closers work on that one handle, so the
 * panel must be loaded first. The RX3 path resumes the timers once the panel is filled, while the
 * ALMO and KRT581 paths leave that to a closer. `useLoggingSettings` goes the other way and puts
 * settings into the state and the configuration image.
 */
#include "morvetin/shell/instrument_config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

#include "morvetin/link/dispatcher.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/almo_config_controls.h"
#include "morvetin/shell/config_shared.h"
#include "morvetin/shell/krt581_config_controls.h"
#include "morvetin/shell/units.h"
#include "morvetin/shell/vlm_config.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// Messages.
constexpr int kLow = 13;
constexpr int kHigh = 15;
constexpr int kOn = 16;
constexpr int kOff = 17;
constexpr int kEnglish = 19;
constexpr int kInstrumentTitle = 135;
constexpr int kInternalModule = 250;
constexpr int kExternalModule = 251;

// Modules and ports by `g_selectedPM`, and the instrument's menu languages
// by `g_language`.
constexpr std::array<const char*, 7> displayport = {"P1 ", "P2 ", "P1 ", "P2 ", "DMP", "P1 ", "P2 "};
constexpr std::array<const char*, 6> langT = {"English ", "English ", "German  ", "French  ", "Spanish ", "Italian "};

// Longer unit numbers are cut to this many characters on the ALMO and KRT581 panels.
constexpr int kModuleNumberWidth = 13;
constexpr int kResolutionBase = 5;    // resolutions 5, 6, 7 are ring items 0, 1, 2
constexpr double kAlarmMargin = 1.05;
constexpr int kKrt581ExponentLimit = 5;

// Controls of the RX3-family panels (50 and 30).
namespace rx3 {
constexpr int serial = 3, modulePort = 4, upperRange = 5, lowerRange = 6, resolution = 7, tempComp = 8, rs232 = 9,
              logging = 10, moduleSerial = 11, overload = 12, accuracy = 13, unitType = 14, language = 16;
}

// ---- texts ----

const char* modelText()
{
    // A type outside the family table gives an empty text instead of an index past its end.
    return g_i_type >= 0 && g_i_type < kFamilyCount ? family::of(g_i_type).name : "";
}

const char* onOff(bool on) { return on ? msgs[kOn] : msgs[kOff]; }

const char* moduleOrPortText()
{
    // Families with this flag tell only internal (0) from external (any other value); the others
    // name the port from the table.
    if (family::loaded().panels.moduleInOrOut) {
        return g_selectedPM == 0 ? msgs[kInternalModule] : msgs[kExternalModule];
    }
    return g_selectedPM >= 0 && g_selectedPM < static_cast<int>(displayport.size()) ? displayport[g_selectedPM] : "";
}

std::string moduleSerialText()
{
    const std::string number = heldText(g_pmUnitNumber);
    const family::Panels& panels = family::loaded().panels;
    // The length test comes first because `substr` throws when the start lies past the end. A
    // number too short to reach the start gives an empty text, and one that ends early gives what
    // is there.
    return number.size() > panels.moduleSerialFrom ? number.substr(panels.moduleSerialFrom, panels.moduleSerialLength)
                                                    : std::string();
}

const char* resolutionText()
{
    // 5 reads as low and 6 as normal; 7 and any other value read as high.
    switch (g_resolution) {
    case kResolutionBase: return msgs[kLow];
    case kResolutionBase + 1: return msgs[kNormal];
    default: return msgs[kHigh];
    }
}

const char* languageText()
{
    // A family without menu languages shows English whatever `g_language` holds.
    if (g_language == 1 || !family::loaded().panels.menuLanguages) {
        return msgs[kEnglish];
    }
    return g_language >= 0 && g_language < static_cast<int>(langT.size()) ? langT[g_language] : "";
}

// ---- the fills ----

// The ALMO and KRT581 panels warn of a range that is empty or upside down
// and show it all the same.
void warnOfInvalidRange()
{
    // Equal limits count as invalid too. The caller goes on filling the panel after the message.
    if (g_higherPrRange <= g_lowerPrRange) {
        reportInvalidRange();
    }
}

// Fills the RX3 panel with texts only. The range limits are written as they are held, without the
// conversion to the display unit that the alarm limits of the ALMO panel get.
void fillRx3Panel()
{
    const int p = unit_handle;
    ui::setText(p, rx3::serial, heldText(g_instrumentserialno));
    ui::setText(p, rx3::modulePort, moduleOrPortText());
    ui::setText(p, rx3::moduleSerial, moduleSerialText());
    ui::setText(p, rx3::lowerRange, textfmt::real(g_lowerPrRange));
    ui::setText(p, rx3::upperRange, textfmt::real(g_higherPrRange));
    ui::setText(p, rx3::overload, textfmt::real(g_overLoadPr, 2));
    ui::setText(p, rx3::accuracy, accuracyText());
    ui::setText(p, rx3::resolution, resolutionText());
    ui::setText(p, rx3::rs232, onOff(g_rs232Status != 0));
    ui::setText(p, rx3::logging, onOff(g_logStatus != 0));
    // Only the value 1 counts as on here, while the two settings above are on for any value but 0.
    ui::setText(p, rx3::tempComp, onOff(g_tempComp == 1));
    ui::setText(p, rx3::unitType, g_unitTypeCal == 1 ? msgs[kNormal] : msgs[kAbsolute]);
    ui::setText(p, rx3::language, languageText());
}

// The alarm limits in the display unit: up to 5 % over the upper range,
// and as far below zero for a gauge instrument.
void setAlarmControl(int control, double limitBar)
{
    // For an upper range of 20 and a factor of 1 the bound is 21. Calibration type 0 then allows 0
    // to 21, any other type -21 to 21.
    const double bound = g_conversionFactor * g_higherPrRange * kAlarmMargin;
    // The range is set before the value, so that the new limit is not held against the bounds of
    // an earlier range or unit.
    ui::setRange(unit_handle, control, g_calType == 0 ? 0.0 : -bound, bound);
    ui::setValue(unit_handle, control, limitBar * g_conversionFactor);
}

// Fills the ALMO panel, mixing texts, numbers and ring positions. Values are taken from the state
// as it stands, so `showAlmoConfiguration` reads the instrument again first.
void fillAlmoPanel()
{
    const int p = unit_handle;
    ui::setValue(p, almoctl::lowTemperature, g_lowTemperatureLimit);
    ui::setValue(p, almoctl::highTemperature, g_highTemperatureLimit);
    ui::setText(p, almoctl::serial, heldText(g_pmUnitNumber).substr(0, kModuleNumberWidth));
    ui::setText(p, almoctl::firmware, heldText(g_softwareversion));
    ui::setText(p, almoctl::model, modelText());
    ui::setValue(p, almoctl::accuracy, boundedAccuracy(accuracyValue()));
    ui::setText(p, almoctl::unit, heldText(g_topUnitText));
    // The decimals follow the top line of the display, so the tare appears with the same precision
    // as the reading.
    ui::setPrecision(p, almoctl::tare, topLineDecPlaces);
    ui::setValue(p, almoctl::tare, g_tare);
    ui::setValue(p, almoctl::maximum, g_topMax);
    ui::setValue(p, almoctl::minimum, g_topMin);
    ui::setRingIndex(p, almoctl::autoLog, g_autoLogStatus);
    ui::setValue(p, almoctl::interval, g_event_time);
    ui::setRingIndex(p, almoctl::intervalUnit, g_event_unit);
    ui::setRingIndex(p, almoctl::leakUnit, g_leak_unit);
    ui::setValue(p, almoctl::leakDuration, g_leak_duration);
    warnOfInvalidRange();
    ui::setText(p, almoctl::lowerRange, displayRangeText(g_lowerPrRange));
    ui::setText(p, almoctl::upperRange, displayRangeText(g_higherPrRange));
    ui::setText(p, almoctl::overload, displayOverloadText());
    setAlarmControl(almoctl::lowAlarm, g_lowerAlarmLimit);
    setAlarmControl(almoctl::highAlarm, g_highAlarmLimit);
    // Turns the resolution into a ring position: 6 becomes item 1. A value below 5 would give a
    // negative position.
    ui::setRingIndex(p, almoctl::resolution, g_resolution - kResolutionBase);
    // The resolution cannot be changed while a user unit is selected.
    ui::setDimmed(p, almoctl::resolution, isUserUnit(g_uomSelected));
    ui::setText(p, almoctl::calType, calibrationTypeText());
}

// A ring of the KRT581 panel set from a setting, whose shown value is
// remembered for the comparison when the panel's settings are sent.
void showKrt581Setting(int control, std::int32_t setting, std::uint8_t& shown)
{
    ui::setRingIndex(unit_handle, control, setting);
    // Must be updated with the ring: a stale copy would make an untouched setting look changed, or
    // hide a change.
    shown = static_cast<std::uint8_t>(setting);
}

void fillKrt581VoltageOutput()
{
    const int p = unit_handle;
    // This variant gets both output controls dimmed, and neither the ring nor the remembered value
    // `krt581voutstatusC` is set.
    if (krt581isa_is == 1) {
        ui::setDimmed(p, krtctl::voltageOutput, true);
        ui::setDimmed(p, krtctl::outputValue, true);
        return;
    }
    showKrt581Setting(krtctl::voltageOutput, g_krt581SymvoutStatus, krt581voutstatusC);
    // The output value can be entered only when the voltage output is set to a fixed value.
    ui::setDimmed(p, krtctl::outputValue, g_krt581SymvoutStatus != kSetValueOutput);
}

void fillKrt581Panel()
{
    const int p = unit_handle;
    ui::setText(p, krtctl::serial, heldText(g_pmUnitNumber).substr(0, kModuleNumberWidth));
    ui::setText(p, krtctl::firmware, heldText(g_softwareversion));
    // The same flag that dims the voltage output also replaces the family name by the text for
    // that variant.
    ui::setText(p, krtctl::model, krt581isa_is == 1 ? krt581_is : modelText());
    ui::setText(p, krtctl::calType, calibrationTypeText());
    ui::setValue(p, krtctl::accuracy, boundedAccuracy(accuracyValue(kKrt581ExponentLimit)));
    ui::setText(p, krtctl::unit, heldText(g_topUnitText));
    ui::setValue(p, krtctl::maximum, g_krtmaximum);
    ui::setValue(p, krtctl::minimum, g_krtminimum);
    showKrt581Setting(krtctl::autoShutdown, g_krt581SymautoshutdownStatus, krt581SymautoshutdownStatusC);
    fillKrt581VoltageOutput();
    showKrt581Setting(krtctl::tareOn, g_krt581SymtareStatus, krt581tarestatusC);
    ui::setValue(p, krtctl::tare, g_tare);
    showKrt581Setting(krtctl::peak, g_krt581SympeakStatus, krt581peakstatusC);
    showKrt581Setting(krtctl::alarm, g_krt581SymalarmStatus, krt581alarmstatusC);
    ui::setValue(p, krtctl::lowAlarm, g_krt581lowAlarm);
    // The control shows the full limit, but only its whole part is remembered: 12.7 is kept as 12
    // and -2.7 as -2, since `trunc` cuts towards zero.
    krtloweralarm = static_cast<std::int32_t>(std::trunc(g_krt581lowAlarm));
    ui::setValue(p, krtctl::highAlarm, g_krt581highAlarm);
    krthighalarm = static_cast<std::int32_t>(std::trunc(g_krt581highAlarm));
    showKrt581Setting(krtctl::pressureSwitch, g_krt581SymswitchStatus, krt581switchstatusC);
    ui::setRingIndex(p, krtctl::autoLog, g_autoLogStatus);
    ui::setValue(p, krtctl::interval, g_event_time);
    ui::setRingIndex(p, krtctl::intervalUnit, g_event_unit);
    ui::setRingIndex(p, krtctl::leakUnit, g_leak_unit);
    ui::setValue(p, krtctl::leakDuration, g_leak_duration);
    // The message appears after the settings are filled in and before the range texts; the panel
    // is completed either way.
    warnOfInvalidRange();
    ui::setText(p, krtctl::lowerRange, displayRangeText(g_lowerPrRange));
    ui::setText(p, krtctl::upperRange, displayRangeText(g_higherPrRange));
    ui::setText(p, krtctl::overload, displayOverloadText());
}

// Loads the panel named by the family row and leaves it in `unit_handle` for the fills and
// closers. It is loaded anew each time, so everything set on it has to be filled in again.
void loadConfigurationPanel()
{
    const family::Row& loaded = family::loaded();
    unit_handle = ui::loadPanel(mainPanel, loaded.screens.configurationPanel);
    // A null label or title in the family row keeps the text that the panel itself was built with.
    if (loaded.panels.serialLabel != nullptr) {
        ui::setLabel(unit_handle, rx3::serial, loaded.panels.serialLabel);
    }
    if (loaded.panels.configurationTitle != nullptr) {
        ui::setPanelTitle(unit_handle, loaded.panels.configurationTitle);
    }
    loadPan(kConfigurationSelector);
    // The panel becomes a popup before its fields are filled, so a fill function must follow at
    // once.
    ui::installPopup(unit_handle);
}

// Reads the instrument's settings again for the panel; false, after
// saying so, when it did not answer.
bool readInstrumentAgain()
{
    if (readInstrumentState("BA")) {
        return true;
    }
    reportNoCommunication();
    return false;
}

// Shared by both RX3 openings. The timers run again while this panel is open, because it shows a
// snapshot and `UnitExit` does not resume them.
void showRx3Panel()
{
    loadConfigurationPanel();
    fillRx3Panel();
    resumeTimersWhenOnline();
}

void closeConfigurationPanel() { ui::discardPanel(unit_handle); }

}  // namespace

// ---- the command and the closers ----

void Show_RX3_Configuration(int, int, int)
{
    // A result other than 0 ends the command before the timers are suspended or a panel is loaded.
    if (checkOnline(msgs[kInstrumentTitle]) != 0) {
        return;
    }
    // The driver picks the opening function, so a new family needs an entry there and no change
    // here.
    family::loadedDriver().shell.showConfiguration();
}

void showRx3Configuration()
{
    ui::suspendTimers();
    // The panel is opened only after a complete answer, so it never mixes old values with a failed
    // read.
    if (readInstrumentAgain()) {
        showRx3Panel();
    }
}

// Opens the RX3 panel from the values already held, without asking the instrument.
void showHeldConfiguration()
{
    ui::suspendTimers();
    showRx3Panel();
}

// The timers stay suspended while this panel is open; closing it through `UnitExitAlmo` or
// `exitconfig` resumes them.
void showAlmoConfiguration()
{
    ui::suspendTimers();
    if (readInstrumentAgain()) {
        loadConfigurationPanel();
        fillAlmoPanel();
    }
}

// Uses the state already held instead of reading it again, and leaves the timers suspended until
// the panel is closed.
void showKrt581Configuration()
{
    ui::suspendTimers();
    loadConfigurationPanel();
    fillKrt581Panel();
}

int UnitExit(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        // No timers are resumed here, as `showRx3Panel` has already done so when online.
        closeConfigurationPanel();
    }
    return 0;
}

int UnitExitAlmo(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        closeConfigurationPanel();
        // Resumed after the panel is gone, without testing whether the unit is online.
        ui::resumeTimers();
    }
    return 0;
}

// A panel callback, so it has no control argument and reacts to the close event of the window
// instead of a commit.
int exitconfig(int, int event, int, int)
{
    if (event == ui::kEventClose) {
        closeConfigurationPanel();
        ui::resumeTimers();
    }
    return 0;
}

// Puts each logging setting in both places, the running state and the configuration image, so that
// the two agree. It does not call `patchConfigImage`, so reading and storing the image is left to
// the caller.
void useLoggingSettings(const LoggingSettings& s)
{
    g_autoLogStatus = s.autoLog;
    g_event_time = s.interval;
    g_event_unit = s.intervalUnit;
    g_leak_duration = s.leakDuration;
    g_leak_unit = s.leakUnit;
    // The status and the two units are written as digits, the interval and the duration as 32-bit
    // numbers; a reader of the image must use the same forms.
    setCfgDigit(cfg::kAutoLog, s.autoLog);
    setCfgInt32(cfg::kLogInterval, s.interval);
    setCfgDigit(cfg::kLogIntervalUnit, s.intervalUnit);
    setCfgInt32(cfg::kLeakDuration, s.leakDuration);
    setCfgDigit(cfg::kLeakDurationUnit, s.leakUnit);
    resetCfgWrittenMark();
}
