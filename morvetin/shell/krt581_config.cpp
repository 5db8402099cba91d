/*
 * Carries the edits of the KRT581 panel to the indicator and into the configuration image when OK
 * is pressed. Each value on the panel is compared with the one last shown or sent, and a
 * difference goes out as an "SF" line followed by a read of the error code. The steps run in a
 * fixed order, functions, alarm, logging, and the first failure ends the run. The step that fails
 * shows its own popup, so its callers just pass the failure on. A shared `changed` flag tells at
 * the end whether the unit state must be checked again.
 */
#include "morvetin/shell/krt581_config.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "morvetin/link/ascii_line.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/link/online_requests.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/instrument_config.h"
#include "morvetin/shell/krt581_config_controls.h"
#include "morvetin/shell/units.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// The indicator's "SF" items.
constexpr int kVoltageOutputItem = 0;
constexpr int kAlarmItem = 3;
constexpr int kOutputValueItem = 13;

// ---- messages ----
constexpr char kUpdateTitle[] = "Update Configuration";

// A function switched by a ring, with its value as last shown or sent.
struct RingFunction {
    int item;
    int ring;
    // Points at the held status value, so that an accepted setting is written back through the
    // table.
    std::uint8_t* shown;
};

const RingFunction kAutoShutdown = {4, krtctl::autoShutdown, &krt581SymautoshutdownStatusC};
// Sent after the voltage output, in this order.
const RingFunction kLaterFunctions[] = {
    {1, krtctl::tareOn, &krt581tarestatusC},
    {2, krtctl::peak, &krt581peakstatusC},
    {6, krtctl::pressureSwitch, &krt581switchstatusC},
};

// The cast drops decimals, so 2.9 on a control counts as 2.
int wholeValue(int panel, int control) { return static_cast<int>(ui::numericValue(panel, control)); }

// Valid for 0 to 9 only; 10 would give the character after '9'.
std::string digit(int value) { return std::string(1, static_cast<char>('0' + value)); }

// The output value in 2 digits below 100, else in 3.
std::string outputValueText(int value) { return textfmt::zeroPadded(value, value < 100 ? 2 : 3); }

void failed() { popups::message(kUpdateTitle, "Failed "); }

// One "SF" set line, then the error read that tells whether it was taken.
bool sendSetting(int item, const std::string& data)
{
    constexpr int kItemDigits = 2;
    subSFCmd = item;
    const std::string itemText = textfmt::zeroPadded(item, kItemDigits);
    // The copy takes the NUL along: item 4 becomes "04" and 3 bytes are written, while the length
    // passed on stays 2.
    std::memcpy(txAlmoCmdStr, itemText.c_str(), itemText.size() + 1);
    txAlmoCmdStrLen = kItemDigits;
    subSFCmdReadSet = 1;
    if (formatTx_krt581("SF", '=', data.data(), static_cast<int>(data.size()), txAlmoCmdStr, txAlmoCmdStrLen) != 0) {
        failed();
        return false;
    }
    // A line that was sent may still be refused by the indicator, so success is decided by the
    // error code and not by the send.
    return checkforconferror() == 0;
}

bool sendRingFunction(int panel, const RingFunction& function, bool& changed)
{
    const int value = wholeValue(panel, function.ring);
    if (value == *function.shown) {
        return true;
    }
    if (!sendSetting(function.item, digit(value))) {
        return false;
    }
    // The held value changes only after the indicator took the setting. A refused function still
    // differs at the next OK and is sent again, while an accepted one is skipped.
    changed = true;
    *function.shown = static_cast<std::uint8_t>(value);
    return true;
}

// The IS variant has no voltage output.
bool sendVoltageOutput(int panel, bool& changed)
{
    const int value = wholeValue(panel, krtctl::voltageOutput);
    if (krt581isa_is == 1 || value == krt581voutstatusC) {
        return true;
    }
    if (!sendSetting(kVoltageOutputItem, digit(value))) {
        return false;
    }
    // The set-value output (2) needs a second line with the value itself, for example "07" for 7
    // or "100" for 100. The held status is updated after both lines succeed, so a failure of the
    // second makes the next OK send both again.
    if (value == kSetValueOutput &&
        !sendSetting(kOutputValueItem, outputValueText(static_cast<int>(ui::numericValue(panel, krtctl::outputValue))))) {
        return false;
    }
    changed = true;
    krt581voutstatusC = static_cast<std::uint8_t>(value);
    return true;
}

bool sendFunctions(int panel, bool& changed)
{
    if (!sendRingFunction(panel, kAutoShutdown, changed) || !sendVoltageOutput(panel, changed)) {
        return false;
    }
    // all_of stops at the first function that fails, so the ones after it are not sent.
    return std::all_of(std::begin(kLaterFunctions), std::end(kLaterFunctions),
                       [&](const RingFunction& function) { return sendRingFunction(panel, function, changed); });
}

// An alarm limit, percent of range, as the indicator takes it.
bool sendAlarmLimit(int item, float limit)
{
    constexpr int kLimitDecimals = 1;
    constexpr std::size_t kLimitWidth = 4;
    const std::optional<std::string> text = wireNumber(limit, kLimitDecimals, kLimitWidth);
    if (!text) {
        failed();
        return false;
    }
    return sendSetting(item, *text);
}

// The alarm function and, while it is on, its limits (percent of range).
bool sendAlarm(int panel, bool& changed)
{
    const int value = wholeValue(panel, krtctl::alarm);
    const auto low = static_cast<float>(ui::numericValue(panel, krtctl::lowAlarm));
    const auto high = static_cast<float>(ui::numericValue(panel, krtctl::highAlarm));
    // Checked before anything is sent, and also while the alarm is off. Equal limits pass; low 80
    // with high 20 is refused.
    if (low < 0.0f || high < 0.0f || high < low) {
        popups::message(kUpdateTitle, "Invalid alarm limits  ");
        return false;
    }
    // The held limits are narrowed to float like the panel's, so a limit does not count as changed
    // merely through rounding.
    if (value == krt581alarmstatusC && low == static_cast<float>(krtloweralarm) &&
        high == static_cast<float>(krthighalarm)) {
        return true;
    }
    if (!sendSetting(kAlarmItem, digit(value))) {
        return false;
    }
    changed = true;
    krt581alarmstatusC = static_cast<std::uint8_t>(value);
    return value == 0 || (sendAlarmLimit(kHighAlarmItem, high) && sendAlarmLimit(kLowAlarmItem, low));
}

// ---- logging settings ----

LoggingSettings loggingOnPanel(int panel)
{
    return {wholeValue(panel, krtctl::autoLog), wholeValue(panel, krtctl::interval), wholeValue(panel, krtctl::intervalUnit),
            wholeValue(panel, krtctl::leakDuration), wholeValue(panel, krtctl::leakUnit)};
}

long long seconds(std::int32_t count, std::int32_t unit)
{
    // The unit is clamped because it indexes timearray, and the product is formed in 64 bits so
    // that a large count does not overflow.
    return static_cast<long long>(count) * timearray[std::clamp(unit, 0, kTimeUnitCount - 1)];
}

bool loggingInUse(const LoggingSettings& s)
{
    return s.autoLog == g_autoLogStatus && s.interval == g_event_time && s.intervalUnit == g_event_unit &&
           s.leakUnit == g_leak_unit && s.leakDuration == g_leak_duration;
}

// Checks and stores the logging settings when they changed.
bool storeLogging(int panel, bool& changed)
{
    const LoggingSettings s = loggingOnPanel(panel);
    // Compared in seconds because the two settings can have different units. An interval equal to
    // the leak-test duration is allowed: 60 s against 60 s passes, 61 s does not. The check runs
    // even when nothing was edited.
    if (seconds(s.interval, s.intervalUnit) > seconds(s.leakDuration, s.leakUnit)) {
        popups::message(msgs[kNewConfigurationTitle], msgs[kIntervalTooLong]);
        return false;
    }
    if (loggingInUse(s)) {
        return true;
    }
    changed = true;
    // The settings are taken into use inside the patch, so the running values and the image change
    // in the same step.
    if (!patchConfigImage([&s] { useLoggingSettings(s); })) {
        popups::message(msgs[kOpenFileTitle], withFailureReason(msgs[kOpenFileError]));
        return false;
    }
    return true;
}

}  // namespace

int updatekrtConfig(int panel, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    bool changed = false;
    // The order matters on failure: what the indicator has already accepted stays set there, and
    // the steps after the failing one do not run.
    if (!sendFunctions(panel, changed) || !sendAlarm(panel, changed) || !storeLogging(panel, changed)) {
        return 1;
    }
    if (changed) {
        online::checkUnitState(0);
        popups::message(msgs[kNewConfigurationTitle], msgs[kDone]);
    }
    return 0;
}

int checkforconferror()
{
    constexpr std::size_t kCodeLength = 4;
    if (sendAndGet('t') == 0) {
        // An answer from which no integer can be read counts as a failure, just like a nonzero
        // code.
        const auto code = textfmt::scanInteger(std::string_view(g_krt581error), kCodeLength);
        if (code && *code == 0) {
            return 0;
        }
    }
    failed();
    return 1;
}

int krt581voltageonoff(int panel, int control, int event, int, int)
{
    if (event == ui::kEventCommit) {
        ui::setDimmed(panel, krtctl::outputValue, wholeValue(panel, control) != kSetValueOutput);
    }
    return 0;
}

int krt581alarmonoff(int, int, int, int, int) { return 0; }
