// The record files as bytes: the common header, the .log and .imp writers,
// and the openers that fix the layout and read the header fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "morvetin/link/reply_fields.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/import_format.h"
#include "morvetin/records/log_file.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/record_layout.h"
#include "platform/files.h"
#include "tests/records/records_fixture.h"

namespace {

using recordstest::bytesOf;
using recordstest::headerOf;
using recordstest::kHeaderSize;
using recordstest::RecordsTest;

// The clock's digits as the header writes them: hhmmss and DDMMYY.
std::string stampOf(const PcClock& clock)
{
    // The slices rest on a time of hh:mm:ss and a date with the month first and a four-digit year.
    // 10:11:12 on 03-25-2024 gives "101112250324", without separators and with the day moved
    // before the month.
    return clock.time.substr(0, 2) + clock.time.substr(3, 2) + clock.time.substr(6, 2) + clock.date.substr(3, 2) +
           clock.date.substr(0, 2) + clock.date.substr(8, 2);
}

// Runs `write` until the clock did not change its second meanwhile, and
// returns the clock it ran under.
template <typename Write>
PcClock underSteadyClock(Write write)
{
    // `write` runs again whenever a second passes under it, so it must be repeatable: the callers
    // here only overwrite the same bytes of a buffer. Without the retry, a stamp could differ by
    // one second from the clock the test compares it with.
    for (;;) {
        const PcClock before = pcClock();
        write();
        const PcClock after = pcClock();
        if (before.time == after.time && before.date == after.date) {
            return before;
        }
    }
}

class RecordFileHeader : public RecordsTest {};

// Only the last extension of the last path part decides the kind, for both slash styles and in
// either letter case. A folder such as old.imp.d must not turn run.log into an import file.
TEST(RecordFileKind, ComesFromTheExtensionOfTheNameItself)
{
    struct Case {
        const char* path;
        int kind;            // without procedures
        int withProcedures;  // with them
    };
    // The near misses matter as much as the hits: .logs is not .log, a folder named keep.log gives
    // its file no kind, and of two extensions the last one wins.
    const Case cases[] = {
        {"c:\\morvetin\\data\\old.imp.d\\run.log", kLogFile, kLogFile},
        {"data/old.imp.d/run.log", kLogFile, kLogFile},
        {"x.log.imp", kImpFile, kImpFile},
        {"x.imp.log", kLogFile, kLogFile},
        {"UPPER.MON", kMonFile, kMonFile},
        {"c:\\morvetin\\a.cal", 0, kCalFile},
        {"c:\\keep.log\\notes", 0, 0},
        {"c:\\morvetin\\run.logs", 0, 0},
        {"noextension", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The flag matters only for .cal, which is kind 0 when procedures are not asked for. Every
        // other row expects the same kind from both calls.
        EXPECT_EQ(fileKindByName(c.path, false), c.kind);
        EXPECT_EQ(fileKindByName(c.path, true), c.withProcedures);
    }
    // The extension comes back in lower case with its dot, whatever case the name has, so callers
    // can compare it directly.
    EXPECT_EQ(nameExtension("c:\\old.cer.d\\CERT1.CER"), ".cer");
    EXPECT_EQ(nameExtension("c:\\old.cer.d\\notes"), "");
    // A save's name: a folder's extension is not the file's.
    EXPECT_EQ(fileOfKind("c:\\keep.log\\run2", ".log"), "c:\\keep.log\\run2.log");
    // A name that already ends in the wanted extension, compared without regard to case, is
    // returned unchanged. RUN2.LOG must not become RUN2.LOG.log.
    EXPECT_EQ(fileOfKind("c:\\data\\RUN2.LOG", ".log"), "c:\\data\\RUN2.LOG");
}

// The layout checked is: digit at 0, serial at 2 to 17, stamp at 19 to 30, a NUL at 31, top unit
// at 32 to 37, bottom unit at 39 to 44 and the version text from 46. Units are cut or NUL-filled
// to six bytes, so "Local(ft)" ends as "Local(".
TEST_F(RecordFileHeader, CommonBytesComeFromTheLiveStateByteForByte)
{
    g_morvefor = 1;
    g_av_mode = 1;
    // The serial is copied as 16 raw bytes and not as a C string, so the bytes behind the NUL
    // reach the header too: "SN123", the NUL, then "junk-behin".
    const char serial[24] = "SN123\0junk-behind-nul";
    std::memcpy(g_instrumentserialno, serial, sizeof serial);
    reply::copyText(g_topUnitText, "Local(ft)");
    reply::copyText(g_bottomUnitText, "mbar");
    // The image is longer than the common part and filled with blanks, so a write past byte 55
    // would show up in the second comparison.
    std::string image(600, ' ');
    const PcClock clock = underSteadyClock([&] { insertfileheader(image.data()); });

    std::string expected = "6 " + std::string(serial, 16) + " " + stampOf(clock);
    expected +=
        std::string(1, '\0') + "Local( " + std::string("mbar\0\0", 6) + " " + std::string("2.03\0", 5) + "     ";
    EXPECT_EQ(image.substr(0, 56), expected);
    EXPECT_EQ(image.substr(56), std::string(600 - 56, ' ')) << "bytes behind the common part stay as they were";

    // The digit is not always g_morvefor itself: 1 becomes '6' while AV mode is on and stays '1'
    // when it is off, whereas 9 is written as '9'.
    g_av_mode = 0;
    insertfileheader(image.data());
    EXPECT_EQ(image[0], '1') << "the RX3PRO without AV mode";
    g_morvefor = 9;
    insertfileheader(image.data());
    EXPECT_EQ(image[0], '9');
}

class LogFileWriters : public RecordsTest {
protected:
    // The fill comes after the base class has reset the program state, so that reset cannot undo
    // it. Any byte a writer leaves alone then reads as a blank.
    void SetUp() override
    {
        RecordsTest::SetUp();
        std::memset(target_buff, ' ', 10000);
    }
    // The length is passed explicitly because the headers hold NULs, which would end a string
    // built from the pointer alone.
    static std::string image(int from, int length)
    {
        return std::string(target_buff + from, static_cast<std::size_t>(length));
    }
};

TEST_F(LogFileWriters, AxisTextOfKeyedAndTimedLogs)
{
    // A keyed log has no interval, so the axis field holds just "event" and its NUL. The rest of
    // the field, up to byte 81, is left untouched.
    writeKeyedAxis(target_buff);
    EXPECT_EQ(image(57, 6), std::string("event\0", 6));
    EXPECT_EQ(image(63, 19), std::string(19, ' '));

    writeTimedAxis(target_buff, 5, msgs[60]);
    EXPECT_EQ(image(57, 25), " time  ( x 5) seconds    ") << "21 characters, blanks through byte 81";

    // " time  ( x 120) " takes 16 characters, which leaves 8 of the 24 for the unit: "/minutes"
    // fits and " and more" is dropped. Byte 81 stays blank, just before the serial at 82.
    writeTimedAxis(target_buff, 120, "/minutes and more");
    EXPECT_EQ(image(57, 25), " time  ( x 120) /minutes ") << "cut to 24 characters";
}

TEST_F(LogFileWriters, Rx3HeaderOfAPlainLogAndOfALeakTest)
{
    std::memcpy(g_instrumentserialno, "RX3-0042\0\0\0\0\0\0\0\0", 16);
    std::memcpy(g_pmUnitNumber, "PM-77", 6);
    std::memcpy(g_unitAccuracy, "502", 3);
    g_BottomLineDisplay = '6';
    g_VIActualorConverted = 1;
    g_VIRootStatus = 1;
    // Serial and module number fill 13 bytes each, at 82 and 96. From 109 come three accuracy
    // digits, the bottom-line code at 112 and four flag bytes holding 0 or 1 as binary values, not
    // as digits.
    writeRx3LogHeader(target_buff, false);
    EXPECT_EQ(image(82, 13), std::string("RX3-0042\0\0\0\0\0", 13));
    EXPECT_EQ(image(96, 13), std::string("PM-77\0\0\0\0\0\0\0\0", 13));
    EXPECT_EQ(image(109, 8), std::string("5026\x01\x00\x01\x00", 8));

    // The second call writes over the first header. A leak test puts ':' in place of the
    // bottom-line code and blanks the four flag bytes, so the values 6, 1, 0, 1, 0 must be gone.
    writeRx3LogHeader(target_buff, true);
    EXPECT_EQ(image(112, 5), ":    ");
}

TEST_F(LogFileWriters, VlmLogOfThreeRecordsIsWrittenWholeAndCountedBack)
{
    g_morvefor = 2;
    loggingMode = 1;
    g_event_unit = 1;
    g_leak_duration = 5;
    g_event_time = 10;
    std::memcpy(g_pmUnitNumber, "VLM-000123456", 13);
    std::memcpy(g_unitAccuracy, "251", 3);
    g_uomSelected = 4;
    g_bottomUnit = 3;
    insertfileheader(target_buff);
    // This call only adds the bytes from 57 on; the common part, with the family digit the opener
    // needs, was written by insertfileheader just before.
    const PcClock clock = underSteadyClock([&] { writeReadingLogHeader(target_buff, false); });
    const std::string date = clock.date.substr(3, 2) + "/" + clock.date.substr(0, 2) + "/" + clock.date.substr(6, 4);
    // The settings end with 5 and 10, each right-aligned in three characters. Then come time,
    // date, the 13-byte serial at 85, accuracy at 98, the family as a binary byte at 101, its
    // name, and the two unit digits at 108 and 109.
    EXPECT_EQ(image(57, 53), "011  5 10" + clock.time + " " + date + "VLM-000123456251\x02VLM   43");

    // Records lie back to back from byte 513 without separators, so record k starts at 513 + 68k.
    for (int k = 0; k < 3; ++k) {
        std::memcpy(target_buff + kHeaderSize + k * 68, bytesOf(68, {{0, "1.25"}}).data(), 68);
    }
    const std::string path = storeFile("vlm.log", "");
    ASSERT_EQ(writeLogFile(path, target_buff, 3, 68), 0);
    const auto written = files::readWhole(path);
    ASSERT_TRUE(written);
    // 513 header bytes, 3 x 68 = 204 record bytes and one closing NUL make 718.
    ASSERT_EQ(written->size(), 718u);
    EXPECT_EQ((*written)[717], 0);
    // The count is derived from the length passed in: (718 - 513) / 68 is 3 with one byte over, so
    // the closing byte never adds a record.
    setLOG(path, 718);
    EXPECT_EQ(numberOfRecords, 3);
}

class ImportImages : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        std::memset(langBuffer, ' ', 10000);
    }

    // Packets 1..3 of the instrument's header, with the fields given.
    static void putHeaderPackets(const recordstest::Fields& fields)
    {
        // Three packets of 58 bytes cover bytes 57 to 230 of the file. Each gets its fixed marks
        // at its bytes 0 and 56 before the fields go in.
        std::string packets = bytesOf(3 * 58, {});
        for (int p = 0; p < 3; ++p) {
            packets[static_cast<std::size_t>(p * 58)] = '\x02';
            packets[static_cast<std::size_t>(p * 58 + 56)] = '\x19';
        }
        // Fields are given by their offset in the file, so 57 is taken off to index the packets:
        // the serial at 146 lands at 89, inside the second packet. Offsets must lie between 57 and
        // 230.
        for (const auto& [offset, text] : fields) {
            packets.replace(static_cast<std::size_t>(offset - 57), text.size(), text);
        }
        std::memcpy(langBuffer + 57, packets.data(), packets.size());
    }

    // Record k with its time, date and unit texts numbered by k.
    static void putRecord(int k)
    {
        // k must stay below 100, as it is padded to two digits. Record 4 gets time 120004, date
        // 010204 and the units CV4, TOP4 and ELE4, so a header field shows which record it came
        // from.
        const std::string n = std::to_string(k);
        const std::string record = bytesOf(58, {{6, "1200" + std::string(2 - n.size(), '0') + n},
                                                {12, "0102" + std::string(2 - n.size(), '0') + n},
                                                {21, "CV" + n},
                                                {29, "TOP" + n},
                                                {36, "Q"},
                                                {37, "ELE" + n}});
        std::memcpy(langBuffer + kHeaderSize + k * 58, record.data(), record.size());
    }
};

TEST_F(ImportImages, Rx3proHeaderIsRebuiltFromTheFirstRecordThatCounts)
{
    struct Case {
        char kind;
        char bottomCode;
        char viDigit;
        int firstCounted;
        std::string bottomUnit;
    };
    // Kind 'N' takes the first record and kind 'C' the fifth. The bottom code picks the unit's
    // source: '4' reads from byte 36 of the record, '8' from 37, or from 21 when the V/I digit is
    // '8' as well, and '9' and '<' give blanks.
    const std::vector<Case> cases = {
        {'N', '4', '0', 0, "QELE0 "}, {'C', '4', '0', 4, "QELE4 "}, {'N', '9', '0', 0, "      "},
        {'N', '<', '0', 0, "      "}, {'N', '8', '0', 0, "ELE0  "}, {'N', '8', '8', 0, "CV0   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + c.bottomCode + c.viDigit);
        // Filling with 'x' proves that the rebuild writes all of bytes 0 to 56 and 231 to 512
        // itself, blanks included.
        std::memset(langBuffer, 'x', kHeaderSize);
        putHeaderPackets({{59, "000C"},
                          {74, std::string(1, c.viDigit)},
                          {75, std::string(1, c.kind)},
                          {146, "SERIAL-000001"},
                          {164, std::string(1, c.bottomCode)}});
        for (int k = 0; k < 9; ++k) {
            putRecord(k);
        }
        rebuildRx3proImportHeader(langBuffer, 12);
        const std::string n = std::to_string(c.firstCounted);
        // The stamp comes from the record, not from the PC's clock, so no steady clock is needed
        // here. The serial comes from the packets and is padded to its 16 bytes.
        const std::string expected = "1 SERIAL-000001    12000" + n + "01020" + n + " TOP" + n + "   " + c.bottomUnit +
                                     " " + std::string("2.03\0", 5) + "      ";
        EXPECT_EQ(std::string(langBuffer, 57), expected);
        EXPECT_EQ(std::string(langBuffer + 231, 282), std::string(282, ' '));
        EXPECT_EQ(langBuffer[57], '\x02') << "the packets stay as received";
    }
    // The 12 packets include the three of the header, which already lie inside the 513 bytes. Nine
    // records remain: 513 + 522 + 1 = 1036.
    EXPECT_EQ(rx3proImportFileLength(12), 513 + 58 * 9 + 1);
}

TEST_F(ImportImages, Rx3isBlockGoesBehindTheHeaderWithOneBlank)
{
    const std::string empty(41, 'p');
    // The 41 bytes fill 513 to 553 and the closing blank sits at 554, hence a length of 555 even
    // without records.
    ASSERT_EQ(placeRx3isImportBlock(langBuffer, empty), 555);
    EXPECT_EQ(langBuffer[75], 'N');
    EXPECT_EQ(langBuffer[554], ' ');

    const std::string three = std::string(41, 'p') + std::string(3 * 52, 'r');
    const long long length = placeRx3isImportBlock(langBuffer, three);
    // The family digit is set by hand because the opener chooses its layout by it: for an '8'
    // import the records start behind the 41-byte block, at 513 + 41 = 554, and are 52 bytes long.
    langBuffer[0] = '8';
    const std::string path = storeFile("is.imp", std::string(langBuffer, static_cast<std::size_t>(length)));
    setIMP(path, length);
    EXPECT_EQ(g_recStart, 554);
    EXPECT_EQ(g_recLen, 52);
    EXPECT_EQ(numberOfRecords, 3);

    // A block as large as the whole buffer leaves no room for the header in front of it and is
    // refused with -1.
    EXPECT_EQ(placeRx3isImportBlock(langBuffer, std::string(kImportBufferSize, 'b')), -1);
}

// ---- openers ----

class Openers : public RecordsTest {};

TEST_F(Openers, LayoutAndRecordCountByFileTypeAndFamily)
{
    struct Case {
        const char* name;
        char digit;
        int recordLength;  // of the bytes stored
        int records;
        int closing;
        int fileType;
        int recLen;
        int recStart;
        int family;
    };
    // The .log and .imp rows carry one closing byte and the .mon rows none, yet both must give the
    // exact count. Among the logs, only family 8 has 55-byte records; the others have 57 or 68.
    const std::vector<Case> cases = {
        {"a.log", '1', 57, 2, 1, 2, 57, 513, 1},  {"b.log", '6', 57, 2, 1, 2, 57, 513, 1},
        {"c.log", '8', 55, 30, 1, 2, 55, 513, 8}, {"d.log", '2', 68, 3, 1, 2, 68, 513, 2},
        {"e.log", '7', 68, 1, 1, 2, 68, 513, 7},  {"f.log", '9', 68, 4, 1, 2, 68, 513, 9},
        {"g.log", '3', 57, 1, 1, 2, 57, 513, 3},  {"h.imp", '1', 58, 5, 1, 3, 58, 513, 1},
        {"i.mon", '2', 50, 3, 0, 4, 50, 513, 2},  {"j.mon", '1', 50, 7, 0, 4, 50, 513, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes =
            headerOf(c.digit) + std::string(static_cast<std::size_t>(c.recordLength * c.records + c.closing), ' ');
        const std::string path = storeFile(c.name, bytes);
        openByKind(fileKindByName(path, false), path, static_cast<long long>(bytes.size()));
        EXPECT_EQ(g_fileType, c.fileType);
        EXPECT_EQ(g_recLen, c.recLen);
        EXPECT_EQ(g_recStart, c.recStart);
        EXPECT_EQ(numberOfRecords, c.records);
        EXPECT_EQ(f_instrumentID, c.family);
    }
    EXPECT_EQ(std::string(readBuffer, 1), "1") << "the header of the last file opened";
}

TEST_F(Openers, RecordsReadInBlocksAreTheRecordsReadOneByOne)
{
    // 1,500 records span several blocks; the last one is cut short.
    std::string bytes = headerOf('1');
    for (int i = 0; i < 1500; ++i) {
        bytes += bytesOf(57, {{0, std::to_string(i)}, {56, "|"}});
    }
    // Dropping 20 bytes leaves 37 of record 1499, so the count is 1499 whole records. With two
    // more asked for, index 1499 is the partial one and index 1500 lies wholly past the end.
    bytes.resize(bytes.size() - 20);
    const std::string path = storeFile("blocks.log", bytes);
    setLOG(path, static_cast<long long>(bytes.size()));
    const int count = numberOfRecords + 2;  // asking past the end leaves the buffer as it was
    std::vector<std::string> oneByOne;
    std::memset(readBuffer, 'Z', kReadBufferSize);
    for (int i = 0; i < count; ++i) {
        readRecord(path, i);
        oneByOne.emplace_back(readBuffer, 57);
    }
    std::vector<std::string> inBlocks;
    // Both passes must start from the same fill, since a short or missing read leaves older bytes
    // in the buffer and the block reader has to reproduce those leftovers as well.
    std::memset(readBuffer, 'Z', kReadBufferSize);
    for (RecordReader records(path, count); records.next();) {
        EXPECT_EQ(records.index(), static_cast<int>(inBlocks.size()));
        inBlocks.emplace_back(readBuffer, 57);
    }
    EXPECT_EQ(inBlocks, oneByOne);
    EXPECT_EQ(inBlocks[1499].substr(0, 4), "1499");
}

TEST_F(Openers, ShortFilesGiveNoRecordsAndNoStaleHeader)
{
    struct Case {
        int size;
        int records;
    };
    // Shorter than the header by one to two records: -1; by less than one: 0.
    for (const Case c :
         {Case{513 - 57, -1}, Case{513 - 60, -1}, Case{513 - 10, 0}, Case{513, 0}, Case{513 + 56, 0}, Case{0, -9}}) {
        // The count is (size - 513) / 57, which C++ truncates toward zero: -60 / 57 is -1, -10 /
        // 57 is 0, and an empty file gives -513 / 57 = -9. Callers can therefore meet a negative
        // count.
        SCOPED_TRACE(c.size);
        // The 'Z' fill stands for the header of a file opened earlier. The opener must blank what
        // the short file does not supply, up to byte 512.
        std::memset(readBuffer, 'Z', kReadBufferSize);
        std::string bytes = headerOf('1', {{82, "SERIAL"}});
        bytes.resize(static_cast<std::size_t>(c.size), ' ');
        const std::string path = storeFile("short.log", bytes);
        setLOG(path, c.size);
        EXPECT_EQ(numberOfRecords, c.records);
        EXPECT_EQ(std::string(readBuffer + c.size, 513 - std::min(c.size, 513)),
                  std::string(513 - std::min(c.size, 513), ' '));
    }
}

TEST_F(Openers, Rx3LogAccuracyAndVoltCurrentFlags)
{
    struct Case {
        std::string code;
        float before;
        float expected;
    };
    // "252" reads as 25 with two decimals, 0.25. Blanks or letters keep the earlier value, but an
    // earlier 0.0001 is replaced by 0.05. "990" gives 0.05 too, not 99.
    const std::vector<Case> cases = {
        {"252", 0.5f, 0.25f}, {"   ", 0.5f, 0.5f},  {"   ", 0.0001f, 0.05f},
        {"990", 0.5f, 0.05f}, {"503", 0.5f, 0.05f}, {"xx1", 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        f_stdaccuracy = c.before;
        const std::string path = storeFile("acc.log", headerOf('8', {{109, c.code}}));
        setLOG(path, kHeaderSize);
        EXPECT_FLOAT_EQ(f_stdaccuracy, c.expected);
    }

    std::string header = headerOf('1', {{57, " time  ( x 5) seconds"}, {82, "SN-1"}, {96, "PM-2"}, {112, "6"}});
    // The flags are put in with an explicit length, because a field built from a plain literal
    // would end at the first NUL.
    header.replace(113, 4, std::string("\x01\x00\x01\x00", 4));
    setLOG(storeFile("vi.log", header), kHeaderSize);
    EXPECT_STREQ(timedLoggingFormat, " time  ( x 5) seconds   ");
    EXPECT_STREQ(f_instrumentserialno, "SN-1");
    EXPECT_STREQ(f_pmserialno, "PM-2");
    EXPECT_EQ(f_bottomUnit, '6');
    EXPECT_EQ(f_displayingMvVMa, 1);
    EXPECT_EQ(f_VIActualorConverted, 1);
    EXPECT_EQ(f_VIMeasureorSource, 0);
    EXPECT_EQ(f_VIRootStatus, 1);
    EXPECT_EQ(f_VIPtoV, 0);
}

// Here both units are digits turned into numbers, '5' into 5, whereas an RX3 log keeps the
// character '6' as its bottom unit. Family 9 takes the instrument serial from byte 2, family 2
// from byte 85.
TEST_F(Openers, ReadingFamilyLogHeader)
{
    setLOG(storeFile("k.log",
                     headerOf('9', {{2, "KRT-SERIAL-16CHR"}, {85, "UNIT-1"}, {98, "252"}, {108, "1"}, {109, "5"}})),
           kHeaderSize);
    EXPECT_STREQ(f_instrumentserialno, "KRT-SERIAL-16CHR");
    EXPECT_STREQ(f_pmserialno, "UNIT-1");
    EXPECT_FLOAT_EQ(f_stdaccuracy, 0.25f);
    EXPECT_EQ(f_topUnit, 1);
    EXPECT_EQ(f_bottomUnit, 5);
    EXPECT_EQ(f_display2ndGraph, 1);

    setLOG(storeFile("v.log", headerOf('2', {{85, "VLM-UNIT-0001"}})), kHeaderSize);
    EXPECT_STREQ(f_instrumentserialno, "VLM-UNIT-0001");
}

TEST_F(Openers, ImportHeaderFieldsAndRangesByFileVersion)
{
    std::string wide = headerOf('1', {{74, "9"},
                                      {75, "C"},
                                      {131, "Ver2.01"},
                                      {139, "0.025"},
                                      {146, "IMP-SERIAL"},
                                      {164, "8"},
                                      {179, "MODULE-1"},
                                      {192, "502"},
                                      {195, "-1.00000"},
                                      {203, "700.0000"},
                                      {211, "4.000000"},
                                      {219, "20.00000"}});
    // The stored file holds only the header; the two records exist just in the length passed,
    // which is what the count is computed from.
    setIMP(storeFile("wide.imp", wide), kHeaderSize + 58 * 2 + 1);
    EXPECT_EQ(numberOfRecords, 2);
    EXPECT_EQ(g_importFileType, 'C');
    EXPECT_STREQ(f_instrumentserialno, "IMP-SERIAL");
    EXPECT_STREQ(f_pmserialno, "MODULE-1");
    EXPECT_EQ(f_display2ndGraph, 1);
    EXPECT_EQ(f_displayingMvVMa, 1);
    // The digit 9 is 8 + 1. The first flag becomes 1, while the last keeps its bit value 8 and not
    // 1, so it must be tested for nonzero.
    EXPECT_EQ(std::vector<int>({f_VIActualorConverted, f_VIMeasureorSource, f_VIRootStatus, f_VIPtoV}),
              std::vector<int>({1, 0, 0, 8}));
    EXPECT_DOUBLE_EQ(testInstrumentAccuracy, 0.025);
    EXPECT_FLOAT_EQ(f_stdaccuracy, 0.5f);
    EXPECT_DOUBLE_EQ(g_pressureRangeZero, -1.0);
    EXPECT_DOUBLE_EQ(g_pressureRangeFull, 700.0);
    EXPECT_DOUBLE_EQ(g_bottomRangeZero, 4.0);
    EXPECT_DOUBLE_EQ(g_bottomRangeFull, 20.0);

    // Ver2.00 has four-character pressure ranges at 121 and 125, while Ver2.01 has eight-character
    // ones from 195. The nines at 195 would show up as the zero point if the version were ignored.
    const std::string narrow =
        headerOf('1', {{121, "-1.0"}, {125, "10.0"}, {131, "Ver2.00"}, {164, ";"}, {195, "99999999"}});
    setIMP(storeFile("narrow.imp", narrow), kHeaderSize);
    EXPECT_DOUBLE_EQ(g_pressureRangeZero, -1.0);
    EXPECT_DOUBLE_EQ(g_pressureRangeFull, 10.0);
    EXPECT_STREQ(f_bottomUnitText, "deg.C");
    EXPECT_EQ(f_display2ndGraph, 1);

    setMON(storeFile("after.mon", headerOf('1')), kHeaderSize);
    EXPECT_EQ(g_importFileType, 0) << "opening a .mon file after a 'C' import";
}

TEST_F(Openers, MonitorHeaderOfKorbeGivesOnlyItsSerialAndTimes)
{
    // Values from an earlier file are planted here, and the header carries a unit and a module
    // text at 108 and 110. For this family both must be passed over and the old values left
    // standing.
    reply::copyText(f_pmserialno, "OLD");
    f_topUnit = 4;
    const std::string header = headerOf('3', {{2, "KORBE-SERIAL"},
                                              {57, "01:02:2024"},
                                              {67, std::string("10:11:12\0 ", 10)},
                                              {77, "03:02:2024"},
                                              {87, std::string("13:14:15\0 ", 10)},
                                              {108, "7"},
                                              {110, "MODULE"}});
    setMON(storeFile("korbe.mon", header), kHeaderSize + 50);
    EXPECT_STREQ(f_instrumentserialno, "KORBE-SERIAL");
    EXPECT_STREQ(f_datestarted, "01:02:2024");
    EXPECT_STREQ(f_timestarted, "10:11:12");
    EXPECT_STREQ(f_datefinished, "03:02:2024");
    EXPECT_STREQ(f_timefinished, "13:14:15");
    EXPECT_STREQ(f_pmserialno, "OLD");
    EXPECT_EQ(f_topUnit, 4);
}

TEST_F(Openers, MonitorSessionIsWrittenAndOpenedBack)
{
    monitorgraph_handle = ui::loadPanel(0, 39);
    resetMonitorState();
    g_morvefor = 8;
    g_BottomLineDisplay = '6';
    g_uomSelected = 2;
    std::memcpy(g_unitAccuracy, "502", 3);
    std::memcpy(g_instrumentserialno, "IS-77", 6);
    std::memcpy(monstartdate, "01:02:2024", 10);
    std::memcpy(monstarttime, "10:11:12\0 ", 10);
    for (const char* top : {"1.5", "2.5", "3.5"}) {
        ASSERT_NE(storeMonitorReading(bytesOf(50, {{2, top}}).data()), nullptr);
    }
    // The header details are gathered before the save, and the path is queued before it as well,
    // since the save asks for its file through a popup.
    saveHeaderDetails();
    const std::string path = recordstest::kDataFolder + "session.mon";
    chooseFile(path);
    saveMonitoredRecords();

    const auto written = files::readWhole(path);
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 663u) << "513 + 3 x 50, no further byte";
    const std::string bytes(written->begin(), written->end());
    // The literal is split after the NUL because "\02" would be read as one octal escape. The
    // bottom code '6' has the value 54 and is stored as '0' + 54, which is 'f'; taking '0' off
    // again on opening restores '6'.
    EXPECT_EQ(bytes.substr(97, 26), std::string("502\x08RX3 IS\0" "2f", 13) + std::string(13, ' '));
    setMON(path, 663);
    EXPECT_EQ(numberOfRecords, 3);
    EXPECT_EQ(f_instrumentID, 8);
    EXPECT_EQ(f_bottomUnit, '6') << "the display's bottom-line code comes back";
    EXPECT_EQ(f_topUnit, 2);
    EXPECT_STREQ(f_instrumentserialno, "IS-77");
    EXPECT_STREQ(f_timestarted, "10:11:12");
    EXPECT_STREQ(f_datestarted, "01:02:2024");
}

}  // namespace
