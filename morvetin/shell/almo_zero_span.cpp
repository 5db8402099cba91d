/*
 * Turns the pressures an operator enters into the numbered CP points of an ALMO adjustment, then
 * ends it with CA and the calibration date, or with CX after an abort. A panel step only opens its
 * panel; the OK callback reads the value, closes the panel and sends the point. The steps share
 * flags with the sequence that runs them: g_abortzerospan says the adjustment must end,
 * g_almoPointDone that an entry was handled, and lastAlmoValueSet holds the floor for the next
 * point. The permanent zero reset stands apart and runs from start to end in one call.
 */
#include "morvetin/shell/almo_zero_span.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "morvetin/link/ascii_line.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/adjustment_state.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/config_shared.h"
#include "morvetin/shell/instrument_config.h"
#include "morvetin/shell/zero_span_shared.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// Panels and their controls.
constexpr int kPointPanel = 28;
constexpr int kPointValue = 2;
constexpr int kPointUnit = 4;
constexpr int kAbsoluteZeroPanel = 1;
constexpr int kAbsoluteZeroValue = 3;
constexpr int kAbsoluteZeroUnit = 6;
constexpr int kVacuumPanel = 51;
constexpr int kVacuumValue = 2;
constexpr int kVacuumUnit = 4;

// Messages and captions.
constexpr int kSpanTitle = 361;
constexpr int kCalibrationModeKept = 362;
constexpr int kVacuumCaption = 49;

// Limits of the points, as parts of the range.
constexpr double kOverRange = 1.05;
// Leaves room above the first point: on a 10 bar range it ends at 9.5 bar, while later points may
// reach 10.5 bar.
constexpr double kFirstPointTop = 0.95;
constexpr double kVacuumTop = -0.05;

constexpr double kMbarPerBar = 1000.0;
constexpr int kPointDecimals = 4;
constexpr int kPointFieldWidth = 8;
constexpr int kVacuumDecimals = 1;
constexpr int kAlmoDateLength = 8;
constexpr int kDateEchoAt = 5;
constexpr int kZeroRequestAt = 4;
constexpr int kZeroRequestTooLarge = 0x20;
constexpr double kZeroResetWait = 1.0;

bool isAbsoluteModule() { return g_calType == 0; }

std::string unitText() { return heldText(g_topUnitText); }

// The user is told what to set before the point is sent.
void confirmPoint(const char* title, const std::string& valueText)
{
    popups::message(title, textfmt::join("\n", "Set to ", " ", valueText, " ", unitText()));
}

// A point in the display unit, as the module takes it: mbar.
double inMbar(double value) { return value / g_conversionFactor * kMbarPerBar; }

// Sends a point; false when its value is no number: nothing is sent, the
// failure is shown and the adjustment is marked aborted, so that the
// module leaves its calibration mode without taking the points.
bool sendPoint(char point, double value, int decimals = textfmt::kDefaultDecimals, std::size_t width = 0)
{
    const std::optional<std::string> text = wireNumber(value, decimals, width);
    if (!text) {
        popups::message("Zero Span", msgs[kFailed]);
        // The callbacks that send points do not pass the result on, so this flag is what carries
        // the failure to check_g_abortzerospan.
        g_abortzerospan = 1;
        return false;
    }
    setAlmo("CP", *text, point);
    return true;
}

// Limits and starting value of the point panel, all three in the display unit.
struct PointLimits {
    double minimum;
    double maximum;
    double preset;
};

// The first point may lie down to the lower range and up to just below
// full scale; each later point lies above the point before it.
PointLimits pointLimits(char point, double presetBar)
{
    const double factor = g_conversionFactor;
    const double preset = factor * presetBar;
    if (point == '1') {
        // The fabs and the minus sign keep the lower limit at or below zero whichever sign the
        // lower range has: -1 bar at factor 1 gives -1.05.
        return {-std::fabs(kOverRange * factor * g_lowerPrRange), kFirstPointTop * factor * g_higherPrRange, preset};
    }
    const double maximum = kOverRange * factor * g_higherPrRange;
    // A preset below the last point is raised to it, and one above 105 % of the range falls back
    // to full scale. On a 10 bar range at factor 1, after a point at 5, a preset of 3 shows 5 and
    // a preset of 12 shows 10.
    double shown = std::max(preset, lastAlmoValueSet);
    if (shown > maximum) {
        shown = factor * g_higherPrRange;
    }
    return {lastAlmoValueSet, maximum, shown};
}

void closeAbsoluteZeroPanel()
{
    ui::discardPanel(absZeroP);
    absZeroPOpen = 0;
}

void closeVacuumPanel()
{
    ui::discardPanel(almovacP);
    almovacPOpen = 0;
}

// The module's answer to a zero reset: done, or the zero it was asked to
// take when that is too large.
void reportZeroReset()
{
    // The caller must have queried RE just before, since this tests one bit of the error code; the
    // other bits are not looked at here.
    if ((g_ALMO_error_code & kZeroRequestTooLarge) == 0) {
        popups::message(msgs[kResetZeroTitle], msgs[kDone]);
        return;
    }
    if (!queryAlmo("IZ")) {
        popups::message(msgs[kResetZeroTitle], msgs[kTooLarge]);
        return;
    }
    // A number that cannot be read is shown as 0; the pressure next to it is converted from bar so
    // that both parts of the sum are in mbar.
    const double request = reply::numberAt(kZeroRequestAt).value_or(0.0);
    popups::message(msgs[kResetZeroTitle],
                    textfmt::join(" Too Large \n Total Zero request at ", textfmt::real(request), " + ",
                                  textfmt::real(g_almoPressureBar * kMbarPerBar), " mbars"));
}

}  // namespace

// ---- command lines ----

void sendAlmoPlain(const char* command) { formatTx_Almo(command, 'N', nullptr, 0, 0); }

// formatTx_Almo returns 0 for success, so the result is turned round here to read as true.
bool queryAlmo(const char* command, char extra) { return formatTx_Almo(command, '?', nullptr, 0, extra) == 0; }

void setAlmo(const char* command, std::string_view data, char extra)
{
    formatTx_Almo(command, '=', data.data(), static_cast<int>(data.size()), extra);
}

// ---- the point panel ----

void displayAlmoPanel(const char* title, const char* label, char point, double presetBar)
{
    almoPointP = ui::loadPanel(mainPanel, kPointPanel);
    ui::displayPanel(almoPointP);
    almoPointPO = 1;
    const PointLimits limits = pointLimits(point, presetBar);
    ui::setRange(almoPointP, kPointValue, limits.minimum, limits.maximum);
    ui::setValue(almoPointP, kPointValue, limits.preset);
    ui::setPanelTitle(almoPointP, title);
    ui::setLabel(almoPointP, kPointValue, label);
    ui::setText(almoPointP, kPointUnit, unitText());
    // The OK callback is not told which point it handles, so the number is kept for
    // writeAlmoPoint. Clearing the abort flag keeps an earlier abort from ending this point.
    g_doingAlmoPoint = point;
    g_abortzerospan = 0;
}

int setAlmoPoint(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        g_almoValue = ui::numericValue(almoPointP, kPointValue);
        writeAlmoPoint();
        // Stays in the display unit, because pointLimits uses it unconverted as the minimum of the
        // next point.
        lastAlmoValueSet = g_almoValue;
    }
    return 0;
}

void writeAlmoPoint()
{
    confirmPoint("Zero And Span", textfmt::real(g_almoValue, kPointDecimals));
    // The typed value must already be in g_almoValue: the panel that held it is gone after this
    // call.
    closeAlmoPointPanel();
    // Whole mbar in a field of eight: with 14.5 display units to the bar, a typed 29 goes out as
    // 29 / 14.5 * 1000 = 2000.
    sendPoint(static_cast<char>(g_doingAlmoPoint), inMbar(g_almoValue), 0, kPointFieldWidth);
    // Set even when sendPoint refused the value; g_abortzerospan then tells the failure from a
    // sent point.
    g_almoPointDone = 1;
    pumpAdjustmentEvents();
}

// Only marks the abort and sends nothing; the CX command is left to check_g_abortzerospan.
int abortAlmoPoint(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        closeAlmoPointPanel();
        g_abortzerospan = 1;
    }
    return 0;
}

void closeAlmoPointPanel()
{
    // The open flag lets a second call do nothing, as when check_g_abortzerospan runs after
    // abortAlmoPoint has closed the panel.
    if (almoPointPO == 1) {
        ui::discardPanel(almoPointP);
        almoPointPO = 0;
    }
}

// ---- the absolute zero ----

int almoAbsoluteZeroStep()
{
    // Both flags are set before the type check, so they also hold for a module that skips this
    // panel.
    g_abortzerospan = 0;
    doingzerospan = 1;
    if (!isAbsoluteModule()) {
        return 1;
    }
    absZeroP = ui::loadPanel(mainPanel, kAbsoluteZeroPanel);
    ui::displayPanel(absZeroP);
    absZeroPOpen = 1;
    ui::setValue(absZeroP, kAbsoluteZeroReading, g_topReading);
    ui::setText(absZeroP, kAbsoluteZeroUnit, unitText());
    return 0;
}

int okUpdate(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        g_setAbsoluteZero = ui::numericValue(absZeroP, kAbsoluteZeroValue);
        closeAbsoluteZeroPanel();
        almoSendAbsoluteZero();
    }
    return 0;
}

int exitabszero(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        popups::message(msgs[kAbsoluteZeroTitle], msgs[kAborted]);
        closeAbsoluteZeroPanel();
        g_almoCalMode = 0;
        g_abortzerospan = 1;
    }
    return 0;
}

int almoSendAbsoluteZero()
{
    sendPoint('1', g_setAbsoluteZero);
    g_almoPointDone = 1;
    lastAlmoValueSet = g_setAbsoluteZero;
    return 0;
}

// ---- the vacuum point ----

void doalmovaccumpoint(int, int, int)
{
    // Choosing the menu item again brings the open panel forward and keeps what was typed in it.
    if (almovacPOpen == 1) {
        ui::displayPanel(almovacP);
        return;
    }
    almovacP = ui::loadPanel(mainPanel, kVacuumPanel);
    ui::displayPanel(almovacP);
    almovacPOpen = 1;
    ui::setText(almovacP, kVacuumUnit, unitText());
    const double oneBar = g_conversionFactor;
    // From one bar below zero up to 5 % of the range below zero: -1 to -0.5 for a 10 bar range at
    // factor 1.
    ui::setRange(almovacP, kVacuumValue, -oneBar, kVacuumTop * oneBar * g_higherPrRange);
    ui::setValue(almovacP, kVacuumValue, -oneBar);
}

int setvacpointOk(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    g_almovacValue = static_cast<float>(ui::numericValue(almovacP, kVacuumValue));
    confirmPoint(pMsg[kVacuumCaption], textfmt::real(g_almovacValue, kVacuumDecimals, kPointFieldWidth));
    closeVacuumPanel();
    sendPoint('1', inMbar(g_almovacValue), kVacuumDecimals, kPointFieldWidth);
    pumpAdjustmentEvents();
    return 0;
}

int exitvacpoint(int, int event, int, int)
{
    if (event == ui::kEventClose) {
        closeVacuumPanel();
    }
    return 0;
}

// ---- the span and the end of the adjustment ----

int almoSpan()
{
    // An added point pushes the span up by one number: g_almoaddpoint 0 sends it as '2', 1 as '3'.
    // On failure sendPoint has set the abort flag, so the check below sends CX and resets the
    // state.
    if (!sendPoint(static_cast<char>('2' + g_almoaddpoint), inMbar(g_normspanValue))) {
        check_g_abortzerospan();
        resumeTimersWhenOnline();
        return 1;
    }
    pumpAdjustmentEvents();
    sendAlmoPlain("CA");
    // CA itself reports no outcome, so RE fetches the error code. Both tests are needed: without a
    // good answer the code could be left from an earlier query.
    const bool accepted = queryAlmo("RE") && g_ALMO_error_code == 0;
    popups::message(msgs[kSpanTitle], accepted ? msgs[kDone] : msgs[kCalibrationModeKept]);
    if (accepted) {
        writeAlmoCalibrationDate();
    }
    doingzerospan = 0;
    resumeTimersWhenOnline();
    g_almoCalMode = 0;
    events::setBusy(false);
    return 0;
}

void writeAlmoCalibrationDate()
{
    const std::string date = almoCalibrationDate(today());
    setAlmo("CD", date);
    queryAlmo("CD", '0');
    // The date counts as stored only when the eight echoed characters equal the ones sent.
    if (reply::rawText(kDateEchoAt, kAlmoDateLength) != date) {
        popups::message("Zero Span", "Failed to update date");
    }
}

void resetAlmoZero(int, int, int)
{
    if (isAbsoluteModule()) {
        popups::message(msgs[kResetZeroTitle], msgs[kCannotDo]);
        return;
    }
    // Timers stop before the first exchange so that timer callbacks do not run in between; every
    // return below this line must resume them.
    ui::suspendTimers();
    queryAlmo("RE");
    if (popups::confirm(msgs[kResetZeroTitle], msgs[kResetZeroWarning], popups::Preset::No) == 0) {
        popups::message(msgs[kResetZeroTitle], msgs[kAborted]);
        resumeTimersWhenOnline();
        return;
    }
    events::setBusy(true);
    pumpAdjustmentEvents();
    sendAlmoPlain("IZ");
    // The module gets one second to carry out IZ before RE asks how it went.
    clk::sleep(kZeroResetWait);
    if (queryAlmo("RE")) {
        reportZeroReset();
    } else {
        popups::message(msgs[kResetZeroTitle], msgs[kFailed]);
    }
    events::setBusy(false);
    resumeTimersWhenOnline();
}

std::string almoCalibrationDate(const std::tm& date)
{
    // tm_mon counts from 0 and tm_year from 1900: 5 March 2024 is held as 5, 2 and 124 and gives
    // "05/03/24".
    return textfmt::join(textfmt::zeroPadded(date.tm_mday, 2), "/", textfmt::zeroPadded(date.tm_mon + 1, 2), "/",
                         textfmt::zeroPadded(date.tm_year % 100, 2));
}

int check_g_abortzerospan()
{
    // The flag is left set after the clean-up; opening a point panel or starting the absolute-zero
    // step clears it.
    if (g_abortzerospan == 0) {
        return 0;
    }
    closeAlmoPointPanel();
    g_almoaddpoint = 0;
    sendAlmoPlain("CX");
    g_almoCalMode = 0;
    doingzerospan = 0;
    events::setBusy(false);
    return 1;
}
