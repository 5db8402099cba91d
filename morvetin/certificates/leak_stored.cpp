/*
 * Recovers a finished leak test from an opened record file and shows it in the leak result panel.
 * `readStoredLeakData` picks a layout by file type and record length; with one, `readRx3Test`
 * takes everything from the first and last records, and without one, `readPcTimedTest` takes the
 * set-up from the header. Both leave their findings in the shared leak state, from which the rate
 * is worked out and the panel filled. The globals `g_fileType`, `g_recStart`, `g_recLen` and
 * `numberOfRecords` must already describe this file, and the certificate panel must be loaded.
 */
#include "morvetin/certificates/leak_stored.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "morvetin/certificates/cert_common.h"
#include "morvetin/certificates/cert_reload.h"
#include "morvetin/certificates/leak_result.h"
#include "morvetin/link/display_text.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_document_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/record_file.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kRecordBytes = 60;
constexpr int kHeaderBytes = 513;
constexpr int kNone = -1;
constexpr int kFixedPressureUnits = 12;

// Where one family's leak file keeps the leak test (offsets in a record).
struct LeakLayout {
    int fileType;  // 2 .log, 3 .imp
    int recordLength;
    int time;
    int timeLength;
    int date;
    int unit;
    int altitudeAt;  // the altitude word ("Local", "Sea") and its unit
    int velocityAt;  // "knots"
    int heightByte;  // 'f' feet / 'm' metres of an altitude
    char heightMark;
    bool markMeansFeet;
    int startValue;
    // Where the number whose decimals are counted begins: the start value, except in the 55-byte
    // .log layout, which uses the change.
    int decimalsFrom;
    int duration;
    int timeUnit;
    bool timeUnitChecked;
    int change;
    // Equals `change` in the layouts without altitude; in the others it lies further on, 25
    // against 20 and 18 against 14.
    int altitudeChange;
    bool cleanUnit;  // .imp units carry display control codes
    bool unitEndsAtBlank;
};

constexpr std::array<LeakLayout, 4> kLeakLayouts = {{
    // .imp RX3 IS
    {3, 52, 0, 8, 9, 25, kNone, kNone, kNone, 0, false, 33, 33, 42, 45, true, 16, 16, true, false},
    // .imp other families
    {3, 58, 6, 6, 12, 29, 20, 29, 33, 'f', true, 36, 36, 45, 48, false, 20, 25, true, false},
    // .log RX3 IS
    {2, 55, 1, 8, 10, 26, kNone, kNone, kNone, 0, false, 34, 17, 43, 46, true, 17, 17, false, true},
    // .log RX3PRO
    {2, 57, 0, 6, 6, 22, 13, 22, 27, 'm', false, 31, 31, 39, 42, true, 14, 18, false, false},
}};

// The VLM, ALMO and KRT581 .log files keep the leak set-up in the header.
namespace pcleak {
inline constexpr int time = 19;
inline constexpr int date = 25;
inline constexpr int unit = 32;
inline constexpr int timeUnitDigit = 59;
inline constexpr int duration = 60;
inline constexpr int durationWidth = 3;
// This and the date below are offsets in a record; those above are offsets in the header.
inline constexpr int recordTime = 39;  // hh:mm:ss
inline constexpr int recordDate = 48;  // dd/mm/yyyy
}  // namespace pcleak

using Record = std::array<char, kRecordBytes + 1>;

Record readRecordAt(std::string_view file, long long offset)
{
    // Zeroed with one spare byte, so the data is followed by a NUL. Sixty bytes are asked for even
    // where records are 52 to 58 bytes long, so the tail can hold the start of the next record.
    Record record{};
    readInto(file, offset, record.data(), kRecordBytes);
    return record;
}

std::string_view textAt(const Record& record, int offset, int length)
{
    return std::string_view(record.data() + offset, static_cast<std::size_t>(length));
}

std::string_view restFrom(const Record& record, int offset)
{
    return std::string_view(record.data() + offset, static_cast<std::size_t>(kRecordBytes - offset));
}

template <std::size_t N>
void keep(char (&held)[N], std::string_view text)
{
    // Clearing the whole array matters beyond the terminator: the certificate record copies times
    // and dates at full field width, so old characters would show after a shorter text. Text
    // longer than N - 1 is cut.
    std::memset(held, 0, N);
    std::memcpy(held, text.data(), std::min(text.size(), N - 1));
}

bool knownTimeUnit(std::string_view unit)
{
    return unit == "Sec" || unit == "Min" || unit == "Hr " || unit == "Day";
}

void keepTimeUnit(std::string_view word)
{
    // "Min" is kept as "/Min", ready to follow a pressure unit in a rate.
    const std::string withSlash = "/" + std::string(word);
    keep(leakTimeTypeText, withSlash);
    keep(logEventTimeTypeText, withSlash);
}

// The unit, and whether the test measured an altitude or a velocity.
void readUnit(const LeakLayout& layout, const Record& record)
{
    f_alt_leak_test = 0;
    f_velocity = 0;
    if (layout.altitudeAt != kNone) {
        const std::string_view word = textAt(record, layout.altitudeAt, 6);
        if (word.starts_with("Local") || word.starts_with("Sea")) {
            f_alt_leak_test = 1;
            // The mark names feet in one layout and metres in the other: 'f' with `markMeansFeet`
            // true gives feet, 'm' with it false gives metres, and another byte gives the opposite
            // unit.
            const bool feet = (record[static_cast<std::size_t>(layout.heightByte)] == layout.heightMark) == layout.markMeansFeet;
            keep(leakPressureUnit, std::string(word.substr(0, 5)) + (feet ? "(ft)" : "(m )"));
            return;
        }
        f_velocity = textAt(record, layout.velocityAt, 5) == "knots" ? 1 : 0;
    }
    std::string unit(textAt(record, layout.unit, 6));
    if (layout.unitEndsAtBlank) {
        unit = unit.substr(0, unit.find(' '));
    }
    keep(leakPressureUnit, unit);
    if (layout.cleanUnit) {
        striptopUnit(leakPressureUnit);
    }
}

// The limits of the permissible leak rate by the unit of a pressure test.
void limitPermissibleRateByUnit()
{
    const std::string unit = leakPressureUnit;
    int found = kNone;
    for (int i = 0; i < kFixedPressureUnits; ++i) {
        // The comparison covers only the length of the file's unit, so a shorter spelling matches
        // a longer table entry; with several matches the last one wins.
        if (std::strncmp(unittext[i], unit.c_str(), unit.size()) == 0) {
            found = i;
        }
    }
    if (found == kNone) {
        ui::setRange(certPanel, certctl::accuracy, -10000000.0, 10000000.0);
    } else {
        ui::setRange(certPanel, certctl::accuracy, -1.0 * unittextConv[found], 1000.0 * unittextConv[found]);
    }
}

void takeDecimals(std::string_view numberText)
{
    const int decimals = leakDecimalsOf(numberText);
    setLeakFormatDecimals(decimals);
    ui::setPrecision(certPanel, certctl::accuracy, decimals);
}

// First and last record of an RX3-family leak file. False when the time
// unit is unknown.
bool readRx3Test(const LeakLayout& layout, std::string_view file)
{
    const Record first = readRecordAt(file, g_recStart);
    keep(timestarted, textAt(first, layout.time, layout.timeLength));
    keep(datestarted, textAt(first, layout.date, 6));
    readUnit(layout, first);
    // A number that cannot be read leaves the earlier value in place, here and in the scans below.
    leakStartPressure = textfmt::scanReal(restFrom(first, layout.startValue)).value_or(leakStartPressure);
    leakTimeChange = textfmt::scanInteger(restFrom(first, layout.duration)).value_or(leakTimeChange);
    const std::string_view timeUnit = textAt(first, layout.timeUnit, 3);
    // On failure the start values and the unit are already replaced; the decimals, time unit and
    // end values are not.
    if (layout.timeUnitChecked && !knownTimeUnit(timeUnit)) {
        popups::message("Leak Cert", "No leak data found");
        return false;
    }
    takeDecimals(restFrom(first, layout.decimalsFrom));
    keepTimeUnit(timeUnit);
    // The last of 100 records of 57 bytes starts 99 * 57 = 5643 bytes after the first; the cast
    // makes the product 64 bits wide.
    const Record last = readRecordAt(file, g_recStart + static_cast<long long>(numberOfRecords - 1) * g_recLen);
    keep(timefinished, textAt(last, layout.time, layout.timeLength));
    keep(datefinished, textAt(last, layout.date, 6));
    const int changeAt = f_alt_leak_test == 1 ? layout.altitudeChange : layout.change;
    leakPressureChange = textfmt::scanReal(restFrom(last, changeAt)).value_or(leakPressureChange);
    // The change is added with its sign: a start of 100 and a change of -2 give an end of 98.
    leakEndPressure = leakStartPressure + leakPressureChange;
    return true;
}

// The VLM, ALMO and KRT581 leak files: set-up from the header, values from
// the first and last record, the times and dates stamped by the PC.
void readPcTimedTest(std::string_view file)
{
    std::array<char, kHeaderBytes + 1> header{};
    readInto(file, 0, header.data(), kHeaderBytes);
    const std::string_view head(header.data(), kHeaderBytes);
    keep(timestarted, head.substr(pcleak::time, 6));
    keep(datestarted, head.substr(pcleak::date, 6));
    keep(leakPressureUnit, head.substr(pcleak::unit, 6));
    f_alt_leak_test = 0;
    f_velocity = 0;
    leakTimeChange = textfmt::scanInteger(head.substr(pcleak::duration, pcleak::durationWidth)).value_or(leakTimeChange);
    const char digit = head[pcleak::timeUnitDigit];
    // The digit picks one of four consecutive message texts; another character leaves the time
    // unit as it was.
    if (digit >= '0' && digit <= '3') {
        keepTimeUnit(std::string_view(msgs[kFirstTimeUnitWord + (digit - '0')]).substr(0, 3));
    }
    const Record first = readRecordAt(file, g_recStart);
    leakStartPressure = textfmt::scanReal(restFrom(first, 0)).value_or(leakStartPressure);
    takeDecimals(restFrom(first, 0));
    const Record last = readRecordAt(file, g_recStart + static_cast<long long>(numberOfRecords - 1) * g_recLen);
    leakEndPressure = textfmt::scanReal(restFrom(last, 0)).value_or(leakEndPressure);
    // A fall is positive here: 100 to 98 gives 2. The verdict takes the rate's magnitude, so the
    // sign does not affect it.
    leakPressureChange = leakStartPressure - leakEndPressure;
    const std::string_view time = textAt(last, pcleak::recordTime, 8);
    // The separators are dropped to give the six-character form that the start time has:
    // "14:05:30" becomes "140530".
    keep(timefinished, std::string(time.substr(0, 2)) + std::string(time.substr(3, 2)) + std::string(time.substr(6, 2)));
    const std::string_view date = textAt(last, pcleak::recordDate, 10);
    keep(datefinished, std::string(date.substr(0, 2)) + std::string(date.substr(3, 2)) + std::string(date.substr(8, 2)));
}

const LeakLayout* rx3LayoutOfOpenedFile()
{
    for (const LeakLayout& layout : kLeakLayouts) {
        if (layout.fileType == g_fileType && layout.recordLength == g_recLen) {
            return &layout;
        }
    }
    return nullptr;
}

}  // namespace

bool readStoredLeakData(std::string_view file)
{
    f_alt_leak_test = 0;
    f_velocity = 0;
    const LeakLayout* layout = rx3LayoutOfOpenedFile();
    if (numberOfRecords > 0) {
        if (layout != nullptr && !readRx3Test(*layout, file)) {
            // The result panel is not opened, and the stored-data flags stay as they were.
            return false;
        }
        if (layout == nullptr) {
            readPcTimedTest(file);
        }
        if (g_fileType == 2 && f_alt_leak_test == 0 && f_velocity == 0) {
            limitPermissibleRateByUnit();
        }
        ui::setText(certPanel, certctl::leakTimeUnit, leakTimeTypeText);
        ui::setText(certPanel, certctl::leakUnit, leakPressureUnit);
    }
    keep(leakTimeDurationText, textfmt::integer(leakTimeChange));
    // A change of -1.5 over 10 time units gives -0.15 per unit.
    leakRate = leakPressureChange / leakTimeChange;
    if (f_alt_leak_test == 1) {
        // Only the maximum changes; the minimum is read back and passed in again, for velocity
        // too.
        ui::setRange(certPanel, certctl::accuracy, ui::minimum(certPanel, certctl::accuracy), 105000);
    } else if (f_velocity == 1) {
        ui::setRange(certPanel, certctl::accuracy, ui::minimum(certPanel, certctl::accuracy), 1200);
    }
    openLeakPanel();
    ui::displayPanel(leakResultPanel);
    leakCertDataStored = 1;
    certDataStoredReal = kCertDataStored;
    // With stored data taken, the live-data choice is dimmed on the certificate panel.
    ui::setDimmed(certPanel, certctl::liveData, true);
    return true;
}
