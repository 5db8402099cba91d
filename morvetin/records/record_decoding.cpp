/*
 * Turns the raw bytes of the record in `readBuffer` into the current-record values the viewer
 * shows. A `RecordDecoder` picks one step from the file's kind and family when it is built, and
 * `decode` runs that step on each record. Unit texts are mostly settled at record 0, which also
 * leaves the bottom line's code and `f_display2ndGraph` in shared variables. The value functions
 * of later records read these back, so record 0 must be decoded first. For a .log file the start
 * and end stamps are taken beside the step, and `recdetails` fetches only the time and range flag,
 * without the decoder.
 */
#include "morvetin/records/record_decoding.h"

#include <optional>
#include <string>

#include "morvetin/link/reply_fields.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/records/decoding_steps.h"
#include "morvetin/records/log_file.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/record_layout.h"
#include "morvetin/shell/krt581_panel.h"

namespace {

// Bit tests of the V/I digit of a record ('0' + 1 actual-or-converted,
// 2 measure-or-source, 4 root).
bool actualOnly(int d) { return (d & 1) == 1 && (d & 2) == 0 && (d & 4) == 0; }

// ---- unit texts of the VLM, ALMO and KRT581 from the header's digits ----

void readingFamilyUnits(int mode)
{
    // Both selections come from the file's header, which must have been read before. The bottom
    // one is checked before it indexes `bottomUnitText`, so a selection outside the table gives an
    // empty text.
    setTopUnit(family::driver(f_instrumentID).record.topUnitText(f_topUnit));
    setBottomUnit(isBottomSelection(f_bottomUnit) ? bottomUnitText[f_bottomUnit] : "");
    unitsDecoded(mode);
}

// Values and range flag of a reading image (VLM, ALMO, KRT581 records).
void takeReadingValues(const RecordBytes& r)
{
    takeNumber(f_x, r.number(readingrecord::topValue));
    takeNumber(f_y, r.number(readingrecord::bottomValue));
    setRangeFlag(r.at(readingrecord::rangeFlag));
}

// The RX3 IS bottom unit by its code: an electrical unit (in volts for
// millivolts), temperature, percent, or the record's own word.
std::string rx3isBottomUnit(const RecordBytes& r, char code, int electricalUnitAt, int unitAt)
{
    // The electrical unit has its own offset because a .log record keeps it apart from the other
    // units; a .mon record passes the same offset twice. Only the text changes here, and the value
    // functions scale the number to match.
    if (isElectricalCode(code)) {
        return voltsInPlaceOfMillivolts(r.word(electricalUnitAt));
    }
    if (code == 'b') {
        return degreesText();
    }
    return code == '4' ? percentText() : r.word(unitAt);
}

// ---- .mon records ----

void monUnitsRx3is(const RecordBytes& r, int mode)
{
    setTopUnit(r.secondWord(monrx3is::topLine));
    // Kept beyond this call because units are decoded at record 0 only, while `monValuesRx3is`
    // needs the code for every record.
    monBottomUnit = static_cast<std::int8_t>(r.at(monrx3is::bottomCode));
    const char code = static_cast<char>(monBottomUnit);
    // These codes have no bottom line: the second graph is switched off and the bottom unit text
    // is left alone.
    if (code == '9' || code == 'c' || code == 'a') {
        f_display2ndGraph = 0;
    } else {
        f_display2ndGraph = 1;
        setBottomUnit(rx3isBottomUnit(r, code, monrx3is::bottomUnit, monrx3is::bottomUnit));
    }
    unitsDecoded(mode);
}

std::string monElectricalUnitRx3pro(const RecordBytes& r, char code)
{
    // A value converted from pressure gets its unit from the code, not from the record's word: '8'
    // gives "P->mA ", any other electrical code "P->V  ". The blanks keep both texts equally long,
    // and the "P->" in front keeps the millivolt replacement from touching them.
    if (r.at(monrx3pro::convertedMark) == 'P') {
        return std::string("P->") + (code == '8' ? "mA " : "V  ");
    }
    return r.word(monrx3pro::electricalUnit);
}

void monUnitsRx3pro(const RecordBytes& r, int mode)
{
    setTopUnit(r.wordIn(monrx3pro::topUnit, monrx3pro::topUnitLength));
    monBottomUnit = static_cast<std::int8_t>(r.at(monrx3pro::bottomCode));
    const char code = static_cast<char>(monBottomUnit);
    // The codes without a bottom line differ from the RX3 IS's, so the two lists can't be shared.
    if (code == '9' || code == '<' || code == ':') {
        f_display2ndGraph = 0;
    } else {
        f_display2ndGraph = 1;
        bool local = false;
        if (isElectricalCode(code)) {
            setBottomUnit(voltsInPlaceOfMillivolts(monElectricalUnitRx3pro(r, code)));
        } else if (code == ';') {
            setBottomUnit(degreesText());
        } else if (code == '4') {
            setBottomUnit(percentText());
        } else if (code == '@') {
            setBottomUnit("QFF");
            takeNumber(f_y, r.number(monrx3pro::qffValue));
        } else if (code == '>' || code == '?') {
            // The result is not needed, since the code already says that this is an altitude; the
            // call is made for `local`, which stays false unless the word sets it. Code '>' means
            // feet and '?' metres, so a local altitude with '?' reads "Local(m )".
            holdsAltitudeWord(r, monrx3pro::bottomUnit, local);
            setBottomUnit(altitudeText(local, code == '>'));
        } else {
            setBottomUnit(r.word(monrx3pro::bottomUnit));
        }
    }
    unitsDecoded(mode);
}

void monValuesRx3is(const RecordBytes& r)
{
    setRangeFlag(r.at(monrx3is::rangeFlag));
    takeNumber(f_x, r.number(monrx3is::topValue));
    const char code = static_cast<char>(monBottomUnit);
    if (isElectricalCode(code)) {
        // The unit text keeps the volts the units were shown in; the
        // record's own word only says whether its value is in millivolts.
        std::optional<double> value = r.number(monrx3is::bottomValue);
        if (value && beginsWithMillivolts(r.word(monrx3is::bottomUnit))) {
            *value /= kMillivoltsPerVolt;
        }
        takeNumber(f_y, value);
    } else {
        // A percentage stands at an offset of its own; the other non-electrical kinds share the
        // bottom value's.
        takeNumber(f_y, r.number(code == '4' ? monrx3is::percentValue : monrx3is::bottomValue));
    }
}

void monValuesRx3pro(const RecordBytes& r, int index)
{
    setRangeFlag(r.at(monrx3pro::rangeFlag));
    takeNumber(f_x, r.number(monrx3pro::topValue));
    // Everything but mV, V and mA lines is one plain number, and no symbol is stored for the
    // record.
    if (!isElectricalCode(static_cast<char>(monBottomUnit))) {
        takeNumber(f_y, r.number(monrx3pro::bottomValue));
        return;
    }
    std::optional<double> value;
    char symbol = 0;
    // A converted record keeps its symbol at another offset than a measured one, so value and
    // symbol have to be chosen together.
    if (r.at(monrx3pro::convertedMark) == 'P') {
        value = r.number(monrx3pro::electricalValue);
        symbol = r.at(monrx3pro::convertedSymbol);
    } else {
        // The digit is read as bits: '1' has only the actual bit of the three tested and takes the
        // actual value, while '3' (measure-or-source) and '5' (root) take the electrical value.
        // The actual value's field is searched for its first number, as other characters may stand
        // before it.
        value = actualOnly(r.at(monrx3pro::viDigit) - '0')
                    ? r.firstNumberIn(monrx3pro::actualValueField, monrx3pro::actualValueFieldLength)
                    : r.number(monrx3pro::electricalValue);
        symbol = r.at(monrx3pro::symbol);
    }
    // The unit word is looked at in every record, because the unit text set at record 0 already
    // says volts and can no longer tell whether this number is in millivolts.
    if (value && beginsWithMillivolts(r.word(monrx3pro::electricalUnit))) {
        *value /= kMillivoltsPerVolt;
    }
    takeNumber(f_y, value);
    storeSymbol(index, symbol);
}


// ---- .log records ----

void logUnitsRx3is(const RecordBytes& r, int mode)
{
    setTopUnit(r.word(logrx3is::topUnit));
    // A time base in the first record overrules the bottom code from the header: the recording is
    // treated as having no bottom line, and 'a' replaces the code for whatever reads it later. The
    // local `code` was read before that change.
    const bool timeBase = holdsTimeBase(r, logrx3is::timeBase);
    const char code = bottomCode();
    if (code == '9' || code == 'c' || timeBase) {
        f_display2ndGraph = 0;
        if (timeBase) {
            f_bottomUnit = 'a';
        }
    } else {
        f_display2ndGraph = 1;
        setBottomUnit(rx3isBottomUnit(r, code, logrx3is::electricalUnit, logrx3is::bottomUnit));
    }
    unitsDecoded(mode);
}

void logValuesRx3is(const RecordBytes& r)
{
    takeNumber(f_x, r.number(logrx3is::topValue));
    const char code = bottomCode();
    // Without a bottom line the bottom value repeats the top one, so `f_y` never keeps a number
    // from an earlier record.
    if (f_display2ndGraph == 0) {
        f_y = f_x;
    } else if (isElectricalCode(code)) {
        std::optional<double> value = r.number(logrx3is::bottomValue);
        // Here the code '6' alone marks millivolts; the .mon decoder asks the record's unit word
        // instead.
        if (value && code == '6') {
            *value /= kMillivoltsPerVolt;
        }
        takeNumber(f_y, value);
    } else {
        // Temperature, percent and tare each have their own place in the record; any other code
        // falls back to the common bottom value.
        const int at = code == 'b'   ? logrx3is::temperatureValue
                       : code == '4' ? logrx3is::percentValue
                       : code == '5' ? logrx3is::tareValue
                                     : logrx3is::bottomValue;
        takeNumber(f_y, r.number(at));
    }
    reply::copyText(f_recordtime, r.wordIn(logrx3is::time, logrx3is::timeLength));
    setRangeFlag(r.at(logrx3is::rangeFlag));
}

// Codes '9', ':' and '<' have no bottom value; a leak test (':') may
// measure an altitude on its top line.
void logNoBottomLineRx3pro(const RecordBytes& r, char code)
{
    f_display2ndGraph = 0;
    bool local = false;
    if (code == ':') {
        // Cleared for every leak test record and set again only when an altitude word is found, so
        // one altitude record does not mark the next one.
        f_alt_leak_test = 0;
        if (holdsAltitudeWord(r, logrx3pro::altitudeWord, local)) {
            f_alt_leak_test = 1;
            // Replaces the pressure and top unit that `logValuesRx3pro` took just before, so this
            // must run after them. Any unit mark other than 'm' counts as feet.
            takeNumber(f_x, r.number(logrx3pro::altitudeValue));
            setTopUnit(altitudeText(local, r.at(logrx3pro::altitudeUnitMark) != 'm'));
        }
    }
    setBottomUnit("");
}

void logElectricalRx3pro(const RecordBytes& r, int index, char code)
{
    const int d = r.at(logrx3pro::viDigit) - '0';
    // At most three characters of the unit follow "P->", so a longer word in the record is cut.
    if (r.at(logrx3pro::convertedMark) == 'P') {
        takeNumber(f_y, r.number(logrx3pro::electricalValue));
        setBottomUnit("P->" + r.word(logrx3pro::convertedUnit).substr(0, 3));
    } else {
        std::optional<double> value = r.number(actualOnly(d) ? logrx3pro::bottomValue : logrx3pro::electricalValue);
        std::string unit = r.word(logrx3pro::electricalUnit);
        // With neither the actual nor the measure bit set, and the code not '8', the unit is shown
        // in volts: "mV" becomes "V  ". The test for millivolts reads the record's word again, as
        // `unit` has been overwritten by then. In the other cases number and unit stay as
        // recorded.
        if (code != '8' && (d & 1) == 0 && (d & 2) == 0) {
            unit.resize(std::max<std::size_t>(unit.size(), 3), ' ');
            unit.replace(0, 3, "V  ");
            if (value && beginsWithMillivolts(r.word(logrx3pro::electricalUnit))) {
                *value /= kMillivoltsPerVolt;
            }
        }
        takeNumber(f_y, value);
        setBottomUnit(unit);
    }
    storeSymbol(index, r.at(logrx3pro::symbol));
}

void logBottomLineRx3pro(const RecordBytes& r, int index, char code)
{
    f_display2ndGraph = 1;
    bool local = false;
    if (isElectricalCode(code)) {
        logElectricalRx3pro(r, index, code);
    } else if (code == ';') {
        setBottomUnit(degreesText());
        takeNumber(f_y, r.number(logrx3pro::bottomValue));
    } else if (code == '4') {
        setBottomUnit(percentText());
        takeNumber(f_y, r.number(logrx3pro::bottomValue));
    } else if (code == '@') {
        setBottomUnit("QFF");
        takeNumber(f_y, r.number(logrx3pro::qffValue));
    } else if (code == '>' || code == '?') {
        // Altitude lines take their value from a separate offset; `local` is filled in as in the
        // .mon units.
        holdsAltitudeWord(r, logrx3pro::bottomLine, local);
        setBottomUnit(altitudeText(local, code == '>'));
        takeNumber(f_y, r.number(logrx3pro::altitudeBottomValue));
    } else {
        setBottomUnit(r.wordIn(logrx3pro::bottomLine, logrx3pro::bottomLineLength));
        takeNumber(f_y, r.number(logrx3pro::bottomValue));
    }
}

void logValuesRx3pro(const RecordBytes& r, int index, int mode)
{
    setRangeFlag(r.at(logrx3pro::rangeFlag));
    setTopUnit(r.word(logrx3pro::topUnit));
    takeNumber(f_x, r.number(logrx3pro::topValue));
    // The bottom code is taken from each record, not from the header, so the bottom line may
    // change within a recording. That is why units are set again for every record here, unlike in
    // the .mon decoders.
    f_bottomUnit = static_cast<std::int8_t>(r.at(logrx3pro::bottomCode));
    const char code = bottomCode();
    if (code == '9' || code == ':' || code == '<') {
        logNoBottomLineRx3pro(r, code);
    } else {
        logBottomLineRx3pro(r, index, code);
    }
    unitsDecoded(mode);
    // Ranges are seeded here, after the first record's values and units are in place, because
    // `RecordDecoder::decode` does it for .mon files only.
    if (index == 0) {
        seedTopRange();
        seedBottomRange();
    }
    reply::copyText(f_recordtime, r.wordIn(logrx3pro::time, logrx3pro::stampLength));
}

// The start (at record 0) and end (at the last) of a .log recording.
void takeLogStamps(const family::StoredRecord& stamp, int index)
{
    // Records in between carry no stamp of interest. With a single record index 0 is also the
    // last, so both blocks below run and start and end are equal.
    if (index != 0 && index != numberOfRecords - 1) {
        return;
    }
    const RecordBytes r = currentRecord();
    if (index == 0) {
        reply::copyText(f_timestarted, r.wordIn(stamp.time, stamp.timeWidth));
        reply::copyText(f_datestarted, r.wordIn(stamp.date, stamp.dateWidth));
    }
    if (index == numberOfRecords - 1) {
        reply::copyText(f_timefinished, r.wordIn(stamp.time, stamp.timeWidth));
        reply::copyText(f_datefinished, r.wordIn(stamp.date, stamp.dateWidth));
    }
}

// ---- record details under a cursor ----

// Where the opened file's records hold their time and range flag; none for
// a kind of file the viewer does not open.
const family::StoredRecord* storedRecord()
{
    const family::Records& records = family::of(f_instrumentID).records;
    switch (g_fileType) {
        case kLogFile:
            return &records.logFile;
        case kMonFile:
            return &records.monFile;
        case kImpFile:
            return &records.importFile;
        default:
            return nullptr;
    }
}

}  // namespace

std::string_view pressureUnitText(int code) { return isPressureUnit(code) ? unittext[code] : ""; }

std::string_view krt581UnitText(int code)
{
    // The codes are not positions in the table: `krt_unitindex` and `krt_unittext` are parallel,
    // and the entry holding the code gives the text at the same place.
    for (int i = 0; i < kKrtUnitCount; ++i) {
        if (krt_unitindex[i] == code) {
            return krt_unittext[i];
        }
    }
    return "";
}

void decodeRx3isMon(int index, int mode)
{
    const RecordBytes r = currentRecord();
    if (index == 0) {
        // Units go first, since the values below depend on the `monBottomUnit` this call sets.
        monUnitsRx3is(r, mode);
    }
    monValuesRx3is(r);
}

void decodeReadingMon(int index, int mode)
{
    if (index == 0) {
        // These units come from the header's selections, so the record itself is needed for the
        // values only.
        readingFamilyUnits(mode);
    }
    takeReadingValues(currentRecord());
}

void decodeRx3proMon(int index, int mode)
{
    const RecordBytes r = currentRecord();
    if (index == 0) {
        monUnitsRx3pro(r, mode);
    }
    monValuesRx3pro(r, index);
}

void decodeMonWithoutUnits(int index, int) { monValuesRx3pro(currentRecord(), index); }

void decodeReadingLog(int index, int mode)
{
    if (index == 0) {
        readingFamilyUnits(mode);
    }
    const RecordBytes r = currentRecord();
    takeReadingValues(r);
    reply::copyText(f_recordtime, r.wordIn(readingrecord::time, readingrecord::timeLength));
}

void decodeRx3isLog(int index, int mode)
{
    const RecordBytes r = currentRecord();
    if (index == 0) {
        logUnitsRx3is(r, mode);
    }
    logValuesRx3is(r);
}

void decodeRx3proLog(int index, int mode)
{
    if (index == 0) {
        unitsDecoded(mode);
    }
    logValuesRx3pro(currentRecord(), index, mode);
}

// Reads `f_instrumentID` once, so the file must be opened before the decoder is built, and a
// decoder must not be kept for another file. `part_` is declared before `step_` and so is
// initialised first, as `stepOf` needs it.
RecordDecoder::RecordDecoder(int kind)
    : part_(kind == kImpFile ? Part::import : kind == kMonFile ? Part::mon : Part::log),
      step_(stepOf(part_, family::driver(f_instrumentID).record)),
      logStamp_(family::of(f_instrumentID).records.logFile)
{
}

const RecordDecoder::Step& RecordDecoder::stepOf(Part part, const family::RecordSteps& steps)
{
    switch (part) {
        case Part::import:
            return steps.decodeImport;
        case Part::mon:
            return steps.decodeMon;
        case Part::log:
            break;
    }
    return steps.decodeLog;
}

void RecordDecoder::decode(int index, int mode) const
{
    if (part_ == Part::log) {
        takeLogStamps(logStamp_, index);
    }
    step_(index, mode);
    // Follows the step because record 0 has to be decoded before ranges can be seeded from it.
    if (part_ == Part::mon && index == 0) {
        seedTopRange();
        seedBottomRange();
    }
}

void recdetails()
{
    const family::StoredRecord* stored = storedRecord();
    // With an unknown kind of file, or a family whose records have no range flag, the previous
    // time and flag stay unchanged.
    if (stored == nullptr || stored->rangeFlag == family::kNoOffset) {
        return;
    }
    const RecordBytes r = currentRecord();
    // A layout without a time clears the text, so no earlier record's time is shown beside this
    // flag.
    reply::copyText(f_recordtime, stored->time == family::kNoOffset ? "" : r.wordIn(stored->time, stored->timeWidth));
    setRangeFlag(r.at(stored->rangeFlag));
}
