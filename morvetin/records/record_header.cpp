#include "morvetin/records/record_header.h"

#include <ctime>
#include <cstring>

#include "morvetin/link/link_state.h"
#include "morvetin/shell/main_panel.h"
#include "morvetin/shell/shell_state.h"
#include "platform/format.h"

namespace {

// Offsets of the common header.
constexpr int kFamilyDigit = 0;
constexpr int kSerial = 2;
constexpr int kSerialLength = 16;
constexpr int kTime = 19;  // hhmmss
constexpr int kDate = 25;  // DDMMYY, then a NUL at 31
constexpr int kDateEnd = 31;
constexpr int kTopUnit = 32;
constexpr int kBottomUnit = 39;
constexpr int kUnitLength = 6;
constexpr int kVersion = 46;
constexpr int kVersionLength = 5;
constexpr int kReserved = 52;
constexpr int kReservedLength = 4;

constexpr char kAvFamilyDigit = '6';

std::string twoDigits(int value) { return textfmt::zeroPadded(value, 2); }

}  // namespace

PcClock pcClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {textfmt::join(twoDigits(local.tm_hour), ":", twoDigits(local.tm_min), ":", twoDigits(local.tm_sec)),
            textfmt::join(twoDigits(local.tm_mon + 1), "-", twoDigits(local.tm_mday), "-",
                          textfmt::zeroPadded(local.tm_year + 1900, 4))};
}

void insertfileheader(char* buffer)
{
    const bool avMode = g_morvefor == families::rx3pro && g_av_mode != 0;
    buffer[kFamilyDigit] = avMode ? kAvFamilyDigit : static_cast<char>('0' + g_morvefor);
    std::memcpy(buffer + kSerial, g_instrumentserialno, kSerialLength);
    const PcClock clock = pcClock();
    const std::string time = textfmt::join(clock.time.substr(0, 2), clock.time.substr(3, 2), clock.time.substr(6, 2));
    const std::string date = textfmt::join(clock.date.substr(3, 2), clock.date.substr(0, 2), clock.date.substr(8, 2));
    std::memcpy(buffer + kTime, time.data(), time.size());
    std::memcpy(buffer + kDate, date.data(), date.size());
    buffer[kDateEnd] = '\0';
    std::memcpy(buffer + kTopUnit, g_topUnitText, kUnitLength);
    std::memcpy(buffer + kBottomUnit, g_bottomUnitText, kUnitLength);
    std::memcpy(buffer + kVersion, morveversion[g_morvefor < 10 ? g_morvefor : 0], kVersionLength);
    std::memset(buffer + kReserved, ' ', kReservedLength);
}
