// Decoding stored records into values, unit texts, flags, times and V/I
// symbols, and the V-symbol pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/records/record_decoding.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/vsymbols.h"
#include "platform/ui.h"
#include "tests/records/records_fixture.h"

namespace {

using recordstest::bytesOf;
using recordstest::Fields;
using recordstest::headerOf;
using recordstest::RecordsTest;

// Checks decoding on files built byte by byte, where each field is placed at its offset in a
// header or record. The decoder leaves its results in the f_ globals, so after decodeFile the
// current values belong to the last record, while start times, ranges and symbols reflect the
// whole run. A test that needs the values of earlier records collects them in `each`.
class RecordDecoding : public RecordsTest {
protected:
    // Stores a file of the header and records, opens it and decodes every
    // record in order for `mode`; `each` sees the values after each record.
    template <typename Each>
    void decodeFile(const std::string& name, const std::string& header, const std::vector<std::string>& records,
                    int mode, Each each)
    {
        std::string bytes = header;
        for (const std::string& record : records) {
            bytes += record;
        }
        // A log or import gets one blank after its last record and a .mon file ends with the
        // record itself; the record count checked below holds with that byte included.
        bytes += name.find(".mon") != std::string::npos ? "" : " ";
        const std::string path = storeFile(name, bytes);
        openByKind(fileKindByName(path, false), path, static_cast<long long>(bytes.size()));
        // The opener works the count out from the header and file size, so a wrong record length
        // shows here, before anything is decoded.
        ASSERT_EQ(numberOfRecords, static_cast<int>(records.size()));
        // Built after the file has been opened, because it takes the file type of the open file.
        const RecordDecoder decoder(g_fileType);
        for (int i = 0; i < numberOfRecords; ++i) {
            // Reading fills the shared buffer that the decoder then works on, so the two calls
            // stay paired and in this order.
            readRecord(path, i);
            decoder.decode(i, mode);
            each(i);
        }
    }
    void decodeFile(const std::string& name, const std::string& header, const std::vector<std::string>& records)
    {
        // Mode 1 with nothing done between records, for tests that look just at the final state.
        decodeFile(name, header, records, 1, [](int) {});
    }
};

TEST_F(RecordDecoding, VlmMonitorRecord)
{
    // Header bytes 108 and 109 choose the top and bottom unit: '0' gives bar and '3' gives
    // percent. The record has the top value at 0, the bottom value at 23 and the range flag at 35.
    decodeFile("vlm.mon", headerOf('2', {{108, "0"}, {109, "3"}}),
               {bytesOf(50, {{0, "1.2345"}, {23, "0.0012"}, {35, "*"}})});
    EXPECT_DOUBLE_EQ(f_x, 1.2345);
    EXPECT_DOUBLE_EQ(f_y, 0.0012);
    EXPECT_STREQ(f_rangeFlag, "*");
    EXPECT_STREQ(f_topUnitText, "bar   ");
    EXPECT_STREQ(f_bottomUnitText, " %    ");
    // With a single record the minimum and maximum are both that record's value.
    EXPECT_DOUBLE_EQ(f_pr1min, 1.2345);
    EXPECT_DOUBLE_EQ(f_pr2max, 0.0012);
}

TEST_F(RecordDecoding, UnitDigitsOutsideTheTablesGiveEmptyUnits)
{
    struct Case {
        char family;
        char unit;
        const char* top;
    };
    // Family 9 knows '1' but not '3', so the table's end depends on the family. 'Z' lies far past
    // the digits, and '\xF0' is negative where char is signed, so the lookup has to be bounded
    // below as well. The bottom unit '~' is out of range in each case.
    for (const Case c : {Case{'9', '1', "bar   "}, Case{'9', '3', ""}, Case{'2', 'Z', ""}, Case{'7', '\xF0', ""}}) {
        SCOPED_TRACE(std::string(1, c.family) + c.unit);
        decodeFile("units.mon", headerOf(c.family, {{108, std::string(1, c.unit)}, {109, "~"}}), {bytesOf(50, {})});
        EXPECT_STREQ(f_topUnitText, c.top);
        EXPECT_STREQ(f_bottomUnitText, "");
    }
}

TEST_F(RecordDecoding, Rx3proMonitorMillivoltsAreShownInVolts)
{
    const std::string header = headerOf('1');
    const Fields common = {{2, "1.000"}, {11, "bar"}, {19, "b"}, {20, "mV 12.5"}, {36, "<"}, {41, "6"}, {48, "0"}};
    std::string first = bytesOf(50, common);
    std::string second = bytesOf(50, common);
    // Nine characters, enough to cover the whole earlier text from byte 20. The number now sits
    // further right, so it has to be searched for and not read at a fixed column.
    second.replace(20, 9, "mV   7.5 ");
    second[48] = '1';  // actual only: the first number in bytes 20..33
    second[19] = 'd';
    std::vector<double> bottoms;
    decodeFile("pro.mon", header, {first, second}, 1, [&](int) { bottoms.push_back(f_y); });
    // 12.5 mV becomes 0.0125 V and 7.5 mV becomes 0.0075 V. The values are collected per record
    // because f_y keeps just the latest.
    EXPECT_EQ(bottoms, (std::vector<double>{0.0125, 0.0075}));
    EXPECT_STREQ(f_bottomUnitText, " V");
    EXPECT_STREQ(f_topUnitText, "bar");
    EXPECT_EQ(f_display2ndGraph, 1);
    EXPECT_STREQ(f_rangeFlag, "<");
    // Symbols are stored per record index, so the first is still there after the second has been
    // decoded.
    EXPECT_EQ(symbolOf(0), 'b');
    EXPECT_EQ(symbolOf(1), 'd');
}

TEST_F(RecordDecoding, Rx3isMonitorKeepsVoltsWhileReadingMillivolts)
{
    decodeFile("is.mon", headerOf('8'),
               {bytesOf(50, {{2, "2.5"}, {8, "2.5 psi"}, {19, "mV"}, {23, "100"}, {38, ">"}, {42, "6"}})});
    EXPECT_STREQ(f_topUnitText, "psi");
    EXPECT_STREQ(f_bottomUnitText, " V") << "the unit shown stays volts";
    // The record says 100 mV, so the value is divided by 1000 to match the volts shown as its
    // unit.
    EXPECT_DOUBLE_EQ(f_y, 0.1);
    EXPECT_STREQ(f_rangeFlag, ">");
}

TEST_F(RecordDecoding, Rx3proLeakTestAltitudes)
{
    struct Case {
        const char* word;
        char unitMark;
        const char* unit;
    };
    // The unit text joins the word at byte 13 with the mark at byte 27: Local and 'm' give Local(m
    // ), Sea and 'f' give Sea(ft). Sea is padded to five characters so that it fills the columns
    // up to the value at 18.
    for (const Case c : {Case{"Local", 'm', "Local(m )"}, Case{"Sea  ", 'f', "Sea(ft)"}}) {
        SCOPED_TRACE(c.word);
        decodeFile("leak.log", headerOf('1', {{112, ":"}}),
                   {bytesOf(57, {{0, "120000"},
                                 {6, "010224"},
                                 {13, c.word},
                                 {18, "12.4"},
                                 {22, "kPa"},
                                 {27, std::string(1, c.unitMark)},
                                 {47, " "},
                                 {48, ":"}})});
        EXPECT_STREQ(f_topUnitText, c.unit);
        EXPECT_EQ(f_alt_leak_test, 1);
        EXPECT_DOUBLE_EQ(f_x, 12.4);
        // An altitude leak test has no second series, so the bottom unit must come out empty and
        // not keep the text of an earlier file.
        EXPECT_EQ(f_display2ndGraph, 0);
        EXPECT_STREQ(f_bottomUnitText, "");
        EXPECT_STREQ(f_timestarted, "120000");
        EXPECT_STREQ(f_datefinished, "010224");
    }
}

TEST_F(RecordDecoding, Rx3proLogBottomLinesByCode)
{
    struct Case {
        char code;
        Fields fields;
        const char* unit;
        double bottom;
    };
    // The code at byte 48 decides where the bottom value stands and how its unit is written. '6'
    // appears twice: with mV at 31 the 250 is scaled to 0.25 V, while P and V with a '1' at byte
    // 50 give P->V and leave 3.3 unscaled.
    const std::vector<Case> cases = {
        {';', {{37, "21.5"}}, "deg.C", 21.5},
        {'4', {{37, "55"}}, "  % ", 55.0},
        {'@', {{33, "1013"}}, "QFF", 1013.0},
        {'>', {{30, "Local"}, {35, "350"}}, "Local(ft)", 350.0},
        {'?', {{30, "Sea"}, {35, "12"}}, "Sea(m )", 12.0},
        {'5', {{30, "Tare"}, {37, "0.5"}}, "Tare", 0.5},
        {'6', {{31, "mV"}, {34, "250"}, {49, "b"}, {50, "0"}}, "V  ", 0.25},
        {'8', {{31, "mA"}, {34, "12"}, {49, "c"}, {50, "0"}}, "mA", 12.0},
        {'6', {{30, "P"}, {32, "V"}, {34, "3.3"}, {49, "a"}, {50, "1"}}, "P->V", 3.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.code) + c.unit);
        std::string record = bytesOf(57, c.fields);
        // The top value and the code are the same kind of field in every case, so they are written
        // here over what the case laid out.
        record.replace(13, 3, "1.0");
        record[48] = c.code;
        decodeFile("bottom.log", headerOf('1'), {record});
        EXPECT_STREQ(f_bottomUnitText, c.unit);
        EXPECT_DOUBLE_EQ(f_y, c.bottom);
        EXPECT_EQ(f_display2ndGraph, 1);
    }
    // Every case stores its record at index 0, so what remains is the symbol of the last one, 'a'.
    EXPECT_EQ(symbolOf(0), 'a');
}

TEST_F(RecordDecoding, Rx3isLogWithATimeBaseHasNoSecondSeries)
{
    const std::string header = headerOf('8', {{112, "0"}});
    std::vector<std::pair<double, double>> values;
    decodeFile(
        "is.log", header,
        {bytesOf(55, {{1, "12:00:00"}, {10, "010224"}, {17, "5.5"}, {26, "bar"}, {37, "9"}, {46, "Min"}, {51, "*"}}),
         bytesOf(55, {{1, "12:00:05"}, {10, "010224"}, {17, "6.5"}, {26, "bar"}, {37, "9"}, {46, "Min"}})},
        1, [&](int) { values.emplace_back(f_x, f_y); });
    // With '0' at header byte 112 the second value just repeats the top one, 5.5 and 6.5; the 9
    // and Min stored in the records are not taken as a bottom reading.
    EXPECT_EQ(values, (std::vector<std::pair<double, double>>{{5.5, 5.5}, {6.5, 6.5}}));
    EXPECT_EQ(f_display2ndGraph, 0);
    EXPECT_EQ(f_bottomUnit, 'a');
    // The start time stays with the first record, while the finish and record times move on to the
    // last.
    EXPECT_STREQ(f_timestarted, "12:00:00");
    EXPECT_STREQ(f_timefinished, "12:00:05");
    EXPECT_STREQ(f_recordtime, "12:00:05");
}

TEST_F(RecordDecoding, RecordDetailsByKindAndFamily)
{
    struct Case {
        const char* name;
        char family;
        int length;
        Fields fields;
        const char* time;
        const char* flag;
        int preamble = 0;  // bytes between the header and the records
    };
    const std::vector<Case> cases = {
        {"a.mon", '1', 50, {{36, "*"}}, "", "*"},
        {"b.mon", '8', 50, {{38, "<"}}, "", "<"},
        {"c.log", '2', 68, {{35, ">"}, {39, "10:20:30"}}, "10:20:30", ">"},
        {"d.log", '1', 57, {{0, "102030"}, {47, "*"}}, "102030", "*"},
        {"e.log", '8', 55, {{1, "10:20:30"}, {51, "<"}}, "10:20:30", "<"},
        {"f.imp", '1', 58, {{6, "102030"}, {18, ">"}}, "102030", ">"},
        {"g.imp", '8', 52, {{0, "10:20:30"}, {50, "<"}}, "10:20:30", "<", 41},
        {"h.mon", '7', 50, {{35, ">"}}, "", ">"},
        {"i.log", '9', 68, {{35, "*"}, {39, "11:22:33"}}, "11:22:33", "*"},
        // A family that keeps no records of its own shows no details.
        {"j.log", '3', 57, {{0, "102030"}, {47, "*"}}, "X", "?"},
        {"k.mon", '3', 50, {{36, "*"}}, "X", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An RX3IS import has 41 bytes between header and records, which go in as part of the
        // header here; the other kinds have none.
        decodeFile(c.name, headerOf(c.family) + std::string(static_cast<std::size_t>(c.preamble), ' '),
                   {bytesOf(c.length, c.fields)});
        // Markers that no record contains. They separate a detail set to empty, as the time of a
        // .mon record is, from one left untouched, as both are for family 3.
        std::strcpy(f_rangeFlag, "?");
        std::strcpy(f_recordtime, "X");
        // Works on the record that decodeFile read last, which is still in the buffer.
        recdetails();
        EXPECT_STREQ(f_recordtime, c.time);
        EXPECT_STREQ(f_rangeFlag, c.flag);
    }
}

// ---- imports ----

// An RX3PRO import record taken at `seconds` of the day.
std::string importRecord(int seconds, const std::string& top, const Fields& more = {})
{
    auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    std::string record = bytesOf(58, more);
    // Writes the time as hhmmss: 3725 seconds give 1 hour, 3725 / 60 % 60 = 2 minutes and 5
    // seconds, so 010205. Time, date and top value are written last and win over anything `more`
    // placed in those bytes.
    record.replace(6, 6, two(seconds / 3600) + two(seconds / 60 % 60) + two(seconds % 60));
    record.replace(12, 6, "010224");
    record.replace(20, top.size(), top);
    return record;
}

using ImportDecoding = RecordDecoding;

TEST_F(ImportDecoding, SecondHalfImportDecodesOnlyItsSecondHalf)
{
    std::vector<std::string> records;
    for (int k = 0; k < 10; ++k) {
        records.push_back(importRecord(3600 + k, std::to_string(k + 1) + ".0", {{18, k == 9 ? "*" : " "}}));
    }
    // A value that no record has, so a record the decoder skips can be told from one it decodes.
    f_x = -1.0;
    std::vector<double> tops;
    decodeFile("half.imp", headerOf('1', {{75, "C"}, {164, "<"}}), records, 0, [&](int) { tops.push_back(f_x); });
    // Records 0 to 4 leave f_x alone and decoding begins with the sixth. The series therefore
    // starts at that record's time, 3605 seconds or 010005, and not at the file's first.
    EXPECT_EQ(tops, (std::vector<double>{-1, -1, -1, -1, -1, 6, 7, 8, 9, 10}));
    EXPECT_STREQ(f_timestarted, "010005");
    EXPECT_STREQ(f_datestarted, "01/02/24");
    EXPECT_STREQ(f_timefinished, "010009");
    EXPECT_EQ(f_timeAxis, "event");
    EXPECT_STREQ(f_rangeFlag, "*");
}

TEST_F(ImportDecoding, LeakTestImportsNameTheirTimeAxisFromTheIntervals)
{
    struct Case {
        std::vector<int> gaps;
        char code;
        std::string axis;
    };
    // The first interval is the yardstick and one second either way is accepted: 10, 10, 11, 9
    // still counts as regular, 10, 10, 12 does not. Longer intervals change the word to minutes or
    // hours, but the factor stays in seconds. A single interval, or a code other than ':', gives
    // the plain event axis.
    const std::vector<Case> cases = {
        {{10, 10, 11, 9}, ':', " time ( x 10.000000 ) seconds"},
        {{10, 10, 12}, ':', "event"},
        {{120, 120}, ':', " time ( x 120.000000 ) minutes"},
        {{400, 400}, ':', " time ( x 400.000000 ) hours"},
        {{30, 30, 30}, ':', " time ( x 30.000000 ) seconds"},
        {{10, 10, 10}, '4', "event"},
        {{10}, ':', "event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        std::vector<std::string> records = {importRecord(3600, "1.0")};
        int at = 3600;
        for (const int gap : c.gaps) {
            // The gaps are added up, because each record carries a time of day and not the
            // distance from the one before.
            at += gap;
            records.push_back(importRecord(at, "1.0"));
        }
        decodeFile("leak.imp", headerOf('1', {{75, "N"}, {164, std::string(1, c.code)}}), records, 0, [](int) {});
        EXPECT_EQ(f_timeAxis, c.axis);
    }
}

TEST_F(ImportDecoding, ElectricalRx3proImportInVolts)
{
    decodeFile("volts.imp", headerOf('1', {{74, "0"}, {75, "N"}, {164, "6"}}),
               {importRecord(0, "1.0", {{29, "bar"}, {36, "b"}, {37, "mV"}, {40, " 250.0"}})}, 1, [](int) {});
    EXPECT_STREQ(f_bottomUnitText, "V  ");
    EXPECT_DOUBLE_EQ(f_y, 0.25);
    EXPECT_STREQ(f_topUnitText, "bar");
    EXPECT_EQ(symbolOf(0), 'b');
}

TEST_F(ImportDecoding, Rx3isImportWithATemperatureBottomLine)
{
    auto record = [](const char* time, const char* top) {
        return bytesOf(52, {{0, time}, {9, "010224"}, {16, top}, {25, "bar"}, {33, "Temp"}, {37, "-21.5"}, {50, "*"}});
    };
    const std::string header = headerOf('8', {{75, "N"}});
    // Laid out by hand with 41 filler bytes before the first record; the count of two shows that
    // the opener leaves them out of the records.
    std::string bytes = header + std::string(41, 'p') + record("10:00:00", "1.5") + record("10:00:10", "2.5") + " ";
    const std::string path = storeFile("temp.imp", bytes);
    setIMP(path, static_cast<long long>(bytes.size()));
    ASSERT_EQ(numberOfRecords, 2);
    std::vector<double> bottoms;
    const RecordDecoder decoder(g_fileType);
    for (int i = 0; i < 2; ++i) {
        readRecord(path, i);
        decoder.decode(i, 1);
        if (i == 0) {
            EXPECT_DOUBLE_EQ(f_pr2min, -21.5) << "the bottom range starts from the number at 37";
        }
        bottoms.push_back(f_y);
    }
    EXPECT_EQ(bottoms, (std::vector<double>{21.5, 21.5})) << "every value is read at 38";
    EXPECT_EQ(f_bottomUnit, 'b');
    EXPECT_STREQ(f_bottomUnitText, "deg.C");
    EXPECT_STREQ(f_timestarted, "10:00:00");
    EXPECT_STREQ(f_timefinished, "10:00:10");
    EXPECT_STREQ(f_rangeFlag, "*");
}

// ---- V-symbol pictures ----

TEST_F(RecordDecoding, SymbolPicturesByCodeAndFamily)
{
    viewFileHandle = ui::loadPanel(0, 46);
    struct Case {
        int code;
        int family;
        const char* picture;
    };
    // A symbol can come as a number or as its hexadecimal letter: 10 and 'a' both show root.bmp.
    // The character '5' and the number 0 have no picture, and families 2 and 7 get the blank one
    // even for codes that are valid elsewhere.
    const std::vector<Case> cases = {
        {10, 1, "root.bmp"},   {'a', 1, "root.bmp"}, {6, 8, "nudgedn.bmp"}, {'d', 1, "nudgeup.bmp"},
        {'5', 1, "blank.bmp"}, {0, 1, "blank.bmp"},  {10, 2, "blank.bmp"},  {'b', 7, "blank.bmp"},
    };
    for (const Case& c : cases) {
        f_instrumentID = static_cast<std::int8_t>(c.family);
        displayVSymbols(c.code, kViewerTableSymbol);
        EXPECT_EQ(ui::image(viewFileHandle, 22), c.picture) << c.code << " family " << c.family;
    }
    logGraphHandle = ui::loadPanel(0, 34);
    // The file's family is set to 2, which has no symbols, so a picture on the log graph can come
    // only from g_morvefor. Changing that to 7 then blanks it.
    f_instrumentID = 2;
    g_morvefor = 1;
    displayVSymbols('c', kLogGraphSymbol);
    EXPECT_EQ(ui::image(logGraphHandle, 18), "rampdown.bmp") << "the live log goes by the loaded family";
    g_morvefor = 7;
    displayVSymbols('c', kLogGraphSymbol);
    EXPECT_EQ(ui::image(logGraphHandle, 18), "blank.bmp");
}

}  // namespace
