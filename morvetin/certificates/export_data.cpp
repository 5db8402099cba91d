/*
 * Reads an opened .log, .imp or .mon file into the shared tables the exporters use. getExcelData
 * takes serials, and for monitor files the start and end, from the header, then loads the records
 * one by one into readBuffer, where the field helpers pick them apart by fixed position. The first
 * record also sets headings and mode flags such as f_bottomUnit, msAltitude and f_alt_leak_test.
 * The record readers choose their columns by these flags, so headings have to come first, and each
 * heading function belongs with the record function for the same kind of file.
 */
#include "morvetin/certificates/export_data.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "morvetin/link/display_text.h"
#include "morvetin/model/export_state.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/record_fields.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/record_layout.h"
#include "morvetin/shell/units.h"
#include "platform/files.h"
#include "platform/format.h"

namespace {

// Stands for a missing altitude; the Excel export recognises exactly this value and shows a dash.
constexpr double kNoAltitude = 1000000.0;
constexpr int kHeaderBytes = 513;
constexpr const char* kNoSecondHeading = "     ";
constexpr const char* kBlankTime = "        ";
constexpr char kImportOfSecondHalf = 'C';

const family::Row& fileRow() { return family::of(f_instrumentID); }
const family::Export& layout() { return fileRow().exportLayout; }
// The file holds the instrument's own records, not the PC's reading images.
bool holdsOwnRecords() { return fileRow().readout == family::Readout::display; }

// Views readBuffer without loading it, so every field helper speaks of the record that
// readExportRecord fetched last.
RecordBytes record() { return RecordBytes(std::string_view(readBuffer, kExportRecordBytes)); }

// ---- fields of the record in `readBuffer` ----

// A number field whose text holds none keeps the value read before.
double numberAt(int at, double before) { return record().number(at).value_or(before); }
std::string wordAt(int at) { return record().word(at); }
std::string sixAt(int at)
{
    return textfmt::scanWord(std::string_view(readBuffer + at, kExportRecordBytes - at), 6).value_or("");
}
std::string bytesAt(int from, int length) { return record().raw(from, length); }
// Three two-byte pairs joined: hhmmss from hh:mm:ss, DDMMYY from DD/MM/YYYY.
std::string pairsAt(int first, int second, int third)
{
    return bytesAt(first, 2) + bytesAt(second, 2) + bytesAt(third, 2);
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    // tolower is defined only for unsigned char values and EOF, hence the casts for characters
    // above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
// Gives 0.0 when the four characters match the start of the localised word for open, in any case,
// and 1.0 for any other text. secondValueCell turns the number back into a word.
double switchAt(int at)
{
    const std::string open = std::string(msgs[kSwitchOpenText]).substr(0, 4);
    return sameIgnoringCase(bytesAt(at, 4), open) ? 0.0 : 1.0;
}
double altitudeAt(int at) { return record().number(at).value_or(kNoAltitude); }

bool isElectrical(char code) { return code == '6' || code == '7' || code == '8'; }
// An electrical reading measured and converted, without square root.
bool isConvertedMeasurement()
{
    return f_displayingMvVMa == 1 && f_VIMeasureorSource == 0 && f_VIActualorConverted != 0 && f_VIRootStatus == 0;
}
char bottomCode() { return static_cast<char>(f_bottomUnit); }

// "Local" or "Sea" at `at`: the altitude kind, none otherwise.
std::optional<bool> altitudeKindAt(int at)
{
    // Three results: true for Local, false for Sea, and no value when the field holds no altitude,
    // so callers test for presence before they use the kind.
    if (bytesAt(at, 5) == "Local") {
        return true;
    }
    if (bytesAt(at, 3) == "Sea") {
        return false;
    }
    return std::nullopt;
}

// ---- headings of the second value ----

struct SecondHeadingPlaces {
    char none;                 // code of a file without second value
    char temperature;          // code of a temperature second value
    int electricalField;       // heading of an electrical second value
    int otherField;            // heading of any other second value
    // 6 for imports and monitor files, 9 for logs.
    std::size_t leakCopy;      // characters of the value heading a leak copies
    // Set for imports only. Logs and monitor files take the other heading only while
    // f_alt_leak_test is 0.
    bool otherAfterValueAltitude;  // the other heading also when the value is an altitude
};

// Without f_VIPtoV the unit is read from the record. Otherwise it is built to the same width of
// six characters: code '8' gives "P->mA ", the other codes "P->V  ".
std::string electricalHeading(int field)
{
    if (f_VIPtoV == 0) {
        return sixAt(field);
    }
    return std::string("P->") + (bottomCode() == '8' ? "mA " : "V  ");
}

// Picks the second heading by the bottom code and decides whether a second value is shown. The
// code for no second value wins over everything, even an altitude found before. When msAltitude is
// 1 and no earlier case applies, nothing is assigned, so the altitude heading the caller has set
// stays.
void secondHeading(const SecondHeadingPlaces& places)
{
    const char code = bottomCode();
    if (code == places.none) {
        display2ndUnit = 0;
        unit2Excel = kNoSecondHeading;
        return;
    }
    display2ndUnit = 1;
    if (code == '4') {
        unit2Excel = msgs[kPercentText];
    } else if (code == places.temperature) {
        unit2Excel = msgs[kDegreesText];
    } else if (code == ':') {
        // A leak is shown in the unit of the value, so that unit is copied before the value
        // heading is replaced by the word for leak.
        unit2Excel = unit1Excel.substr(0, places.leakCopy);
        unit1Excel = msgs[kLeakWord];
    } else if (isElectrical(code)) {
        unit2Excel = electricalHeading(places.electricalField);
    } else if (msAltitude == 0 && (places.otherAfterValueAltitude || f_alt_leak_test == 0)) {
        unit2Excel = sixAt(places.otherField);
    }
}

// The display codes of the RX3 family removed from the value heading.
void cleanValueHeading()
{
    char text[16] = {};
    // Copies at most 15 characters into the zeroed array, so the text handed to extractSDis ends
    // with a zero byte.
    std::memcpy(text, unit1Excel.data(), std::min(unit1Excel.size(), sizeof text - 1));
    extractSDis(0, 6, text);
    unit1Excel = text;
}

// ---- what each kind of file gives ----

struct RecordData {
    // These defaults count only until a field is read: getExcelData uses one object for all
    // records, and a number field without a number keeps the value of the record before.
    double value = 0.0;
    double second = 0.0;
    char range = ' ';
    std::string time;
    std::string date;
};

// Headings of VLM, ALMO and KRT581 files.
void readingHeadings()
{
    unit1Excel = family::driver(f_instrumentID).record.topUnitText(f_topUnit);
    // The test guards the index into bottomUnitText; a code outside the selection gives an empty
    // heading.
    unit2Excel = isBottomSelection(f_bottomUnit) ? bottomUnitText[f_bottomUnit] : "";
    display2ndUnit = 1;
}

void readingRecord(RecordData& data, bool logFile)
{
    data.value = numberAt(0, data.value);
    data.second = numberAt(23, data.second);
    data.range = record().at(35);
    data.time = logFile ? pairsAt(39, 42, 45) : kBlankTime;
    // The date starts at 48 as DD/MM/YYYY, so the year is at 54 and its last two digits at 56.
    data.date = logFile ? pairsAt(48, 51, 56) : "";
}

// Finds the kind of second value from words in the record and notes it in f_bottomUnit: 'a' time
// base, '5' tare, '9' switch, 'b' temperature, '4' percent, 'c' none. wordedImportRecord picks its
// columns by that code. The tests run in order, the time base at 45 first, since the later ones
// look at positions 33 and 34, where a time-base record holds its number.
void wordedImportHeadings()
{
    f_displayingMvVMa = 0;
    const std::string timeBase = bytesAt(45, 3);
    const std::string electrical = bytesAt(34, 2);
    unit1Excel = wordAt(25);
    if (timeBase == "Sec" || timeBase == "Min" || timeBase == "Hr " || timeBase == "Day") {
        f_bottomUnit = 'a';
        unit2Excel = wordAt(45);
    } else if (electrical == "mA" || electrical == "mV" || electrical == " V") {
        f_displayingMvVMa = 1;
        unit2Excel = wordAt(34);
    } else if (bytesAt(33, 4) == "Tare") {
        f_bottomUnit = '5';
        unit2Excel = wordAt(33);
    } else if (bytesAt(33, 5) == "Switc") {
        f_bottomUnit = '9';
        unit2Excel = "      ";
    } else if (bytesAt(33, 4) == "Temp") {
        f_bottomUnit = 'b';
        unit2Excel = msgs[kDegreesText];
    } else if (bytesAt(33, 3) == "   ") {
        f_bottomUnit = '4';
        unit2Excel = msgs[kPercentText];
    } else if (bytesAt(33, 3) == "Max" || bytesAt(33, 3) == "Min") {
        // Replaces the heading read above: in a Max or Min record it starts one position earlier.
        unit1Excel = wordAt(24);
        unit2Excel = wordAt(33);
    } else {
        f_bottomUnit = 'c';
        unit2Excel = "      ";
    }
    display2ndUnit = bottomCode() == 'c' ? 0 : 1;
}

// Position of the second number by kind: 33 for a time base, 37 for electrical, tare and
// temperature, 34 for percent, 36 for the rest. A switch has a word at 40 instead of a number.
void wordedImportRecord(RecordData& data)
{
    const char code = bottomCode();
    data.time = bytesAt(0, 8);
    data.date = bytesAt(9, 6);
    data.value = numberAt(16, data.value);
    if (code == 'a') {
        data.second = numberAt(33, data.second);
    } else if (code == '9') {
        data.second = switchAt(40);
    } else if (f_displayingMvVMa == 1 || code == '5' || code == 'b') {
        data.second = numberAt(37, data.second);
    } else if (code == '4') {
        data.second = numberAt(34, data.second);
    } else {
        data.second = numberAt(36, data.second);
    }
    // A time-base record gets a blank range flag, whatever stands at 50.
    data.range = code == 'a' ? ' ' : record().at(50);
}

// An altitude can stand in two places. At 36 it is the second value and sets msAltitude; at 20 it
// belongs to the value itself and sets f_alt_leak_test. Both flags are cleared first because
// importRecord chooses its columns by them.
void importHeadings()
{
    f_alt_leak_test = 0;
    msAltitude = 0;
    display2ndUnit = 0;
    if (const auto local = altitudeKindAt(36)) {
        unit1Excel = wordAt(29);
        msAltitude = 1;
        unit2Excel = altitudeText(*local, bottomCode() == '>');
    } else if (const auto valueLocal = altitudeKindAt(20)) {
        f_alt_leak_test = 1;
        unit1Excel = altitudeText(*valueLocal, record().at(30) == 'f');
    } else {
        unit1Excel = wordAt(29);
    }
    // Cleaned before secondHeading, which for a leak copies the first six characters of this
    // heading into the second one.
    cleanValueHeading();
    secondHeading({'<', ';', 37, 36, 6, true});
}

// Reads time, date and range flag from fixed places and the numbers by the flags importHeadings
// set. The order of the tests matters: a value altitude moves both numbers, to 22 and 34, and is
// settled first; a leak, a converted electrical reading, a switch and an altitude then each have
// their own column before the common one at 40.
void importRecord(RecordData& data)
{
    const char code = bottomCode();
    data.time = bytesAt(6, 6);
    data.date = bytesAt(12, 6);
    if (f_alt_leak_test == 1) {
        data.value = numberAt(22, data.value);
        data.second = numberAt(34, data.second);
    } else {
        data.value = numberAt(20, data.value);
        if (code == ':') {
            data.second = numberAt(37, data.second);
        } else if (isConvertedMeasurement()) {
            data.second = numberAt(44, data.second);
        } else if (code == '9') {
            data.second = switchAt(43);
        } else if (msAltitude == 1) {
            data.second = altitudeAt(41);
        } else {
            data.second = numberAt(40, data.second);
        }
    }
    data.range = record().at(18);
}

// Same scheme as importHeadings, with the altitude words at 30 and 13. Places that differ between
// instrument families come from the export layout, and the value heading is not cleaned.
void rx3LogHeadings()
{
    f_alt_leak_test = 0;
    msAltitude = 0;
    display2ndUnit = 0;
    if (const auto local = altitudeKindAt(30)) {
        unit1Excel = wordAt(22);
        display2ndUnit = 1;
        msAltitude = 1;
        unit2Excel = altitudeText(*local, record().at(43) == 'f');
    } else if (const auto valueLocal = altitudeKindAt(13)) {
        f_alt_leak_test = 1;
        unit1Excel = altitudeText(*valueLocal, record().at(26) == 'f');
    } else {
        unit1Excel = wordAt(layout().logValueHeading);
    }
    secondHeading({layout().noSecondLine, layout().temperatureLine, layout().logElectricalHeading,
                   layout().logOtherHeading, 9, false});
}

// Takes time, date and range flag from the family's log record description. The tests follow the
// order of importRecord, so a new kind of second value has to be added here and in rx3LogHeadings
// together.
void rx3LogRecord(RecordData& data)
{
    const char code = bottomCode();
    const family::StoredRecord& stored = fileRow().records.logFile;
    data.time = bytesAt(stored.time, stored.timeWidth);
    data.date = bytesAt(stored.date, stored.dateWidth);
    if (f_alt_leak_test == 1) {
        data.value = numberAt(18, data.value);
        data.second = numberAt(30, data.second);
    } else {
        data.value = numberAt(layout().logValue, data.value);
        if (code == ':') {
            data.second = numberAt(31, data.second);
        } else if (isConvertedMeasurement()) {
            data.second = numberAt(38, data.second);
        } else if (code == '9') {
            data.second = switchAt(layout().logSwitch);
        } else if (msAltitude == 1) {
            data.second = altitudeAt(35);
        } else {
            data.second = numberAt(layout().logSecond, data.second);
        }
    }
    data.range = record().at(stored.rangeFlag);
}

void rx3MonitorHeadings()
{
    unit1Excel = wordAt(layout().monValueHeading);
    // A monitor file states its bottom code in the record, so it is taken from there before
    // anything below depends on it.
    f_bottomUnit = static_cast<std::int8_t>(record().at(layout().monBottomLine));
    if (const auto local = altitudeKindAt(19)) {
        display2ndUnit = 1;
        msAltitude = 1;
        unit2Excel = altitudeText(*local, record().at(32) == 'f');
        // Returns before secondHeading, which could replace the altitude heading. msAltitude needs
        // no reset in this function because getExcelData clears it before the first record.
        return;
    }
    f_displayingMvVMa = isElectrical(bottomCode()) ? 1 : 0;
    if (f_displayingMvVMa == 1) {
        // One character carries four flags as the bits of its distance from '0'. For '9' that is
        // 9, binary 1001: converted and P->V are set, source and root are clear, so
        // isConvertedMeasurement holds and the second number is read at 27. For '5', binary 0101,
        // the root bit is set and the common column 23 is used.
        const int flags = record().at(48) - '0';
        f_VIActualorConverted = static_cast<std::int8_t>(flags & 1);
        f_VIMeasureorSource = static_cast<std::int8_t>((flags >> 1) & 1);
        f_VIRootStatus = static_cast<std::int8_t>((flags >> 2) & 1);
        f_VIPtoV = static_cast<std::int8_t>((flags >> 3) & 1);
    }
    secondHeading({layout().noSecondLine, layout().temperatureLine, 20, 19, 6, false});
}

void rx3MonitorRecord(RecordData& data)
{
    const char code = bottomCode();
    data.value = numberAt(2, data.value);
    if (msAltitude == 1) {
        data.second = altitudeAt(24);
    } else if (code == ':') {
        data.second = numberAt(19, data.second);
    } else if (isConvertedMeasurement()) {
        data.second = numberAt(27, data.second);
    } else if (code == '9') {
        data.second = switchAt(26);
    } else {
        data.second = numberAt(23, data.second);
    }
    data.range = record().at(fileRow().records.monFile.rangeFlag);
    // Monitor records give no time of their own here; start and end come from readMonitorTimes.
    data.time = kBlankTime;
}

// ---- header fields ----

std::string headerBytes(const files::Bytes& header, int from, int length)
{
    // Both ends are clamped to the header, so a short file gives a shorter or empty text instead
    // of a read past the end: with 100 bytes, a field at 179 is empty. The text also stops at the
    // first zero byte.
    const std::size_t begin = std::min(header.size(), static_cast<std::size_t>(from));
    const std::size_t end = std::min(header.size(), static_cast<std::size_t>(from + length));
    std::string text(header.begin() + static_cast<long>(begin), header.begin() + static_cast<long>(end));
    return text.substr(0, text.find('\0'));
}

// Where a .log or .mon header holds the module serial (kNoOffset: nowhere).
int logOrMonModuleSerial()
{
    if (g_fileType == kMonFile) {
        return layout().monModuleSerial;
    }
    return g_fileType == kLogFile ? layout().logModuleSerial : family::kNoOffset;
}

// The module serial has four sources, tried in order: the one the opener left in f_pmserialno, the
// fixed place in an import header, the family's place in a log or monitor header, and finally the
// instrument's own serial.
void readSerials(const files::Bytes& header)
{
    msRx3SerialNumber = headerBytes(header, 2, static_cast<int>(exportedSerialWidth()));
    const int moduleSerial = logOrMonModuleSerial();
    if (layout().openedModuleSerial) {
        msPmSerialNumber = std::string(f_pmserialno, strnlen(f_pmserialno, 10));
    } else if (g_fileType == kImpFile) {
        msPmSerialNumber = headerBytes(header, 179, 13);
    } else if (moduleSerial != family::kNoOffset) {
        msPmSerialNumber = headerBytes(header, moduleSerial, 13);
    } else {
        msPmSerialNumber = msRx3SerialNumber;
    }
}

// A monitor file keeps its start and end in the header.
void readMonitorTimes(const files::Bytes& header)
{
    // Skips the separators: hh:mm:ss at 67 is read at 67, 70 and 73 and becomes hhmmss.
    const auto pairs = [&header](int at) {
        return headerBytes(header, at, 2) + headerBytes(header, at + 3, 2) + headerBytes(header, at + 6, 2);
    };
    msStartDate = headerBytes(header, 57, 10);
    msEndDate = headerBytes(header, 77, 10);
    msStartTime = holdsOwnRecords() ? headerBytes(header, 67, 8) : pairs(67);
    msEndTime = holdsOwnRecords() ? headerBytes(header, 87, 10) : pairs(87);
}

// Has to branch exactly like readRecordData; otherwise the columns would be chosen by flags that
// another layout has set.
void firstRecordHeadings()
{
    if (g_fileType == kImpFile) {
        layout().wordedImport ? wordedImportHeadings() : importHeadings();
    } else if (!holdsOwnRecords()) {
        readingHeadings();
    } else if (g_fileType == kMonFile) {
        rx3MonitorHeadings();
    } else {
        rx3LogHeadings();
    }
}

void readRecordData(RecordData& data)
{
    if (g_fileType == kImpFile) {
        layout().wordedImport ? wordedImportRecord(data) : importRecord(data);
    } else if (!holdsOwnRecords()) {
        readingRecord(data, g_fileType != kMonFile);
    } else if (g_fileType == kMonFile) {
        rx3MonitorRecord(data);
    } else {
        rx3LogRecord(data);
    }
}

}  // namespace

void readExportRecord(std::string_view file, int index)
{
    // The index is widened before the multiplication, so the offset in a long file is not computed
    // in int.
    readInto(file, g_recStart + static_cast<long long>(index) * g_recLen, readBuffer, kExportRecordBytes);
}

// Limits the count to the size of the record tables, and turns a negative count into 0, so loops
// over it stay within the tables.
int exportedRecordCount() { return std::clamp(numberOfRecords, 0, kRecordTableSize); }

bool isHalfImport() { return g_fileType == kImpFile && g_importFileType == kImportOfSecondHalf; }

std::size_t exportedSerialWidth() { return static_cast<std::size_t>(family::of(f_instrumentID).views.serialWidth); }

void getExcelData()
{
    const int count = exportedRecordCount();
    // A half import uses only its second half: 20 records give offset 10 and records 10 to 19 are
    // read, 21 records also give offset 10 and leave 11 to read.
    g_cal_offset = isHalfImport() ? count / 2 : 0;
    msAltitude = 0;
    f_alt_leak_test = 0;
    // A heading no rule of the file sets stays blank, not that of an earlier export.
    unit2Excel = kNoSecondHeading;
    // If the header cannot be read, the empty bytes lead to empty header fields, not to an abort.
    const files::Bytes header = files::readAt(msMorveFileName, 0, kHeaderBytes).value_or(files::Bytes{});
    readSerials(header);
    if (g_fileType == kMonFile) {
        readMonitorTimes(header);
    }
    // Both tables are indexed by record number, not by row, so in a half import the entries before
    // the offset stay blank.
    excelRange.assign(static_cast<std::size_t>(count), ' ');
    excelTime.assign(static_cast<std::size_t>(count) + 1, std::string());
    RecordData data;
    for (int i = g_cal_offset; i < count; ++i) {
        readExportRecord(msMorveFileName, i);
        // The headings are set once, from the first exported record, and before its values are
        // read, because they decide which columns readRecordData uses.
        if (i == g_cal_offset) {
            firstRecordHeadings();
        }
        readRecordData(data);
        // Log and import files have their start and end taken from the first and last exported
        // record; with a single record both tests hold and start equals end. Monitor files already
        // have theirs from the header.
        if (g_fileType != kMonFile && i == g_cal_offset) {
            msStartTime = data.time;
            msStartDate = data.date;
        }
        if (g_fileType != kMonFile && i == count - 1) {
            msEndTime = data.time;
            msEndDate = data.date;
        }
        datapoints[i] = data.value;
        // A second number may have been read even though the file shows none, so it is stored as 0
        // in that case.
        datapoints_2nd_Dis[i] = display2ndUnit == 0 ? 0.0 : data.second;
        excelRange[static_cast<std::size_t>(i)] = data.range;
        excelTime[static_cast<std::size_t>(i)] = data.time;
    }
}
