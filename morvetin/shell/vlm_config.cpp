/*
 * Shows the settings an instrument holds, sends edited ones back packet by packet, and handles the
 * tare, the maximum/minimum reset and the history panel. Reading the instrument fills shared
 * variables, from which `fillVlmPanel` sets the controls; the update runs the other way, with each
 * step reading its own controls and sending through the link. Replies land in the shared
 * `rxBuffer`, so result digits must be read before the next exchange. Alarm limits are kept and
 * sent in bar and shown in the selected unit, with `g_conversionFactor` linking the two.
 */
#include "morvetin/shell/vlm_config.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/framed.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/config_shared.h"
#include "morvetin/shell/resolution.h"
#include "morvetin/shell/units.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {

constexpr int kVlmConfigurationPanel = 19;
constexpr int kVlmHistoryPanel = 23;

// Controls of the configuration panel.
namespace vlm {
constexpr int serial = 3, upperRange = 4, lowerRange = 5, unit = 6, overload = 7, accuracy = 8, calType = 9,
              lowAlarm = 10, highAlarm = 11, resolution = 12, tare = 13, maximum = 14, minimum = 15, logMode = 16,
              interval = 17, intervalUnit = 18, adcSamples = 19, leakDuration = 21, leakUnit = 22, firmware = 25,
              baudRate = 26, stopBits = 27;
}

// Controls of the history panel.
namespace history {
constexpr int serial = 5, eepromValue = 6;
}

// Messages and captions.
constexpr int kUnitNotCalibrated = 12;
constexpr int kHighAlarmTitle = 318;
constexpr int kAlarmSetTitle = 319;
constexpr int kAboveRange = 322;
constexpr int kBelowRange = 333;
constexpr int kTareTitle = 363;
constexpr int kBaudRateTitle = 168;
constexpr int kStopBitsTitle = 170;

// Data packets: number field 1, the reply lengths the VLM answers with.
constexpr int kPacketNumber = 1;
// Lengths are in bytes and cover the whole reply; `kFirstResult` and `kSecondResult` are indexes
// into `rxBuffer`, counted from 0.
constexpr int kShortReply = 11;
constexpr int kResultReply = 12;
constexpr int kEepromReply = 18;
constexpr int kConfigStatusReply = 2;
constexpr int kFirstResult = 8;
constexpr int kSecondResult = 9;

// The `g_resolution` value that belongs to the first ring entry: 5 shows entry 0, 7 shows entry 2.
constexpr int kResolutionBase = 5;
// Alarms may lie up to 5 % beyond full scale: with an upper range of 10 bar the bound is 10.5 bar.
constexpr double kAlarmMargin = 1.05;
constexpr int kAlarmFieldWidth = 8;
constexpr int kAlarmDecimals = 4;
constexpr int kCountWidth = 3;
constexpr double kMaxMinSettle = 2.0;  // seconds the VLM needs after its maximum/minimum reset
constexpr double kPortTimeout = 1.0;
constexpr int kPortQueue = 512;

// The EEPROM read: 4 characters at address 248.
constexpr int kEepromAddress = 248;
constexpr int kEepromCount = 4;
constexpr int kEepromFieldWidth = 4;
constexpr int kEepromSpareBytes = 6;  // not read by the VLM
// Index just after the value: the data starts at 8 and is 4 characters long, so 8 + 4 = 12.
constexpr int kEepromDataEnd = 12;

// A rate's position is both its ring index and the digit sent to the instrument: 9600 is entry 3
// and goes out as '3'. Reordering the list would make the PC and the instrument disagree.
constexpr std::array<std::int32_t, 6> kBaudRates = {1200, 2400, 4800, 9600, 19200, 38400};
constexpr std::array<std::int32_t, 2> kStopBits = {1, 2};

// Gives a digit for 0 to 9 only; 10 would already give ':'.
char digitOf(int value) { return static_cast<char>('0' + value); }

// Each character of `text` as two upper-case hexadecimal digits.
std::string hexOf(const std::string& text)
{
    // The result is sized beforehand because `byte_to_hex` writes straight into it. " 10" becomes
    // "203130".
    std::string hex(2 * text.size(), '\0');
    byte_to_hex(static_cast<int>(text.size()), reinterpret_cast<const std::uint8_t*>(text.data()), hex.data());
    return hex;
}

// Sends a data packet with a reply of `replyLength` bytes; true when the
// exchange succeeded.
bool sendPacket(char letter, const std::string& data, int replyLength)
{
    // True says only that the exchange worked. Whether the instrument took the setting is told by
    // the result digits in `rxBuffer`, which the callers check where the reply has them.
    return formatPacketrx(data.data(), letter, static_cast<int>(data.size()), kPacketNumber, replyLength) == 0;
}

void reportFailed() { popups::message(msgs[kCommsTitle], msgs[kFailed]); }

// ---- the panel ----

void fillVlmPanel()
{
    // Everything shown comes from shared variables, so the instrument must have been read first.
    const int p = unit_handle;
    ui::setText(p, vlm::serial, heldText(g_pmUnitNumberconfig));
    ui::setText(p, vlm::upperRange, displayRangeText(g_higherPrRange));
    ui::setText(p, vlm::lowerRange, displayRangeText(g_lowerPrRange));
    ui::setText(p, vlm::unit, heldText(g_topUnitText));
    ui::setText(p, vlm::overload, displayOverloadText());
    ui::setText(p, vlm::accuracy, accuracyText());
    ui::setText(p, vlm::calType, calibrationTypeText());
    // From bar to the selected unit: with a factor of 1000, a limit of 2.5 bar is shown as 2500.
    // `setNewAlarm` divides by the same factor.
    ui::setValue(p, vlm::lowAlarm, g_lowerAlarmLimit * g_conversionFactor);
    ui::setValue(p, vlm::highAlarm, g_highAlarmLimit * g_conversionFactor);
    ui::setRingIndex(p, vlm::resolution, g_resolution - kResolutionBase);
    // With a user unit selected, the resolution ring is dimmed.
    ui::setDimmed(p, vlm::resolution, isUserUnit(g_uomSelected));
    ui::setPrecision(p, vlm::tare, topLineDecPlaces);
    ui::setValue(p, vlm::tare, g_tare);
    ui::setValue(p, vlm::maximum, g_topMax);
    ui::setValue(p, vlm::minimum, g_topMin);
    ui::setRingIndex(p, vlm::logMode, g_autoLogStatus);
    ui::setValue(p, vlm::interval, g_event_time);
    ui::setRingIndex(p, vlm::intervalUnit, g_event_unit);
    ui::setRingIndex(p, vlm::adcSamples, g_ADCSampleCounts);
    ui::setValue(p, vlm::leakDuration, g_leak_duration);
    ui::setRingIndex(p, vlm::leakUnit, g_leak_unit);
    ui::setText(p, vlm::firmware, heldText(g_softwareversion));
    ui::setRingIndex(p, vlm::baudRate, g_baudRate);
    ui::setRingIndex(p, vlm::stopBits, g_noOfStopBits);
}

// ---- the update's packets ----

// A count of the panel as the VLM takes it: three characters, right-aligned,
// each as two hexadecimal digits.
std::string countAsHex(int control)
{
    // The cast drops any fraction. A count of 5 becomes "  5" and is sent as "202035", so a count
    // takes six digits in the packet.
    const std::string digits =
        textfmt::integer(static_cast<long long>(ui::numericValue(unit_handle, control)), kCountWidth);
    return hexOf(digits.substr(0, kCountWidth));
}

// A limit in bar as the VLM takes it: eight characters with four decimals,
// each as two hexadecimal digits; nothing for a limit that is no number.
std::optional<std::string> alarmAsHex(double limitBar)
{
    // `wireNumber` may give no text; that is passed on as an empty result, so the caller can stop
    // before sending anything.
    const std::optional<std::string> text = wireNumber(limitBar, kAlarmDecimals, kAlarmFieldWidth);
    return text ? std::optional(hexOf(text->substr(0, kAlarmFieldWidth))) : std::nullopt;
}

std::string ringDigit(int control) { return std::string(1, digitOf(ui::ringIndex(unit_handle, control))); }

// Refuses an alarm entry: the control shows the stored limit again.
int refuseAlarm(int control, int title, int text)
{
    // The entry is put back only after the popup. The return value is always 1, so that the checks
    // can hand it on directly as their own failure.
    popups::message(msgs[title], msgs[text]);
    const double storedBar = control == vlm::lowAlarm ? g_lowerAlarmLimit : g_highAlarmLimit;
    ui::setValue(unit_handle, control, storedBar * g_conversionFactor);
    return 1;
}

// The checks of the alarm entries, in bar; 0 when they may be sent.
int checkAlarmLimits(double low, double high)
{
    // With an upper range of 10 bar, calibration type 0 allows a low alarm from 0 to 10.5 bar, and
    // the other types from -10.5 to 10.5 bar.
    const double upperBound = kAlarmMargin * g_higherPrRange;
    const double lowerBound = g_calType == 0 ? 0.0 : -upperBound;
    // Equal limits are refused too. Of the two entries, the low one is put back.
    if (high <= low) {
        return refuseAlarm(vlm::lowAlarm, kLowAlarmTitle, kAlarmsCrossed);
    }
    if (low < lowerBound) {
        return refuseAlarm(vlm::lowAlarm, kLowAlarmTitle, kBelowRange);
    }
    if (low > upperBound) {
        return refuseAlarm(vlm::lowAlarm, kLowAlarmTitle, kAboveRange);
    }
    // By now high is above low, and low is within its bounds, so in practice this catches a high
    // alarm beyond the upper bound.
    if (std::fabs(high) > upperBound) {
        return refuseAlarm(vlm::highAlarm, kHighAlarmTitle, kAboveRange);
    }
    return 0;
}

// The result digits of the alarm packet's reply; 0 when both limits were
// taken.
int checkAlarmReply()
{
    // The two digits answer for the low and the high limit, '0' meaning taken. A '1' in either
    // place is reported first, so low '2' with high '1' gives the "not calibrated" message and no
    // error code.
    const char low = rxBuffer[kFirstResult];
    const char high = rxBuffer[kSecondResult];
    if (low == '1' || high == '1') {
        popups::message(msgs[kAlarmSetTitle], msgs[kUnitNotCalibrated]);
        return 1;
    }
    if (low != '0' || high != '0') {
        popups::message(msgs[kAlarmSetTitle], textfmt::join(" ", msgs[kFailed], " \nError Code: low ", low,
                                                            " : high", high));
        return 1;
    }
    return 0;
}

// The PC port follows the VLM to its new serial settings.
int reopenPort()
{
    // Works from the shared port variables, so `setBaudRate` must have put the new rate and stop
    // bits there beforehand. Parity and data bits stay as they were.
    serial::Settings settings;
    settings.baud = baudrate;
    settings.parity = parity;
    settings.dataBits = databits;
    settings.stopBits = stopbits;
    settings.inputQueue = kPortQueue;
    settings.outputQueue = kPortQueue;
    // A negative status means the port did not open. The timeout and handshake calls act on the
    // open port and therefore come after this check.
    comsStatus = serial::open(comsport, settings);
    if (comsStatus < 0) {
        reportFailed();
        return 1;
    }
    serial::setTimeout(comsport, kPortTimeout);
    serial::setXonXoff(comsport, xon != 0);
    serial::setCts(comsport, cts != 0);
    return 0;
}

// Stores the port settings in the loaded family's configuration image, so
// that the next start-up opens the port the same way.
bool storePortSettings(int baudIndex)
{
    // The busy state covers just the storing and ends before a popup can wait for the user.
    events::setBusy(true);
    const bool stored = patchConfigImage([baudIndex] { setCfgPortSettings(baudIndex); });
    events::setBusy(false);
    if (!stored) {
        popups::message(msgs[kOpenFileTitle], withFailureReason(msgs[kOpenFileError]));
    }
    return stored;
}

// The main panel's tare display.
void showTare()
{
    const int control = roleControl(mainrole::tare);
    ui::setPrecision(mainPanel, control, topLineDecPlaces);
    ui::setValue(mainPanel, control, g_tare);
}

void setAlmoTare()
{
    // The tare is kept twice: in bar, and in the selected unit for display. At 0.5 bar and a
    // factor of 1000, `g_almoTareBar` is 0.5 and `g_tare` is 500.
    g_almoTareBar = g_almoPressureBar;
    // For a pressure unit the factor is taken afresh from the table before use; for other units
    // the present factor stays.
    if (isPressureUnit(g_uomSelected)) {
        g_conversionFactor = unittextConv[g_uomSelected];
    }
    g_tare = g_conversionFactor * g_almoPressureBar;
    ui::setValue(mainPanel, roleControl(mainrole::tare), g_tare);
}

void resetAlmoMaxMin()
{
    // This is the one-argument overload, not the button handler of the same name further down. The
    // extremes in bar are set separately, so both sets start again from the present reading.
    resetMaxMin(g_topReading);
    g_pr_max_in_bars = g_almoPressureBar;
    g_pr_min_in_bars = g_almoPressureBar;
}

void readEepromValue()
{
    // Builds "1", "0248", "0004" and six blanks, 15 characters in all.
    const std::string request = textfmt::join("1", textfmt::zeroPadded(kEepromAddress, kEepromFieldWidth),
                                              textfmt::zeroPadded(kEepromCount, kEepromFieldWidth),
                                              std::string(kEepromSpareBytes, ' '));
    if (!sendPacket('6', request, kEepromReply)) {
        popups::message("Read Eeprom", msgs[kFailed]);
        return;
    }
    // Ends the text after the four data characters, overwriting a byte of the reply that is not
    // used here.
    rxBuffer[kEepromDataEnd] = '\0';
    // If the characters do not form a whole number, the control keeps what it shows.
    if (const auto value = reply::integerIn(kFirstResult, kEepromCount)) {
        ui::setValue(historyP, history::eepromValue, *value);
    }
}

}  // namespace

void Show_VLM_Configuration(int, int, int) { showVlmConfiguration(); }

void showVlmConfiguration()
{
    // Kept because reading the instrument can replace the selection. It is put back below only for
    // a user unit; otherwise the selection left by the read stands.
    const std::int32_t unit = g_uomSelected;
    ui::suspendTimers();
    events::setBusy(true);
    unit_handle = ui::loadPanel(mainPanel, kVlmConfigurationPanel);
    loadPan(kConfigurationSelector);
    ui::installPopup(unit_handle);
    // The panel is already loaded and installed at this point, so it has to be discarded before
    // the failure is reported.
    if (!readInstrumentState("BANW")) {
        ui::discardPanel(unit_handle);
        events::setBusy(false);
        reportNoCommunication();
        return;
    }
    if (isUserUnit(unit)) {
        g_uomSelected = unit;
    }
    events::setBusy(false);
    fillVlmPanel();
    // Equal range ends are reported after the panel is filled; the panel stays open with the
    // values that were read.
    if (g_higherPrRange == g_lowerPrRange) {
        reportInvalidRange();
    }
    resumeTimersWhenOnline();
}

int updateTQConfig(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    events::setBusy(true);
    // `||` runs from left to right and stops at the first step that fails, so later settings are
    // not sent, while those already sent are not taken back. `setBaudRate` comes last because it
    // changes the port settings that the other packets travel with.
    const bool failed = setNewADCAvg() != 0 || setNewRes(1, 0) != 0 || setEventInterval() != 0 || setNewAlarm() != 0 ||
                        setBaudRate() != 0;
    events::setBusy(false);
    if (failed) {
        return 1;
    }
    popups::message(msgs[kNewConfigurationTitle], msgs[kDone]);
    return 0;
}

int VLMUnitExit(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        ui::discardPanel(unit_handle);
    }
    return 0;
}

int setNewADCAvg()
{
    // No result digit is checked for this setting; a completed exchange counts as taken.
    if (!sendPacket('K', ringDigit(vlm::adcSamples), kShortReply)) {
        reportFailed();
        return 1;
    }
    return 0;
}

int setEventInterval()
{
    // The layout is fixed at 15 characters. Log mode 1, interval 10, unit 0, leak duration 5 and
    // unit 1 give "1", "203130", "0", "202035", "1".
    const std::string data = textfmt::join(ringDigit(vlm::logMode), countAsHex(vlm::interval),
                                           ringDigit(vlm::intervalUnit), countAsHex(vlm::leakDuration),
                                           ringDigit(vlm::leakUnit));
    if (!sendPacket('X', data, kResultReply)) {
        reportFailed();
        return 1;
    }
    return 0;
}

int setNewAlarm()
{
    // Back to bar, the unit of the range checks and of the packet. The factor must be the one the
    // panel was filled with, and not zero.
    const double low = ui::numericValue(unit_handle, vlm::lowAlarm) / g_conversionFactor;
    const double high = ui::numericValue(unit_handle, vlm::highAlarm) / g_conversionFactor;
    if (checkAlarmLimits(low, high) != 0) {
        return 1;
    }
    const std::optional<std::string> lowHex = alarmAsHex(low);
    const std::optional<std::string> highHex = alarmAsHex(high);
    // The tests run in this order, so both limits have their text before it is used, and nothing
    // is sent if either is missing.
    if (!lowHex || !highHex || !sendPacket('H', *lowHex + *highHex, kResultReply)) {
        popups::message(msgs[kAlarmSetTitle], msgs[kFailed]);
        return 1;
    }
    if (checkAlarmReply() != 0) {
        return 1;
    }
    // A failure here fails the whole step, although the instrument has already accepted the
    // limits.
    if (sendAndGet('B') != 0) {
        reportFailed();
        return 1;
    }
    return 0;
}

int setBaudRate()
{
    const int baudIndex = ui::ringIndex(unit_handle, vlm::baudRate);
    const int stopIndex = ui::ringIndex(unit_handle, vlm::stopBits);
    // `at` throws for an index outside the list. A negative index turns into a very large one and
    // throws as well.
    const std::int32_t newBaud = kBaudRates.at(static_cast<std::size_t>(baudIndex));
    const std::int32_t newStopBits = kStopBits.at(static_cast<std::size_t>(stopIndex));
    // With nothing changed, no packet is sent, the port stays open and the stored settings are not
    // rewritten.
    if (newBaud == baudrate && newStopBits == stopbits) {
        return 0;
    }
    // Two digits, rate first: 9600 with 2 stop bits is sent as "31".
    if (!sendPacket('V', textfmt::join(digitOf(baudIndex), digitOf(stopIndex)), kResultReply)) {
        popups::message(pMsg[kBaudRateTitle], msgs[kFailed]);
        return 1;
    }
    // The first digit answers for the rate and the second for the stop bits, so each refusal gets
    // its own title.
    if (rxBuffer[kFirstResult] != '0') {
        popups::message(pMsg[kBaudRateTitle], msgs[kFailed]);
        return 1;
    }
    if (rxBuffer[kSecondResult] != '0') {
        popups::message(pMsg[kStopBitsTitle], msgs[kFailed]);
        return 1;
    }
    // Changed only once the instrument has taken both values. `reopenPort` reads these variables,
    // and the next update compares against them.
    baudrate = newBaud;
    stopbits = newStopBits;
    if (reopenPort() != 0) {
        return 1;
    }
    // If storing fails, the step fails, but the port stays open with the new settings.
    return storePortSettings(baudIndex) ? 0 : 1;
}

int setTare(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    return family::loadedDriver().shell.tare();
}

int tareInProgram()
{
    setAlmoTare();
    return 0;
}

int tareOnInstrument()
{
    ui::suspendTimers();
    if (txCommand('T', kConfigStatusReply) != 0) {
        reportFailed();
        resumeTimersWhenOnline();
        return 1;
    }
    // Reads the values back before `showTare`, so that the display shows the tare the instrument
    // holds and not one worked out here.
    if (sendAndGet('N') != 0) {
        reportFailed();
        return 1;
    }
    showTare();
    popups::message(msgs[kTareTitle], msgs[kDone]);
    resumeTimersWhenOnline();
    return 0;
}

int resetMaxMin(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    return family::loadedDriver().shell.resetMaxMin();
}

int resetMaxMinInProgram()
{
    resetAlmoMaxMin();
    return 0;
}

int resetMaxMinOnInstrument()
{
    ui::suspendTimers();
    if (txCommand('Z', kConfigStatusReply) != 0) {
        reportFailed();
        return 1;
    }
    // Reading back sooner could fetch the maximum and minimum before the instrument has finished
    // its reset.
    clk::sleep(kMaxMinSettle);
    if (sendAndGet('N') != 0) {
        reportFailed();
        return 1;
    }
    ui::setValue(mainPanel, roleControl(mainrole::maxMeter), g_topMax);
    ui::setValue(mainPanel, roleControl(mainrole::minMeter), g_topMin);
    popups::message("Reset Max/min", "Done");
    resumeTimersWhenOnline();
    return 0;
}

void vlmhistory(int, int, int)
{
    // The value and serial number are filled in only when the call reports that the panel was
    // opened.
    if (openHistoryPanel(historyP, historyPOpen, kVlmHistoryPanel)) {
        readEepromValue();
        ui::setText(historyP, history::serial, heldText(g_pmUnitNumberconfig));
    }
}

int exitHistory(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        ui::discardPanel(historyP);
        historyPOpen = 0;
    }
    return 0;
}
