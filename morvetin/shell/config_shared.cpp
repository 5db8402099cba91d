/*
 * Gives the instruments' configuration panels common wording and conversions for values held in
 * program-wide state. Pressures are kept in bar and multiplied by g_conversionFactor only for
 * display. The history panel helper checks the connection, keeps to a single copy and fills the
 * two dates, leaving the other fields to its caller.
 */
#include "morvetin/shell/config_shared.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "morvetin/link/dispatcher.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// Messages.
constexpr int kRangeTitle = 131;
constexpr int kInvalid = 335;
constexpr int kHistoryTitle = 305;  // caption

constexpr double kSmallestAccuracy = 0.001;
constexpr double kLargestAccuracy = 10.0;
constexpr double kDefaultAccuracy = 0.05;

}  // namespace

bool readInstrumentState(std::string_view letters)
{
    for (const char letter : letters) {
        // Stops at the first failure, so state read by earlier letters is already updated when
        // false is returned.
        if (sendAndGet(letter) != 0) {
            return false;
        }
    }
    return true;
}

void reportNoCommunication() { popups::message(msgs[kCommsTitle], msgs[kNoCommunication]); }

double accuracyValue(int exponentLimit)
{
    const double mantissa = textfmt::scanInteger(std::string_view(g_unitAccuracy, 2), 2).value_or(0);
    const unsigned char exponentDigit = static_cast<unsigned char>(g_unitAccuracy[2]);
    // Code "253" gives 25 / 10^3 = 0.025; with a limit of 1 it gives 2.5. A third character that
    // is no digit counts as exponent 0, and an unreadable mantissa gives 0.
    const int exponent = std::isdigit(exponentDigit) ? std::min(exponentDigit - '0', exponentLimit) : 0;
    return mantissa / std::pow(10.0, exponent);
}

double boundedAccuracy(double value)
{
    // Both limits are themselves accepted; 0, as from an unreadable code, becomes 0.05.
    return value < kSmallestAccuracy || value > kLargestAccuracy ? kDefaultAccuracy : value;
}

std::string accuracyText() { return textfmt::join(textfmt::real(accuracyValue(), 3), " % FS"); }

const char* calibrationTypeText() { return g_calType == 1 ? msgs[kNormal] : msgs[kAbsolute]; }

void reportInvalidRange() { popups::message(msgs[kRangeTitle], msgs[kInvalid]); }

std::string displayRangeText(double bar) { return textfmt::real(bar * g_conversionFactor); }

std::string displayOverloadText() { return textfmt::real(g_overLoadPr * g_conversionFactor, 2); }

void resumeTimersWhenOnline()
{
    if (unitOnline == 1) {
        ui::resumeTimers();
    }
}

std::string calibrationDateText(const char* date)
{
    const std::string_view fields(date, strnlen(date, 6));
    // "150324" becomes "15:03:2024". The size test keeps substr from being called past the end of
    // a short date, whose missing parts are left blank.
    const auto part = [&](std::size_t at) { return textfmt::field(at < fields.size() ? fields.substr(at, 2) : "", 2); };
    return textfmt::join(part(0), ":", part(2), ":20", part(4));
}

bool openHistoryPanel(std::int32_t& panel, std::int32_t& open, int resource)
{
    constexpr int kCalibrationDate = 2;
    constexpr int kSpanDate = 3;
    if (checkOnline(pMsg[kHistoryTitle]) != 0) {
        return false;
    }
    if (open == 1) {
        ui::displayPanel(panel);
        return false;
    }
    panel = ui::loadPanel(0, resource);
    ui::displayPanel(panel);
    // Both references belong to the caller, whose closing code must set open back to 0, or the
    // next call would show a discarded panel.
    open = 1;
    ui::setText(panel, kCalibrationDate, calibrationDateText(g_dateCaled));
    ui::setText(panel, kSpanDate, calibrationDateText(g_dateLastSpaned));
    return true;
}
