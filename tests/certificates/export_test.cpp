// The export of stored record files: the session of the export panel, the
// Word text file, the workbook for Excel read back cell by cell, the start
// of the configured programs (stand-ins here) and the program paths kept in
// the configuration image.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "morvetin/certificates/excel_export.h"
#include "morvetin/certificates/export.h"
#include "morvetin/certificates/office_paths.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/export_state.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/zip_archive.h"
#include "tests/certificates/other_writers.h"
#include "tests/certificates/prepared_workbook.h"
#include "tests/certificates/xlsx_reader.h"
#include "tests/family_numbers.h"
#include "tests/platform/refusing_disk.h"
#include "tests/records/records_fixture.h"

namespace {

namespace fs = std::filesystem;
using recordstest::bytesOf;
using recordstest::headerOf;

constexpr int kTypeRing = 3;
constexpr int kConvertOk = 4;
constexpr int kConvertCancel = 5;
constexpr int kPathsPanel = 41;
constexpr int kExcelBox = 2;
constexpr int kPathsOk = 3;
constexpr int kPathsCancel = 4;
constexpr int kExcelBrowse = 5;
constexpr int kWordBox = 6;
constexpr int kConvertItem = 16;  // on the RX3PRO's menu bar
constexpr int kExcel = 0;         // the choices of the type ring
constexpr int kWord = 1;

// An RX3PRO .log record: time hhmmss and date DDMMYY, value, unit, second
// value and range flag at their offsets.
std::string rx3proRecord(const std::string& time, const std::string& value, const std::string& second, char flag)
{
    return bytesOf(57, {{0, time + "010207"}, {12, value}, {21, "bar"}, {34, second}, {47, std::string(1, flag)}});
}

// An RX3PRO .log file with a percent second value (code '4').
std::string rx3proLog(const std::vector<std::string>& records)
{
    std::string bytes = headerOf('1', {{2, "CAL-SERIAL-01"}, {82, "SN-0001-ABCDE"}, {96, "PM-0002-FGHIJ"}, {112, "4"}});
    for (const std::string& record : records) {
        bytes += record;
    }
    return bytes + std::string(1, '\0');
}

const std::vector<std::string> kThreeRecords = {
    rx3proRecord("093015", "  12.345", "   1.500", ' '),
    rx3proRecord("093020", "  12.500", "   2.500", 'H'),
    rx3proRecord("093025", "  13.000", "   3.500", ' '),
};

// A script that writes the arguments it was started with, one a line.
struct RecordingProgram {
    fs::path program;
    fs::path argsFile;

    void install(const fs::path& folder)
    {
        program = folder / "office-program";
        argsFile = folder / "args.txt";
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << argsFile.string()
                               << ".tmp'\nmv '" << argsFile.string() << ".tmp' '" << argsFile.string() << "'\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    // The arguments of the run, waiting a while for the program to write
    // them; the next run writes afresh.
    std::vector<std::string> takeArguments() const
    {
        for (int wait = 0; wait < 6000 && !fs::exists(argsFile); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::string> lines;
        std::ifstream in(argsFile);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        fs::remove(argsFile);
        return lines;
    }
};

// A program that prepares workbooks, and how it writes one at a path.
struct OtherWriter {
    const char* name;
    std::string (*write)(const fs::path&);
};

// A stored path: the text blank-padded to 100 characters.
void storePath(char (&path)[101], const std::string& text)
{
    std::memset(path, ' ', 100);
    std::memcpy(path, text.data(), text.size());
    path[100] = '\0';
}

class Export : public recordstest::RecordsTest {
protected:
    void SetUp() override
    {
        registerExportCallbacks();
        RecordsTest::SetUp();
        work_ = fs::temp_directory_path() / ("morvetin-export-" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
        shelltest::openMainWindow(kRx3pro);
        // No test starts the person's own office programs: a program that
        // does nothing stands in unless a test records what is started.
        office_.install(work_);
        storePath(msExcelPath, "true");
        storePath(msWordPath, "true");
    }

    void recordStartedPrograms()
    {
        storePath(msExcelPath, office_.program.string());
        storePath(msWordPath, office_.program.string());
    }

    void TearDown() override
    {
        if (displayMsPanel == 1) {
            endExportSession();
        }
        clk::useRealClock();
        fs::remove_all(work_);
        RecordsTest::TearDown();
    }

    // Chooses the file with the "Convert" command and picks the program.
    void openSession(const std::string& path, int type)
    {
        chooseFile(path);
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, kConvertItem));
        ASSERT_EQ(displayMsPanel, 1);
        ui::setValue(msFileConvertPanel, kTypeRing, type);
        ui::commit(msFileConvertPanel, kTypeRing);
    }

    static std::vector<std::string> popupTexts()
    {
        std::vector<std::string> texts;
        for (const popups::Shown& shown : popups::takeShown()) {
            if (shown.request.kind != popups::Kind::File) {
                texts.push_back(shown.request.title + " / " + shown.request.text);
            }
        }
        return texts;
    }

    // Puts the zip of `members` in place as the person's prepared workbook;
    // returns its bytes.
    static std::string prepare(const std::vector<ziparchive::Member>& members)
    {
        EXPECT_TRUE(ziparchive::write(files::map(kPreparedWorkbook), members));
        return preparedBytes();
    }

    static std::string prepareBytes(const std::string& bytes)
    {
        std::ofstream(files::map(kPreparedWorkbook), std::ios::binary | std::ios::trunc) << bytes;
        return preparedBytes();
    }

    static std::string preparedBytes()
    {
        const auto bytes = files::readWhole(kPreparedWorkbook);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "";
    }

    // The notice of an Excel export that wrote `written`.
    static std::string notice(const fs::path& written)
    {
        return "Excel conversion / The software will write to a copy of the predefined file, morvetin.xlsx (a new "
               "workbook when there is none), and open it in Excel:\n" +
               written.string() + "\n It is up to the user to store this in the desired file, other than the "
                                  "default file.";
    }

    // The workbooks the exports wrote into the data folder.
    static std::vector<fs::path> writtenWorkbooks()
    {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(files::map(recordstest::kDataFolder))) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("morvetin-") && name.ends_with(".xlsx")) {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // The one workbook the last export wrote, taken away for the next.
    fs::path takeWrittenWorkbook() const
    {
        const std::vector<fs::path> written = writtenWorkbooks();
        EXPECT_EQ(written.size(), 1u);
        if (written.size() != 1) {
            return {};
        }
        const fs::path taken = work_ / written[0].filename();
        fs::rename(written[0], taken);
        return taken;
    }

    // Exports a log into a copy of the workbook `writer` prepares; the copy,
    // taken away under the writer's name.
    fs::path exportFromPreparedBy(const OtherWriter& writer)
    {
        EXPECT_EQ(writer.write(files::map(kPreparedWorkbook)), "");
        openSession(storeFile("run.log", rx3proLog(kThreeRecords)), kExcel);
        ui::commit(msFileConvertPanel, kConvertOk);
        popupTexts();
        const fs::path copy = work_ / (std::string(writer.name) + ".xlsx");
        fs::rename(takeWrittenWorkbook(), copy);
        return copy;
    }

    static void expectSessionEnded()
    {
        EXPECT_EQ(displayMsPanel, 0);
        EXPECT_EQ(msFileConvertPanel, 0);
        EXPECT_FALSE(ui::timersSuspended());
    }

    fs::path work_;
    RecordingProgram office_;
};

// ---- the session ----

TEST_F(Export, RefusesFilesItCannotExportAndLeavesTheTimersRunning)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* popup;
    };
    const Case cases[] = {
        {"empty.log", rx3proLog({}), "Excel/Word conversion / File empty"},
        {"notes.txt", rx3proLog(kThreeRecords), "File Extension / Invalid file extension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooseFile(storeFile(c.name, c.bytes));
        msFileCof();
        EXPECT_EQ(popupTexts(), std::vector<std::string>{c.popup});
        expectSessionEnded();
    }
    chooseFile(recordstest::kDataFolder + "missing.log");
    msFileCof();
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"File Error / Cannot get size"});
    expectSessionEnded();
}

TEST_F(Export, OpenSessionIgnoresASecondConvertAndCancelEndsIt)
{
    openSession(storeFile("RUN.LOG", rx3proLog(kThreeRecords)), 0);
    EXPECT_TRUE(ui::timersSuspended());
    EXPECT_EQ(ui::textValue(msFileConvertPanel, 2), recordstest::kDataFolder + "RUN.LOG");
    const int panel = msFileConvertPanel;
    msFileCof();
    EXPECT_EQ(msFileConvertPanel, panel);
    ui::commit(msFileConvertPanel, kConvertCancel);
    expectSessionEnded();
}

// ---- Word ----

TEST_F(Export, WordTextOfALogFileIsSavedBesideItAndWordIsStartedWithIt)
{
    recordStartedPrograms();
    const std::string path = storeFile("run.log", rx3proLog({kThreeRecords[0], kThreeRecords[2]}));
    openSession(path, 1);
    ui::commit(msFileConvertPanel, kConvertOk);

    const std::string expected = "Filename       : c:\\morvetin\\data\\run.log\n"
                                 "SN-0001-ABCDE\n"
                                 "PM-0002-FGHIJ\n"
                                 "Start Time / Date : 09:30:15 01/02/2007\n"
                                 "End Time / Date : 09:30:25 01/02/2007\n"
                                 "09:30:15 01/02/07 " +
                                 kThreeRecords[0].substr(12, 34) +
                                 "\n"
                                 "09:30:25 01/02/07 " +
                                 kThreeRecords[2].substr(12, 34) + "\n";
    const auto doc = files::readWhole(recordstest::kDataFolder + "run.doc");
    ASSERT_TRUE(doc);
    EXPECT_EQ(std::string(doc->begin(), doc->end()), expected);
    EXPECT_EQ(msIndex, static_cast<int>(expected.size()));
    EXPECT_EQ(msMorveFileName, recordstest::kDataFolder + "run.doc");
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"Word Doc / File saved with .doc extension\n" +
                                                     files::map(recordstest::kDataFolder + "run.doc").string()});
    EXPECT_EQ(office_.takeArguments(), std::vector<std::string>{files::map(msMorveFileName).string()});
    expectSessionEnded();
}

// An import of type 'C': the first half are marked events, listed before
// the start line with their text cut at the mark.
TEST_F(Export, WordTextOfASecondHalfImportListsTheFirstHalfBeforeTheStart)
{
    const auto record = [](const std::string& time, const std::string& text) {
        return bytesOf(58, {{6, time}, {12, "010207"}, {20, text}});
    };
    const std::vector<std::string> records = {
        record("093005", "  99.000\x11tail"), record("093010", "  98.000 bar"),
        record("093025", "  12.345 bar"), record("093035", "  12.500 bar")};
    std::string bytes = headerOf('1', {{75, "C"}, {146, "SN-0001-ABCDE"}, {179, "PM-0002-FGHIJ"}});
    for (const std::string& r : records) {
        bytes += r;
    }
    openSession(storeFile("half.imp", bytes + std::string(1, '\0')), 1);
    ui::commit(msFileConvertPanel, kConvertOk);

    const auto text = [&records](int i) { return records[static_cast<std::size_t>(i)].substr(20, 32); };
    const std::string expected = "Filename       : c:\\morvetin\\data\\half.imp\n"
                                 "SN-0001-ABCDE\nPM-0002-FGHIJ\n"
                                 "093005010207  99.000" + std::string(24, ' ') + "\n" +
                                 "093010010207" + text(1) + "\n" +
                                 "Start Time / Date : 09:30:25 01/02/2007\n"
                                 "End Time / Date : 09:30:35 01/02/2007\n"
                                 "09:30:25 01/02/07 " + text(2) + "\n" +
                                 "09:30:35 01/02/07 " + text(3) + "\n";
    const auto doc = files::readWhole(recordstest::kDataFolder + "half.doc");
    ASSERT_TRUE(doc);
    EXPECT_EQ(std::string(doc->begin(), doc->end()), expected);
}

// The word processors of this system read plain text as UTF-8: letters
// beyond ASCII are written so.
TEST_F(Export, WordTextIsWrittenAsUtf8)
{
    whichLanguage = 3;
    openSession(storeFile("run.log", rx3proLog(kThreeRecords)), 1);
    ui::commit(msFileConvertPanel, kConvertOk);
    const auto doc = files::readWhole(recordstest::kDataFolder + "run.doc");
    ASSERT_TRUE(doc);
    const std::string text(doc->begin(), doc->end());
    EXPECT_NE(text.find("\nHeure / date d\xC3\xA9" "but : 09:30:15 01/02/2007\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\xE9'), std::string::npos);
}

// A .doc that cannot be written is not announced as saved, and Word is not
// started on it.
TEST_F(Export, WordFileThatCannotBeWrittenIsReported)
{
    recordStartedPrograms();
    fs::create_directories(files::map(recordstest::kDataFolder + "run.doc"));
    openSession(storeFile("run.log", rx3proLog(kThreeRecords)), 1);
    ui::commit(msFileConvertPanel, kConvertOk);
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"Word Doc / Error opening file\nIs a directory"});
    EXPECT_FALSE(fs::exists(office_.argsFile));
    expectSessionEnded();
}

// ---- Excel ----

using xlsxtest::Sheet;
using xlsxtest::Value;

struct ExpectedRow {
    std::string time;
    double value;
    std::optional<Value> second;  // none: the file has no second value
    std::string range;
};

// What a record file should give in the workbook: the header cells, the
// headings and one row per exported record.
struct ExpectedWorkbook {
    std::string calibrator;
    std::string module;
    std::string startTime;
    std::string startDate;
    std::string endTime;
    std::string endDate;
    std::string valueHeading;
    std::string secondHeading;
    std::vector<ExpectedRow> rows;
};

Sheet sheetOf(const std::string& recordFile, const ExpectedWorkbook& w)
{
    Sheet sheet = {
        {{1, 3}, recordFile},
        {{3, 1}, "Calibrator S/No:"}, {{3, 3}, w.calibrator},
        {{4, 1}, "Pressure Mod. S/No:"}, {{4, 3}, w.module},
        {{6, 1}, "Start Time / Date :"}, {{6, 3}, w.startTime}, {{6, 4}, w.startDate},
        {{7, 1}, "End Time / Date :"}, {{7, 3}, w.endTime}, {{7, 4}, w.endDate},
        {{10, 1}, "Time"}, {{10, 2}, w.valueHeading}, {{10, 3}, w.secondHeading}, {{10, 4}, "Limit"},
    };
    int row = 11;
    for (const ExpectedRow& r : w.rows) {
        sheet[{row, 1}] = r.time;
        sheet[{row, 2}] = r.value;
        if (r.second) {
            sheet[{row, 3}] = *r.second;
        }
        sheet[{row, 4}] = r.range;
        ++row;
    }
    return sheet;
}

// Cells missing, surplus or different, one line each.
std::vector<std::string> differences(const Sheet& actual, const Sheet& expected)
{
    std::vector<std::string> lines;
    for (const auto& [cell, value] : expected) {
        const auto found = actual.find(cell);
        if (found == actual.end()) {
            lines.push_back("missing " + xlsxtest::describe(cell, value));
        } else if (found->second != value) {
            lines.push_back("wrong " + xlsxtest::describe(cell, found->second) + ", wanted " +
                            xlsxtest::describe(cell, value));
        }
    }
    for (const auto& [cell, value] : actual) {
        if (expected.count(cell) == 0) {
            lines.push_back("surplus " + xlsxtest::describe(cell, value));
        }
    }
    return lines;
}

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// The record files of each type, from two families or more, and every cell
// their workbook should hold: numbers as numbers, texts as texts.
TEST_F(Export, WorkbookHoldsEveryCellOfTheRecordFile)
{
    const auto krtRecord = [](const std::string& second) {
        return bytesOf(68, {{0, "  12.345"}, {23, second}, {35, " "}, {39, "09:30:15 01/02/2007"}});
    };
    const auto altitudeRecord = [](const std::string& altitude) {
        return bytesOf(57,
                       {{0, "093015010207"}, {12, "  12.345"}, {22, "bar"}, {30, "Local"}, {35, altitude}, {43, "m"}});
    };
    const auto importRecord = [](const std::string& time, const std::string& value, const std::string& second,
                                 const std::string& flag) {
        return bytesOf(58, {{6, time}, {12, "010207"}, {18, flag}, {20, value}, {29, "bar"}, {40, second}});
    };
    // An RX3 IS .log record whose second value is a switch, headed by its name.
    const auto isLogRecord = [](const std::string& time, const std::string& value, const std::string& state,
                                const std::string& flag) {
        return bytesOf(55, {{1, time}, {10, "010207"}, {17, value}, {26, "bar"}, {34, "Switch"}, {41, state},
                            {51, flag}});
    };
    const auto isImportRecord = [](const std::string& time, const std::string& value, const std::string& flag) {
        return bytesOf(52, {{0, time}, {9, "010207"}, {16, value}, {25, "bar"}, {36, "1.500"}, {50, flag}});
    };
    const auto monitorHeader = [](char family, const recordstest::Fields& more) {
        recordstest::Fields fields = {{57, "01/02/2007"}, {67, "09:30:15"}, {77, "01/02/2007"}, {87, "09:31:15"}};
        fields.insert(fields.end(), more.begin(), more.end());
        return headerOf(family, fields);
    };
    const std::string end(1, '\0');

    struct Case {
        const char* name;
        std::string bytes;
        ExpectedWorkbook workbook;
    };
    const Case cases[] = {
        {"rx3pro.log", rx3proLog(kThreeRecords),
         {"CAL-SERIAL-01", "PM-0002-FGHIJ", "09:30:15", "01/02/07", "09:30:25", "01/02/07", "bar      ", "  %      ",
          {{"09:30:15", 12.345, 1.5, " "}, {"09:30:20", 12.5, 2.5, "H"}, {"09:30:25", 13.0, 3.5, " "}}}},
        {"krt.log",
         headerOf('9', {{2, "KRT-SERIAL-16CHR"}, {85, "MODULE-SER-13"}, {108, "4"}, {109, "5"}}) +
             krtRecord("   0.000") + krtRecord("   1.000") + end,
         {"KRT-SERIAL-16CHR", "MODULE-SER   ", "09:30:15", "01/02/07", "09:30:15", "01/02/07", "kPa      ",
          "Switch   ", {{"09:30:15", 12.345, "*OPEN*", " "}, {"09:30:15", 12.345, "*CLOSED*", " "}}}},
        {"altitude.log",
         headerOf('1', {{2, "CAL-SERIAL-01"}, {96, "PM-0002-FGHIJ"}, {112, ">"}}) + altitudeRecord("  120.5") +
             altitudeRecord("  -----") + end,
         {"CAL-SERIAL-01", "PM-0002-FGHIJ", "09:30:15", "01/02/07", "09:30:15", "01/02/07", "bar      ", "Local(m )",
          {{"09:30:15", 12.345, 120.5, " "}, {"09:30:15", 12.345, "-", " "}}}},
        // An import of type 'C': only its second half is exported.
        {"half.imp",
         headerOf('1', {{2, "CAL-SERIAL-01"}, {75, "C"}, {146, "SN-0001-ABCDE"}, {164, "4"}, {179, "PM-0002-FGHIJ"}}) +
             importRecord("093005", "  99.000", "  9.000", " ") + importRecord("093010", "  98.000", "  8.000", " ") +
             importRecord("093025", "  12.345", "  1.500", "H") + importRecord("093035", "  12.500", "  2.500", " ") +
             end,
         {"CAL-SERIAL-01", "PM-0002-FGHIJ", "09:30:25", "01/02/07", "09:30:35", "01/02/07", "bar      ", "  %      ",
          {{"09:30:25", 12.345, 1.5, "H"}, {"09:30:35", 12.5, 2.5, " "}}}},
        {"is.imp",
         headerOf('8', {{2, "IS-SERIAL-001"}}) + blanks(41) + isImportRecord("09:30:15", "  12.345", "H") +
             isImportRecord("09:30:45", "  12.500", " ") + end,
         {"IS-SERIAL-001", blanks(13), "09:30:15", "01/02/07", "09:30:45", "01/02/07", "bar      ", "  %      ",
          {{"09:30:15", 12.345, 1.5, "H"}, {"09:30:45", 12.5, 1.5, " "}}}},
        // A VLM monitor file keeps its times as six digits.
        {"vlm.mon",
         monitorHeader('2', {{2, "VLM-SERIAL-01"}, {108, "0"}, {109, "3"}}) +
             bytesOf(50, {{0, "  12.345"}, {23, "  1.500"}, {35, "H"}}) +
             bytesOf(50, {{0, "  12.500"}, {23, "  2.500"}, {35, " "}}),
         {"VLM-SERIAL-01", "VLM-SERIAL-01", "093015  ", "01/02/2007", "093115  ", "01/02/2007", "bar      ",
          " %       ", {{blanks(8), 12.345, 1.5, "H"}, {blanks(8), 12.5, 2.5, " "}}}},
        {"rx3pro.mon",
         monitorHeader('1', {{2, "CAL-SERIAL-01"}, {110, "PM-0002-FGHIJ"}}) +
             bytesOf(50, {{2, "  12.345"}, {11, "bar"}, {23, "  1.500"}, {36, "H"}, {41, "4"}}) +
             bytesOf(50, {{2, "  12.500"}, {11, "bar"}, {23, "  2.500"}, {36, " "}, {41, "4"}}),
         {"CAL-SERIAL-01", "PM-0002-FGHIJ", "09:30:15", "01/02/2007", "09:31:15", "01/02/2007", "bar      ",
          "  %      ", {{blanks(8), 12.345, 1.5, "H"}, {blanks(8), 12.5, 2.5, " "}}}},
        {"rx3is.log",
         headerOf('8', {{2, "IS-SERIAL-001"}, {96, "PM-0002-FGHIJ"}, {112, "9"}}) +
             isLogRecord("09:30:15", "  12.345", "*OPEN*", "H") + isLogRecord("09:30:45", "  12.500", "CLOSED", " ") +
             end,
         {"IS-SERIAL-001", "PM-0002-FGHIJ", "09:30:15", "01/02/07", "09:30:45", "01/02/07", "bar      ",
          "Switch   ", {{"09:30:15", 12.345, "*OPEN*", "H"}, {"09:30:45", 12.5, "*CLOSED*", " "}}}},
        // An RX3 IS monitor file without second value: its code is 'c'.
        {"rx3is.mon",
         monitorHeader('8', {{2, "IS-SERIAL-001"}, {110, "PM-0002-FGHIJ"}}) +
             bytesOf(50, {{2, "  12.345"}, {10, "bar"}, {23, "  1.500"}, {38, "H"}, {42, "c"}}) +
             bytesOf(50, {{2, "  12.500"}, {10, "bar"}, {23, "  2.500"}, {38, " "}, {42, "c"}}),
         {"IS-SERIAL-001", "PM-0002-FGHIJ", "09:30:15", "01/02/2007", "09:31:15", "01/02/2007", "bar      ",
          blanks(9), {{blanks(8), 12.345, std::nullopt, "H"}, {blanks(8), 12.5, std::nullopt, " "}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = storeFile(c.name, c.bytes);
        openSession(path, 0);
        ui::commit(msFileConvertPanel, kConvertOk);
        const std::vector<std::string> shown = popupTexts();
        const fs::path written = takeWrittenWorkbook();
        const xlsxtest::Read read = xlsxtest::readFirstSheet(written);
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(differences(read.cells, sheetOf(path, c.workbook)), std::vector<std::string>{});
        EXPECT_EQ(shown, std::vector<std::string>{notice(files::map(recordstest::kDataFolder) / written.filename())});
        expectSessionEnded();
    }
}

// A workbook that cannot be written is reported and no program is started;
// a prepared workbook stays as it was.
TEST_F(Export, WorkbookThatCannotBeWrittenIsReported)
{
    recordStartedPrograms();
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "new");
        const std::string before = prepared ? prepare(xlsxtest::preparedWorkbook()) : "";
        openSession(storeFile("run.log", rx3proLog(kThreeRecords)), kExcel);
        files::simulateWriteFault(files::WriteFault::readOnly);
        ui::commit(msFileConvertPanel, kConvertOk);
        files::simulateWriteFault(files::WriteFault::none);
        const std::vector<std::string> shown = popupTexts();
        ASSERT_EQ(shown.size(), 1u);
        const std::string written = (files::map(recordstest::kDataFolder) / "morvetin-").string();
        EXPECT_EQ(shown[0].rfind("Excel conversion / Error opening file\ncannot write " + written, 0), 0u) << shown[0];
        EXPECT_TRUE(shown[0].ends_with(".xlsx: Read-only file system")) << shown[0];
        EXPECT_EQ(writtenWorkbooks(), std::vector<fs::path>{});
        EXPECT_EQ(preparedBytes(), before);
        EXPECT_FALSE(fs::exists(office_.argsFile));
        expectSessionEnded();
    }
}

// The person's prepared workbook is never changed: the export fills a copy
// of it, and every part of it outside the export's cells stays, read back
// here and by an independent reader that spreadsheet users rely on.
TEST_F(Export, PreparedWorkbookIsCopiedWithTheExportCellsFilledIn)
{
    const std::string before = prepare(xlsxtest::preparedWorkbook());
    fs::permissions(files::map(kPreparedWorkbook), fs::perms::owner_read);
    const std::string path = storeFile("run.log", rx3proLog(kThreeRecords));
    openSession(path, kExcel);
    ui::commit(msFileConvertPanel, kConvertOk);
    const std::vector<std::string> shown = popupTexts();
    const fs::path copy = takeWrittenWorkbook();
    EXPECT_EQ(preparedBytes(), before);
    EXPECT_EQ(shown, std::vector<std::string>{notice(files::map(recordstest::kDataFolder) / copy.filename())});

    // Rows 11 to 53 (3 records + 50) are the export's: the earlier data
    // there is gone, the notes beside it and the row beyond stay.
    Sheet expected = sheetOf(path, {"CAL-SERIAL-01", "PM-0002-FGHIJ", "09:30:15", "01/02/07", "09:30:25", "01/02/07",
                                    "bar      ", "  %      ",
                                    {{"09:30:15", 12.345, 1.5, " "}, {"09:30:20", 12.5, 2.5, "H"},
                                     {"09:30:25", 13.0, 3.5, " "}}});
    expected[{2, 1}] = "Prepared by the calibration lab";
    expected[{2, 6}] = "=SUM(B11:B100)";
    expected[{5, 5}] = "Checked";
    expected[{12, 5}] = "Checked";
    expected[{60, 2}] = 42.0;
    const xlsxtest::Read read = xlsxtest::readFirstSheet(copy);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(differences(read.cells, expected), std::vector<std::string>{});

    // The parts the fill does not touch are the prepared ones byte for
    // byte; the second sheet's formula, which refers to a filled cell,
    // keeps no stored result; the calculation chain, which would name
    // cells without formulas, is gone.
    const auto archive = ziparchive::read(copy);
    ASSERT_TRUE(archive);
    std::map<std::string, std::string> parts;
    for (const ziparchive::Member& member : archive->members) {
        parts[member.name] = member.bytes;
    }
    for (const ziparchive::Member& member : xlsxtest::preparedWorkbook()) {
        if (member.name.ends_with("Strings.xml") || member.name.ends_with("styles.xml")) {
            EXPECT_EQ(parts[member.name], member.bytes) << member.name;
        }
    }
    EXPECT_NE(parts["xl/worksheets/sheet2.xml"].find("<c r=\"A1\"><f>Data!B11*2</f></c>"), std::string::npos)
        << parts["xl/worksheets/sheet2.xml"];
    EXPECT_EQ(parts.count("xl/calcChain.xml"), 0u);
    EXPECT_EQ(parts["[Content_Types].xml"].find("calcChain"), std::string::npos);
    EXPECT_EQ(parts["xl/_rels/workbook.xml.rels"].find("calcChain"), std::string::npos);

    const std::string loaded = xlsxtest::loadedBySpreadsheetReader(copy);
    EXPECT_EQ(loaded, "sheets: Data, Summary\n"
                      "names: Readings\n"
                      "merged: E5:F5\n"
                      "computed on load: True\n"
                      "A2: Prepared by the calibration lab\n"
                      "F2: =SUM(B11:B100)\n"
                      "E5: Checked (bold)\n"
                      "B11: 12.345 (0.000)\n"
                      "A12: 09:30:20\n"
                      "C40: None\n"
                      "B60: 42\n"
                      "Summary A1: =Data!B11*2\n");
}

// Programs that people prepare workbooks with write their parts each its
// own way (openpyxl without XML declarations, LibreOffice and the
// spreadsheet library with results stored beside formulas).
const OtherWriter kOtherWriters[] = {
    {"openpyxl", xlsxtest::writeWithOpenpyxl},
    {"libxlsxwriter", xlsxtest::writeWithLibxlsxwriter},
    {"LibreOffice", xlsxtest::writeWithLibreOffice},
};

// The copy of each is well-formed XML to a strict parser and opens in
// openpyxl, and the second sheet's formula, which refers to a filled cell,
// keeps no result of the earlier data.
TEST_F(Export, CopiesOfWorkbooksPreparedByOtherProgramsAreReadByStrictReaders)
{
    for (const OtherWriter& writer : kOtherWriters) {
        SCOPED_TRACE(writer.name);
        const fs::path copy = exportFromPreparedBy(writer);
        EXPECT_EQ(xlsxtest::readByStrictReaders(copy), "Data B11: 12.345\nSummary A1: =Data!B11*2 stored: None\n");
    }
}

// LibreOffice takes a result stored with a formula as it is, whatever the
// workbook asks: opened in LibreOffice, the second sheet shows the result
// of the data filled in (12.345 * 2), not of the earlier data (222).
TEST_F(Export, LibreOfficeComputesTheSecondSheetFromTheFilledCells)
{
    if (!fs::exists("/usr/bin/soffice")) {
        GTEST_SKIP() << "LibreOffice is not installed (Debian: libreoffice-calc-nogui)";
    }
    std::vector<fs::path> copies;
    for (const OtherWriter& writer : kOtherWriters) {
        copies.push_back(exportFromPreparedBy(writer));
    }
    EXPECT_EQ(xlsxtest::computedByLibreOffice(copies, work_), "24.69\n24.69\n24.69\n");
}

// The copy is made in memory and written beside its target as every file
// of the program is: nothing of it ever lies in the temporary folder,
// where no start would find what a kill left.
TEST_F(Export, FilledCopyLeavesNothingInTheTemporaryFolder)
{
    const fs::path temporaries = work_ / "tmp";
    fs::create_directories(temporaries);
    const std::string before = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", temporaries.c_str(), 1);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, temporaries.c_str(), IN_CREATE), 0);
    prepare(xlsxtest::preparedWorkbook());
    openSession(storeFile("run.log", rx3proLog(kThreeRecords)), kExcel);
    ui::commit(msFileConvertPanel, kConvertOk);
    char events[4096];
    EXPECT_LE(::read(watch, events, sizeof events), 0) << "a file was made in the temporary folder";
    ::close(watch);
    before.empty() ? ::unsetenv("TMPDIR") : ::setenv("TMPDIR", before.c_str(), 1);
    EXPECT_EQ(writtenWorkbooks().size(), 1u);
}

// A second export writes a workbook of its own beside the first, which
// the person may have open or have renamed.
TEST_F(Export, SecondExportLeavesTheFirstWorkbookAlone)
{
    prepare(xlsxtest::preparedWorkbook());
    openSession(storeFile("run.log", rx3proLog(kThreeRecords)), kExcel);
    ui::commit(msFileConvertPanel, kConvertOk);
    const std::vector<fs::path> first = writtenWorkbooks();
    ASSERT_EQ(first.size(), 1u);
    const auto firstBytes = files::readWhole(first[0].string());
    openSession(storeFile("other.log", rx3proLog({kThreeRecords[0]})), kExcel);
    ui::commit(msFileConvertPanel, kConvertOk);
    const std::vector<fs::path> both = writtenWorkbooks();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(files::readWhole(first[0].string()), firstBytes);
}

// A full disk is named as the reason the workbook was not written.
TEST_F(Export, WorkbookOnAFullDiskSaysWhy)
{
    const fs::path data = files::map(recordstest::kDataFolder);
    const disktest::RefusingDisk full(data, disktest::RefusingDisk::Refuses::space);
    if (!full.whyNot.empty()) {
        GTEST_SKIP() << full.whyNot;
    }
    openSession(storeFile("run.log", rx3proLog(kThreeRecords)), kExcel);
    full.fillUp();
    ui::commit(msFileConvertPanel, kConvertOk);
    const std::vector<std::string> shown = popupTexts();
    ASSERT_EQ(shown.size(), 1u);
    const std::string written = (data / "morvetin-").string();
    EXPECT_TRUE(shown[0].starts_with("Excel conversion / Error opening file\ncannot write " + written)) << shown[0];
    EXPECT_TRUE(shown[0].ends_with(".xlsx: No space left on device")) << shown[0];
    expectSessionEnded();
}

// A prepared workbook that cannot be filled is named in a message; nothing
// is written, no program is started and the prepared file stays.
TEST_F(Export, PreparedWorkbookThatCannotBeFilledIsNamed)
{
    recordStartedPrograms();
    const auto withPart = [](const std::string& name, const std::string& bytes) {
        std::vector<ziparchive::Member> members = xlsxtest::preparedWorkbook();
        for (ziparchive::Member& member : members) {
            if (member.name == name) {
                member.bytes = bytes;
            }
        }
        return members;
    };
    const auto withoutPart = [](const std::string& name) {
        std::vector<ziparchive::Member> members = xlsxtest::preparedWorkbook();
        std::erase_if(members, [&name](const ziparchive::Member& member) { return member.name == name; });
        return members;
    };
    const auto withPictures = [](int count, std::size_t size) {
        std::vector<ziparchive::Member> members = xlsxtest::preparedWorkbook();
        for (int picture = 1; picture <= count; ++picture) {
            const std::string name = "xl/media/image" + std::to_string(picture) + ".png";
            members.push_back({name, std::string(size, 'p'), 0x5A210000});
        }
        return members;
    };
    const std::string shownPrepared = files::map(kPreparedWorkbook).string();
    struct Case {
        const char* name;
        std::optional<std::vector<ziparchive::Member>> members;  // none: a text file
        std::string why;
    };
    const Case cases[] = {
        {"text", std::nullopt, shownPrepared + " is not a workbook: no zip archive, or a damaged one"},
        {"no workbook", withoutPart("xl/workbook.xml"),
         shownPrepared + " is not a workbook to fill: it holds no workbook"},
        {"no sheets", withPart("xl/workbook.xml", "<workbook><sheets/></workbook>"),
         shownPrepared + " is not a workbook to fill: it has no first sheet"},
        {"sheet missing", withoutPart("xl/worksheets/sheet1.xml"),
         shownPrepared + " is not a workbook to fill: it has no first sheet"},
        {"chart sheet", withPart("xl/worksheets/sheet1.xml", "<chartsheet/>"),
         shownPrepared + " is not a workbook to fill: its first sheet is not a worksheet"},
        {"broken sheet", withPart("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row></sheetData>"),
         shownPrepared + " is not a workbook to fill: its first sheet is not well-formed: Opening and ending tag "
                         "mismatch."},
        // A few kilobytes of zip may unpack to gigabytes.
        {"part too large", withPart("xl/worksheets/sheet1.xml", std::string((32 << 20) + 1, ' ')),
         shownPrepared + " is too large to fill: its part xl/worksheets/sheet1.xml unpacks to more than 32 MB"},
        {"parts too large", withPictures(3, 22 << 20),
         shownPrepared + " is too large to fill: its parts unpack to more than 64 MB in all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = c.members ? prepare(*c.members) : prepareBytes("a text, no workbook");
        openSession(storeFile("run.log", rx3proLog(kThreeRecords)), kExcel);
        ui::commit(msFileConvertPanel, kConvertOk);
        EXPECT_EQ(popupTexts(), std::vector<std::string>{"Excel conversion / Error opening file\n" + c.why});
        EXPECT_EQ(writtenWorkbooks(), std::vector<fs::path>{});
        EXPECT_EQ(preparedBytes(), before);
        EXPECT_FALSE(fs::exists(office_.argsFile));
        expectSessionEnded();
    }
}

// A first sheet with references left empty is filled with each row and
// cell under one name of its own; one that lists a row or cell twice, a
// package with two parts of one name (letter case aside, as a package's
// readers compare them) and a sheet that would not be well-formed once
// copied are refused, naming the file. Never a copy a reader refuses.
TEST_F(Export, PreparedWorkbookWithOddNamesIsFilledWholeOrRefused)
{
    const auto withSheet = [](const std::string& from, const std::string& to) {
        std::vector<ziparchive::Member> members = xlsxtest::preparedWorkbook();
        for (ziparchive::Member& member : members) {
            if (member.name == "xl/worksheets/sheet1.xml") {
                const std::size_t at = member.bytes.find(from);
                EXPECT_NE(at, std::string::npos) << from;
                member.bytes.replace(at, from.size(), to);
            }
        }
        return members;
    };
    const auto withMember = [](const std::string& name) {
        std::vector<ziparchive::Member> members = xlsxtest::preparedWorkbook();
        members.push_back({name, R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                                 R"(<sheetData/></worksheet>)",
                           0x5A210000});
        return members;
    };
    const std::string refused = "Excel conversion / Error opening file\n" + files::map(kPreparedWorkbook).string() +
                                " is not a workbook to fill: ";
    const std::string row40 = R"(<row r="40"><c r="C40"><v>1</v></c></row>)";
    struct Case {
        const char* name;
        std::vector<ziparchive::Member> members;
        std::string why;  // "" when the copy is written
    };
    const Case cases[] = {
        {"row without its number", withSheet(R"(<row r="12">)", R"(<row r="">)"), ""},
        {"cell without its name", withSheet(R"(<c r="B12">)", R"(<c r="">)"), ""},
        {"row named twice", withSheet(row40, row40 + row40), "its first sheet lists row 40 twice or out of order"},
        {"cell named twice", withSheet(R"(<c r="C40"><v>1</v></c>)", R"(<c r="C40"><v>1</v></c><c r="C40"/>)"),
         "its first sheet lists cell C40 twice or out of order"},
        {"rows out of order", withSheet(R"(<row r="60">)", R"(<row r="39">)"),
         "its first sheet lists row 39 twice or out of order"},
        {"part twice", withMember("xl/worksheets/sheet1.xml"),
         "it holds two parts named xl/worksheets/sheet1.xml"},
        {"parts differing in letter case", withMember("XL/Worksheets/Sheet1.xml"),
         "it holds two parts named xl/worksheets/sheet1.xml and XL/Worksheets/Sheet1.xml"},
        {"prefix never declared", withSheet(R"(<row r="60">)", R"(<x:note/><row r="60">)"),
         "its part xl/worksheets/sheet1.xml would not be well-formed once filled: Namespace prefix 'x' not "
         "declared (line 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = prepare(c.members);
        openSession(storeFile("run.log", rx3proLog(kThreeRecords)), kExcel);
        ui::commit(msFileConvertPanel, kConvertOk);
        const std::vector<std::string> shown = popupTexts();
        EXPECT_EQ(preparedBytes(), before);
        if (!c.why.empty()) {
            EXPECT_EQ(shown, std::vector<std::string>{refused + c.why});
            EXPECT_EQ(writtenWorkbooks(), std::vector<fs::path>{});
            continue;
        }
        const fs::path copy = takeWrittenWorkbook();
        EXPECT_EQ(shown, std::vector<std::string>{notice(files::map(recordstest::kDataFolder) / copy.filename())});
        const xlsxtest::Read read = xlsxtest::readFirstSheet(copy);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.cells.count({12, 2}) == 1 ? read.cells.at({12, 2}) : Value(std::string("none")), Value(12.5));
        EXPECT_EQ(xlsxtest::readByStrictReaders(copy), "Data B11: 12.345\nSummary A1: =Data!B11*2 stored: None\n");
    }
}

// ---- starting the office programs ----

// The configured program gets the written file as its one argument, however
// its path is given: whole, as the Browse popup gives it, or as a name on
// PATH.
TEST_F(Export, ConfiguredProgramIsStartedWithTheWrittenFile)
{
    std::string browsed = office_.program.string();
    std::replace(browsed.begin(), browsed.end(), '/', '\\');
    const std::string pathBefore = std::getenv("PATH");
    ::setenv("PATH", (work_.string() + ":" + pathBefore).c_str(), 1);
    struct Case {
        int type;
        std::string stored;
    };
    const Case cases[] = {
        {kExcel, office_.program.string()},
        {kExcel, browsed},
        {kWord, "office-program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        storePath(c.type == kExcel ? msExcelPath : msWordPath, c.stored);
        openSession(storeFile("run.log", rx3proLog(kThreeRecords)), c.type);
        ui::commit(msFileConvertPanel, kConvertOk);
        const std::vector<fs::path> workbooks = writtenWorkbooks();
        const fs::path written = c.type == kWord ? files::map(recordstest::kDataFolder + "run.doc") : workbooks.at(0);
        EXPECT_EQ(office_.takeArguments(), std::vector<std::string>{written.string()});
        EXPECT_EQ(popupTexts().size(), 1u) << "only the notice that the file is written";
        std::for_each(workbooks.begin(), workbooks.end(), [](const fs::path& file) { fs::remove(file); });
    }
    ::setenv("PATH", pathBefore.c_str(), 1);
}

// A program that cannot start is named in a message at once, with nothing
// waited for (the test clock does not move), with the file written, which
// stays. A path on a Windows drive, as older configuration files hold,
// counts as not set, and so does an empty one: the message names the
// setting.
TEST_F(Export, ProgramThatCannotStartIsNamedAtOnceAndTheFileStays)
{
    clk::useTestClock();
    const std::string missing = (work_ / "no-such-program").string();
    const std::string windows = "c:\\Program Files\\Microsoft Office\\Office\\excel ";
    struct Case {
        int type;
        std::string stored;
        std::string message;
    };
    const Case cases[] = {
        {kExcel, missing, "Excel path / Please check path for excel \nprogram not found: " + missing},
        {kWord, "no-such-word-processor",
         "Word Doc / Path for Word\nprogram not found on PATH: no-such-word-processor"},
        {kExcel, windows,
         "Excel path / Please check path for excel \nc:\\Program Files\\Microsoft Office\\Office\\excel is a Windows "
         "path and counts as not set. Set \"MS-Excel Path\" under \"File Convert Path\"."},
        {kWord, "", "Word Doc / Path for Word\nNo program is set. Set \"MS-Word Path\" under \"File Convert Path\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        storePath(c.type == kExcel ? msExcelPath : msWordPath, c.stored);
        openSession(storeFile("run.log", rx3proLog(kThreeRecords)), c.type);
        const double before = clk::now();
        ui::commit(msFileConvertPanel, kConvertOk);
        EXPECT_EQ(clk::now(), before);
        const std::vector<std::string> shown = popupTexts();
        const fs::path written =
            c.type == kExcel ? takeWrittenWorkbook() : files::map(recordstest::kDataFolder + "run.doc");
        EXPECT_TRUE(fs::exists(written));
        ASSERT_EQ(shown.size(), 2u);
        const fs::path shownFile = files::map(recordstest::kDataFolder) / written.filename();
        EXPECT_EQ(shown[1], c.message + "\nFile written: " + shownFile.string());
        expectSessionEnded();
    }
}

// A program that cannot open the file and says so by its exit status is
// named with the file written, as soon as the event loop learns of it: the
// export does not wait for it.
TEST_F(Export, ProgramThatEndsWithAnErrorIsNamedWithTheFile)
{
    static int argc = 1;
    static char name[] = "certificates_tests";
    static char* argv[] = {name, nullptr};
    events::init(argc, argv, true);
    const fs::path failing = work_ / "cannot-open";
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    fs::permissions(failing, fs::perms::owner_all);
    storePath(msExcelPath, failing.string());
    openSession(storeFile("run.log", rx3proLog(kThreeRecords)), kExcel);
    ui::commit(msFileConvertPanel, kConvertOk);
    expectSessionEnded();
    EXPECT_EQ(popupTexts().size(), 1u) << "the notice that the file is written";
    const std::vector<fs::path> written = writtenWorkbooks();
    ASSERT_EQ(written.size(), 1u);

    std::vector<std::string> shown;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shown.empty() && std::chrono::steady_clock::now() < until) {
        events::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shown = popupTexts();
    }
    EXPECT_EQ(shown, std::vector<std::string>{"Excel path / Please check path for excel \n" + failing.string() +
                                              " could not open the file (exit status 3).\nFile written: " +
                                              written[0].string()});
}

// ---- program paths ----

class OfficePaths : public Export {
protected:
    void SetUp() override
    {
        Export::SetUp();
        const auto fresh = std::make_unique<ShellState>();  // the paths of a new image
        std::memcpy(msExcelPath, fresh->msExcelPath, sizeof msExcelPath);
        std::memcpy(msWordPath, fresh->msWordPath, sizeof msWordPath);
        std::memcpy(CFG_PATH, CFG_PATHS[kRx3pro].data(), sizeof CFG_PATH);
        stored_ = std::string(2000, 'x');
        fs::create_directories(files::map(configFileName()).parent_path());
        ASSERT_TRUE(files::writeWhole(configFileName(), stored_));
    }

    std::string configFile() const
    {
        const auto bytes = files::readWhole(configFileName());
        return bytes ? std::string(bytes->begin(), bytes->end()) : "";
    }

    std::string stored_;
};

TEST_F(OfficePaths, OkStoresBothPathsBlankPaddedAndNothingElse)
{
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, 37));
    const int panel = msPathPanel;
    ASSERT_EQ(ui::panelResource(panel), kPathsPanel);
    EXPECT_EQ(ui::textValue(panel, kWordBox), msWordPath);
    msPath();
    EXPECT_EQ(msPathPanel, panel);

    ui::setText(panel, kExcelBox, "/opt/office/calc");
    ui::commit(panel, kPathsOk);

    std::string expected = stored_;
    expected.replace(360, 100, (std::string("/opt/office/calc") + std::string(84, ' ')));
    expected.replace(460, 100, "xdg-open" + std::string(92, ' '));  // the default, blank-padded
    expected[1451] = '\0';
    EXPECT_EQ(configFile(), expected);
    EXPECT_EQ(std::string(msWordPath), "xdg-open" + std::string(92, ' '));
    EXPECT_EQ(std::string(msExcelPath), "/opt/office/calc" + std::string(84, ' '));
    EXPECT_EQ(msPathPanelOpened, 0);
    EXPECT_FALSE(ui::panelExists(panel));
}

TEST_F(OfficePaths, CancelAfterBrowseKeepsThePathsAndTheFile)
{
    const std::string excelBefore = msExcelPath;
    msPath();
    chooseFile("/opt/office/calc");
    ui::commit(msPathPanel, kExcelBrowse);
    EXPECT_EQ(ui::textValue(msPathPanel, kExcelBox), "/opt/office/calc");
    ui::commit(msPathPanel, kPathsCancel);
    EXPECT_EQ(msExcelPath, excelBefore);
    EXPECT_EQ(configFile(), stored_);
    EXPECT_EQ(msPathPanelOpened, 0);
}

}  // namespace
