/*
 * Fills the common header from the live globals and the local clock. `insertfileheader` cuts its
 * time and date by position out of the texts `pcClock` builds, so a change to their widths or
 * order there shifts the header's digits.
 */
#include "morvetin/records/record_header.h"

#include <ctime>
#include <cstring>

#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/records/record_layout.h"
#include "platform/format.h"

namespace {

std::string twoDigits(int value) { return textfmt::zeroPadded(value, 2); }

}  // namespace

PcClock pcClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // `tm_mon` counts from 0 and `tm_year` from 1900: March 2024 arrives as 2 and 124.
    return {textfmt::join(twoDigits(local.tm_hour), ":", twoDigits(local.tm_min), ":", twoDigits(local.tm_sec)),
            textfmt::join(twoDigits(local.tm_mon + 1), "-", twoDigits(local.tm_mday), "-",
                          textfmt::zeroPadded(local.tm_year + 1900, 4))};
}

// Bytes 1, 18, 38, 45 and 51 lie between the fields and keep what `buffer` held.
void insertfileheader(char* buffer)
{
    buffer[commonheader::familyDigit] =
        family::runsInAvMode() ? commonheader::avFamilyDigit : static_cast<char>('0' + g_morvefor);
    std::memcpy(buffer + commonheader::serial, g_instrumentserialno, commonheader::serialLength);
    // One reading serves both stamps, so they cannot fall on either side of midnight.
    const PcClock clock = pcClock();
    const std::string hhmmss = textfmt::join(clock.time.substr(0, 2), clock.time.substr(3, 2), clock.time.substr(6, 2));
    // Day, month, then the year's last two digits: 03-07-2024 becomes 070324.
    const std::string ddmmyy = textfmt::join(clock.date.substr(3, 2), clock.date.substr(0, 2), clock.date.substr(8, 2));
    std::memcpy(buffer + commonheader::time, hhmmss.data(), hhmmss.size());
    std::memcpy(buffer + commonheader::date, ddmmyy.data(), ddmmyy.size());
    buffer[commonheader::dateEnd] = '\0';
    std::memcpy(buffer + commonheader::topUnit, g_topUnitText, commonheader::unitLength);
    std::memcpy(buffer + commonheader::bottomUnit, g_bottomUnitText, commonheader::unitLength);
    std::memcpy(buffer + commonheader::version, family::loaded().version,
                commonheader::versionLength);
    std::memset(buffer + commonheader::reserved, ' ', commonheader::reservedLength);
}
