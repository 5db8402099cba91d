/*
 * Draws one reading of the KRT581 on its main panel from the global values the reader left. The
 * order is texts and meters, status pictures, the tare mark on the bar, then the alarm pictures.
 * Blinking has no timer of its own here: msgon is flipped as readings are shown, so the blink
 * follows the pace of the readings.
 */
#include "morvetin/shell/krt581_live.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/shell/krt581_panel.h"
#include "platform/format.h"
#include "platform/ui.h"

namespace {

// Controls of the KRT581 main panel.
constexpr int kValueText = 14;
constexpr int kPercentDisplay = 15;
constexpr int kVoltageOutputIcon = 25;
constexpr int kSwitchIcon = 26;
constexpr int kAlarmIcon = 28;
constexpr int kBatteryIcon = 33;

constexpr int kValueWidth = 6;
constexpr double kLowBattery = 5.4;  // volts

constexpr char kBlank[] = "krt581blank.bmp";
constexpr char kAlarm[] = "krt581alarm.bmp";

void showImage(int control, const char* picture) { ui::setImage(mainPanel, control, picture); }

void showValues()
{
    // If the format cannot be applied the field goes empty. Longer text is cut to 6 characters,
    // not rounded: "-12.3456" shows as "-12.34".
    const std::string value = textfmt::applyRealFormat(g_krtformat, g_topReading).value_or("");
    ui::setText(mainPanel, kValueText, value.substr(0, kValueWidth));
    // Truncated toward zero, so 49.9 shows as 49% and -0.5 as 0%.
    const auto percent = static_cast<long long>(std::trunc(g_krt581Pect));
    ui::setText(mainPanel, kPercentDisplay, textfmt::join(textfmt::integer(percent), "%"));
    ui::setValue(mainPanel, roleControl(mainrole::maxMeter), g_krtmaximum);
    ui::setValue(mainPanel, roleControl(mainrole::minMeter), g_krtminimum);
}

void showStatusIcons()
{
    // With the switch function off the picture is left untouched; blanking it is up to
    // clearkrt581symbols.
    if (g_krt581SymswitchStatus != 0) {
        showImage(kSwitchIcon, g_krt581switchclosed != 0 ? "krt581swtclosed.bmp" : "krt581swtopen.bmp");
    }
    showImage(kBatteryIcon, g_krt581batteryVoltage < kLowBattery ? "krt581battery.bmp" : "krt581batteryblank.bmp");
    showImage(kVoltageOutputIcon, g_krt581SymvoutStatus != 0 ? "krt581vout.bmp" : kBlank);
}

// The bar segment just past the lit bar blinks while a tare is taken. A
// negative percent lights no segment, so the first one blinks.
void blinkTareSegment()
{
    // Written as a negated comparison so that a NaN tare also ends here.
    if (g_krt581SymtareStatus == 0 || !(g_tare > 0.0)) {
        return;
    }
    // At 37 percent, 37 / 5 truncates to 7: controls 36 to 42 are the lit bar and control 43, the
    // eighth segment, blinks.
    const int lit = std::clamp(static_cast<int>(std::trunc(g_pect / kPercentPerSegment)), 0, kBarSegments);
    const bool show = msgon == 0;
    msgon = show ? 1 : 0;
    ui::setVisible(mainPanel, kFirstBarSegment + lit, show);
}

// A limit crossing blinks the alarm picture with its arrow.
void blinkAlarm(int arrow, const char* arrowPicture)
{
    if (msgon == 1) {
        msgon = 0;
        showImage(kAlarmIcon, kBlank);
        showImage(arrow, kBlank);
    } else {
        msgon = 1;
        showImage(kAlarmIcon, kAlarm);
        showImage(arrow, arrowPicture);
    }
}

void showAlarmIcons()
{
    if (g_krt581SymalarmStatus == 0) {
        return;
    }
    // The first character of limitFlag chooses the case: a space means within limits and shows the
    // alarm picture steadily without arrows, '<' blinks the low arrow and '>' the high one. Other
    // characters leave the pictures as they are.
    switch (limitFlag[0]) {
    case ' ':
        showImage(kAlarmIcon, kAlarm);
        showImage(kLowAlarmArrow, kBlank);
        showImage(kHighAlarmArrow, kBlank);
        break;
    case '<':
        blinkAlarm(kLowAlarmArrow, "krt581downarrow.bmp");
        break;
    case '>':
        blinkAlarm(kHighAlarmArrow, "krt581uparrow.bmp");
        break;
    default:
        break;
    }
}

}  // namespace

void showKrt581Reading()
{
    showValues();
    showStatusIcons();
    blinkTareSegment();
    showAlarmIcons();
}
