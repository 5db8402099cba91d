/*
 * Decodes one record of an imported file at a time into the shared f_ values that the graphs and
 * displays use. Each family supplies a table of steps, and extractImportDetails decides which of
 * them run for a given index. The first record that counts settles the units and the bottom unit
 * code, which the later records rely on to find their values, so records must be decoded from the
 * first one upward. For a whole RX3PRO import the intervals between records are gathered on the
 * way, and the last record uses them to label the time axis.
 */
#include "morvetin/records/import_decoding.h"

#include <cstddef>
#include <optional>
#include <string>

#include "morvetin/link/display_text.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/decoding_steps.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/record_layout.h"
#include "platform/format.h"

namespace {

constexpr double kSecondsPerMinute = 60.0;
constexpr double kSecondsPerHour = 3600.0;
// Intervals of at least this many seconds are labelled in hours.
constexpr double kHourLabelFrom = 360.0;

constexpr int kMinutesWord = 61;
constexpr int kHoursWord = 62;

// Replaces the bottom unit where the record has no second line to name.
constexpr const char* kSixBlanks = "      ";

// RX3 IS records taken at a fixed interval carry its time base.
bool isTimedRx3isRecord(const RecordBytes& r)
{
    if (holdsTimeBase(r, imprx3is::timeBase)) {
        // Besides answering, the test sets the unit code. It runs for every record, before the
        // first and nth steps look at anything.
        f_bottomUnit = 'a';
        return true;
    }
    return false;
}

// RX3PRO files are timed when they hold a leak test.
bool isTimedRx3proRecord(const RecordBytes&) { return bottomCode() == ':'; }

double secondsOfDay(const RecordBytes& r)
{
    // A time of 02:05:30 gives 7200 + 300 + 30 = 7530 seconds. A part that cannot be read counts
    // as zero.
    return r.numberIn(imprx3pro::hours, 2).value_or(0.0) * kSecondsPerHour +
           r.numberIn(imprx3pro::minutes, 2).value_or(0.0) * kSecondsPerMinute +
           r.numberIn(imprx3pro::seconds, 2).value_or(0.0);
}

std::string strippedTopUnit(std::string unit)
{
    // The unit is taken by value because striptopUnit works on the characters in place.
    striptopUnit(unit.data());
    return unit;
}

void takeStart(const RecordBytes& r)
{
    reply::copyText(f_timestarted, r.wordIn(imprx3pro::time, imprx3pro::stampLength));
    reply::copyText(f_datestarted, slashedDate(r.raw(imprx3pro::date, imprx3pro::stampLength)));
}

void takeEndRx3is(const RecordBytes& r)
{
    reply::copyText(f_timefinished, r.wordIn(imprx3is::time, imprx3is::timeLength));
    reply::copyText(f_datefinished, r.wordIn(imprx3is::date, imprx3is::dateLength));
}

void takeEndRx3pro(const RecordBytes& r)
{
    reply::copyText(f_timefinished, r.wordIn(imprx3pro::time, imprx3pro::stampLength));
    reply::copyText(f_datefinished, slashedDate(r.raw(imprx3pro::date, imprx3pro::stampLength)));
}

// ---- first record that counts ----

bool holdsMaxOrMin(const RecordBytes& r)
{
    return r.holds(imprx3is::bottomWord, "Max") || r.holds(imprx3is::bottomWord, "Min");
}

// The RX3 IS names its bottom line by a word in the record.
void firstBottomLineRx3is(const RecordBytes& r)
{
    // These are the defaults for a bottom line with a second graph and no electrical value; the
    // branches below change them where needed.
    f_display2ndGraph = 1;
    f_displayingMvVMa = 0;
    std::optional<double> value;
    const int word = imprx3is::bottomWord;
    const int unit = imprx3is::electricalUnit;
    // The electrical unit is tested before the word, so a record with mA, mV or V at that place is
    // electrical whatever its bottom word says. The codes set here are '8' for mA, '6' for mV and
    // '7' for V.
    if (r.holds(unit, "mA") || r.holds(unit, "mV") || r.holds(unit, " V")) {
        f_displayingMvVMa = 1;
        f_bottomUnit = r.holds(unit, "mA") ? '8' : r.holds(unit, "mV") ? '6' : '7';
        setBottomUnit(r.word(unit));
        value = r.number(imprx3is::electricalValue);
    } else if (r.holds(word, "Tare")) {
        f_bottomUnit = '5';
        setBottomUnit(r.word(word));
        value = r.number(imprx3is::bottomValue);
    } else if (r.holds(word, "Switc")) {
        // A switch test has a state and no number, so value stays empty and the second graph is
        // turned off.
        f_bottomUnit = '9';
        setBottomUnit(kSixBlanks);
        f_display2ndGraph = 0;
    } else if (r.holds(word, "Temp")) {
        f_bottomUnit = 'b';
        setBottomUnit(degreesText());
        value = r.number(imprx3is::bottomValue);
    } else if (r.holds(word, "   ")) {
        // Three blanks where the word would stand mean a percentage, so this case must be kept
        // apart from the unknown words in the last branch.
        f_bottomUnit = '4';
        setBottomUnit(percentText());
        value = r.number(imprx3is::percentValue);
    } else if (holdsMaxOrMin(r)) {
        setBottomUnit(r.word(word));
        value = r.number(imprx3is::electricalValue);
    } else {
        f_bottomUnit = 'c';
        f_display2ndGraph = 0;
    }
    takeNumber(f_y, value);
}

void firstRecordRx3is(const RecordBytes& r, int mode, bool timed)
{
    reply::copyText(f_timestarted, r.wordIn(imprx3is::time, imprx3is::timeLength));
    reply::copyText(f_datestarted, r.wordIn(imprx3is::date, imprx3is::dateLength));
    setTopUnit(r.wordIn(imprx3is::topUnit, imprx3is::unitLength));
    takeNumber(f_x, r.number(imprx3is::topValue));
    seedTopRange();
    if (timed) {
        // A timed record has its second number plotted by nthRecordRx3is but shows no second
        // graph, so the bottom unit is left blank.
        f_display2ndGraph = 0;
        f_displayingMvVMa = 0;
        setBottomUnit(kSixBlanks);
    } else {
        firstBottomLineRx3is(r);
        // The top unit is set once more because Max and Min records hold it at another offset than
        // the one read above.
        setTopUnit(r.word(holdsMaxOrMin(r) ? imprx3is::maxMinTopUnit : imprx3is::topUnit));
        seedBottomRange();
    }
    unitsDecoded(mode);
}

std::string bottomUnitRx3pro(const RecordBytes& r, std::optional<double>& value)
{
    // value is passed by reference since the choice of unit can rescale it; the caller must take
    // the number only after this call.
    const char code = bottomCode();
    if (f_displayingMvVMa != 0 && f_VIPtoV != 0) {
        return std::string("P->") + (code == '8' ? "mA " : "V  ");
    }
    if (f_displayingMvVMa != 0) {
        // With code '8' or with either flag set, the unit in the record is kept. Otherwise the
        // line is always shown in volts, so 250 mV becomes 0.25 under the unit "V  ".
        if (code == '8' || f_VIActualorConverted != 0 || f_VIMeasureorSource != 0) {
            return r.word(imprx3pro::electricalUnit);
        }
        if (value && beginsWithMillivolts(r.word(imprx3pro::electricalUnit))) {
            *value /= kMillivoltsPerVolt;
        }
        return "V  ";
    }
    bool local = false;
    if (code == ';') {
        return degreesText();
    }
    if (code == '4') {
        return percentText();
    }
    if (code == '>' || code == '?') {
        // Only the local mark is wanted from this call; the unit code has already said that this
        // is an altitude, with '>' choosing the first of the two units.
        holdsAltitudeWord(r, imprx3pro::bottomUnit, local);
        return altitudeText(local, code == '>');
    }
    return r.wordIn(imprx3pro::bottomUnit, imprx3pro::unitLength);
}

void firstRecordRx3pro(const RecordBytes& r, int mode, bool timed)
{
    takeStart(r);
    // A timed file is a leak test, with its bottom value at an offset of its own. The branch
    // returns early because none of the ordinary unit rules apply to it.
    if (timed) {
        takeNumber(f_y, r.number(imprx3pro::leakBottomValue));
        seedBottomRange();
        bool local = false;
        // An altitude leak test keeps its top value and unit elsewhere in the record, and the
        // letter 'f' at feetMark marks feet.
        f_alt_leak_test = holdsAltitudeWord(r, imprx3pro::altitudeWord, local) ? 1 : 0;
        if (f_alt_leak_test != 0) {
            setTopUnit(altitudeText(local, r.at(imprx3pro::feetMark) == 'f'));
            takeNumber(f_x, r.number(imprx3pro::altitudeValue));
        } else {
            takeNumber(f_x, r.number(imprx3pro::topValue));
            setTopUnit(r.wordIn(imprx3pro::leakTopUnit, imprx3pro::unitLength));
        }
        seedTopRange();
        setBottomUnit("");
        f_display2ndGraph = 0;
        unitsDecoded(mode);
        return;
    }
    takeNumber(f_x, r.number(imprx3pro::topValue));
    seedTopRange();
    setTopUnit(strippedTopUnit(r.wordIn(imprx3pro::topUnit, imprx3pro::unitLength)));
    // When the second graph is off, the bottom unit, value and range are left untouched.
    if (f_display2ndGraph != 0) {
        std::optional<double> value = r.number(imprx3pro::bottomValue);
        // This must run before takeNumber, because it may turn the value from millivolts into
        // volts.
        setBottomUnit(bottomUnitRx3pro(r, value));
        takeNumber(f_y, value);
        seedBottomRange();
    }
    unitsDecoded(mode);
}

// ---- every record that counts ----

void nthRecordRx3is(const RecordBytes& r, bool timed, int)
{
    takeNumber(f_x, r.number(imprx3is::topValue));
    if (timed) {
        takeNumber(f_y, r.number(imprx3is::leakValue));
        // Timed records have no range flag to show, so a blank clears the one of an earlier
        // record.
        setRangeFlag(' ');
        return;
    }
    const char code = bottomCode();
    // The offset follows from the unit code that firstBottomLineRx3is set, so that step must have
    // run for the file before this one.
    const int at = code == 'b' || code == '5' ? imprx3is::temperatureValue
                   : code == '4'              ? imprx3is::percentValue
                   : isElectricalCode(code)   ? imprx3is::electricalValue
                                              : imprx3is::bottomValue;
    takeNumber(f_y, r.number(at));
    setRangeFlag(r.at(imprx3is::rangeFlag));
}

// The electrical value of a record whose pressure-to-voltage flag is clear.
std::optional<double> electricalValueRx3pro(const RecordBytes& r)
{
    // Only when the converted flag is 1 and the other two are 0 does a record hold a value to be
    // taken as it is. Every other combination, and every second-half import, reads the source
    // value instead.
    const bool actualOnly = f_VIActualorConverted == 1 && f_VIMeasureorSource == 0 && f_VIRootStatus == 0;
    if (actualOnly && g_importFileType != implayout::secondHalfImport) {
        setBottomUnit(r.word(imprx3pro::electricalUnit));
        return r.number(imprx3pro::actualValue);
    }
    std::optional<double> value = r.number(imprx3pro::sourceValue);
    if (bottomCode() == '8' || f_VIActualorConverted != 0 || f_VIMeasureorSource != 0) {
        setBottomUnit(r.word(imprx3pro::electricalUnit));
    } else {
        // The same rule as in bottomUnitRx3pro, applied again per record, so that records in mV
        // and records in V of one file end up on one scale.
        setBottomUnit("V  ");
        if (value && beginsWithMillivolts(r.word(imprx3pro::electricalUnit))) {
            *value /= kMillivoltsPerVolt;
        }
    }
    return value;
}

void nthRecordRx3pro(const RecordBytes& r, bool timed, int index)
{
    bool local = false;
    if (timed) {
        // The altitude word is looked for in each record, not taken from f_alt_leak_test, so every
        // record is read by its own contents.
        const bool altitude = holdsAltitudeWord(r, imprx3pro::altitudeWord, local);
        takeNumber(f_x, r.number(altitude ? imprx3pro::altitudeValue : imprx3pro::topValue));
        takeNumber(f_y, r.number(imprx3pro::leakBottomValue));
        setRangeFlag(' ');
        return;
    }
    takeNumber(f_x, r.number(imprx3pro::topValue));
    // There are three sources for the bottom line: a plain value without a symbol, an electrical
    // value with the record's symbol, and a converted value whose symbol stands at another offset.
    if (f_displayingMvVMa == 0) {
        takeNumber(f_y, r.number(imprx3pro::bottomValue));
        storeSymbol(index, 0);
    } else if (f_VIPtoV == 0) {
        takeNumber(f_y, electricalValueRx3pro(r));
        storeSymbol(index, r.at(imprx3pro::symbol));
    } else {
        takeNumber(f_y, r.number(imprx3pro::bottomValue));
        storeSymbol(index, r.at(imprx3pro::convertedSymbol));
    }
    // The ranges are seeded again here because this step may have taken f_y from another field
    // than firstRecordRx3pro did.
    if (index == 0) {
        seedTopRange();
        seedBottomRange();
    }
    setRangeFlag(r.at(imprx3pro::rangeFlag));
}

// ---- the layouts ----

// How the records of one family's imports are read.
struct ImportLayout {
    bool (*timed)(const RecordBytes& r);  // the file's records were taken at an interval
    void (*first)(const RecordBytes& r, int mode, bool timed);  // the first record that counts
    void (*nth)(const RecordBytes& r, bool timed, int index);   // every record that counts
    void (*end)(const RecordBytes& r);                          // the last record
    bool intervals;  // the records' times tell whether they were taken at a regular interval
};

// With intervals false, collectInterval never reads these records at the RX3PRO offsets, and
// labelTimeAxis gives them the event word.
constexpr ImportLayout kRx3isImport{isTimedRx3isRecord, firstRecordRx3is, nthRecordRx3is, takeEndRx3is, false};
constexpr ImportLayout kRx3proImport{isTimedRx3proRecord, firstRecordRx3pro, nthRecordRx3pro, takeEndRx3pro, true};

// ---- intervals of a whole import ----

bool collectsIntervals(const ImportLayout& layout, int count) { return layout.intervals && count >= 3; }

void collectInterval(const ImportLayout& layout, const RecordBytes& r, int index, int count)
{
    // Cleared even for files whose intervals are not collected, so that none are left over from
    // the file decoded before.
    if (index == 0) {
        intervaldif.clear();
    }
    if (!collectsIntervals(layout, count)) {
        return;
    }
    const double time = secondsOfDay(r);
    if (index == 0) {
        reply::copyText(f_timestarted, r.wordIn(imprx3pro::time, imprx3pro::stampLength));
        // A placeholder until record 1 supplies the first real interval.
        intervalref = 1.0;
        timestartedinseconds = time;
        previouse = time;
        return;
    }
    // Record 5 adds its interval only when 4 are stored. Decoding it a second time therefore adds
    // nothing, and a skipped record leaves the list short, which takenAtRegularInterval then
    // notices.
    if (intervaldif.size() == static_cast<std::size_t>(index - 1)) {
        intervaldif.push_back(time - previouse);
    }
    previouse = time;
    if (index == 1) {
        intervalref = time - timestartedinseconds;
    }
}

// Regular: every interval of the file within one second of the first.
bool takenAtRegularInterval(const ImportLayout& layout, int count)
{
    // Besides files that collect nothing, this turns down an incomplete list: 10 records must have
    // left exactly 9 intervals.
    if (!collectsIntervals(layout, count) || intervaldif.size() != static_cast<std::size_t>(count - 1)) {
        return false;
    }
    for (const double interval : intervaldif) {
        // With a first interval of 10 seconds, 9 to 11 pass and a single 12 makes the whole file
        // irregular.
        if (interval < intervalref - 1.0 || interval > intervalref + 1.0) {
            return false;
        }
    }
    return true;
}

void labelTimeAxis(const ImportLayout& layout, const RecordBytes& r, bool timed, int count)
{
    if (!timed || !takenAtRegularInterval(layout, count)) {
        f_timeAxis = msgs[kEventWord];
        return;
    }
    double sum = 0.0;
    for (const double interval : intervaldif) {
        sum += interval;
    }
    // count is at least 3 here, since takenAtRegularInterval has returned true, so the division is
    // never by zero.
    const double average = sum / (count - 1);
    // The seconds word depends on the average, but the choice between hours and minutes on the
    // first interval: 30 seconds picks seconds, 120 minutes and 600 hours.
    const int word = average / kSecondsPerMinute < 1.0     ? kSecondsWord
                     : intervalref / kHourLabelFrom >= 1.0 ? kHoursWord
                                                           : kMinutesWord;
    f_timeAxis = textfmt::join(" time ( x ", textfmt::real(average), " ) ", msgs[word]);
    reply::copyText(f_recordtime, r.wordIn(imprx3pro::time, imprx3pro::stampLength));
}

void secondHalfDetails(const ImportLayout& layout, const RecordBytes& r, int index, int mode, bool timed)
{
    // With 40 records, 0 to 19 are skipped, record 20 plays the part of the first one and 39 is
    // the last.
    const int half = numberOfRecords / 2;
    if (index < half) {
        return;
    }
    if (index == half) {
        layout.first(r, mode, timed);
        // No intervals are collected for a second half, so its axis always counts events.
        f_timeAxis = msgs[kEventWord];
    }
    if (index == numberOfRecords - 1) {
        layout.end(r);
    }
    // Comes after the first step, which sets the units and codes that this one relies on; the
    // starting record goes through both.
    layout.nth(r, timed, index);
}

void extractImportDetails(const ImportLayout& layout, int index, int mode)
{
    const RecordBytes r = currentRecord();
    // Asked for every record and before the other steps, because the RX3 IS test also sets the
    // unit code they read.
    const bool timed = layout.timed(r);
    if (g_importFileType == implayout::secondHalfImport) {
        secondHalfDetails(layout, r, index, mode, timed);
        return;
    }
    // Must come before labelTimeAxis, or the interval that ends at the last record would be
    // missing and the file would not count as regular.
    collectInterval(layout, r, index, numberOfRecords);
    if (index == 0) {
        layout.first(r, mode, timed);
    }
    // In a file of one record index 0 is also the last, so the first, end and nth steps all run on
    // it.
    if (index == numberOfRecords - 1) {
        layout.end(r);
        labelTimeAxis(layout, r, timed, numberOfRecords);
    }
    layout.nth(r, timed, index);
}

}  // namespace

void decodeRx3isImport(int index, int mode) { extractImportDetails(kRx3isImport, index, mode); }

void decodeRx3proImport(int index, int mode) { extractImportDetails(kRx3proImport, index, mode); }
