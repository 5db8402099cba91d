// The export of stored record files: the session of the export panel, the
// Word text file and the start of the Word program, the cells written to
// Excel over DDE (seen by a stand-in Excel served in this test program)
// and the program paths kept in the configuration image.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "morvetin/certificates/excel_export.h"
#include "morvetin/certificates/export.h"
#include "morvetin/certificates/export_state.h"
#include "morvetin/certificates/office_paths.h"
#include "morvetin/shell/config_image.h"
#include "platform/clock.h"
#include "platform/dde.h"
#include "platform/events.h"
#include "tests/private_dde.h"
#include "tests/records/records_fixture.h"

namespace {

namespace fs = std::filesystem;
using recordstest::bytesOf;
using recordstest::headerOf;

constexpr int kTypeRing = 3;
constexpr int kOk = 4;
constexpr int kCancel = 5;
constexpr int kPathsPanel = 41;
constexpr int kExcelBox = 2;
constexpr int kPathsOk = 3;
constexpr int kPathsCancel = 4;
constexpr int kExcelBrowse = 5;
constexpr int kWordBox = 6;
constexpr int kRx3proFamily = 1;
constexpr int kConvertItem = 16;  // on the RX3PRO's menu bar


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

    explicit RecordingProgram(const fs::path& folder)
        : program(folder / "office-program"), argsFile(folder / "args.txt")
    {
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << argsFile.string()
                               << ".tmp'\nmv '"
                               << argsFile.string() << ".tmp' '" << argsFile.string() << "'\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    // The arguments of the run, waiting a while for the program to write them.
    std::vector<std::string> arguments() const
    {
        for (int wait = 0; wait < 500 && !fs::exists(argsFile); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::string> lines;
        std::ifstream in(argsFile);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

// A stored path: the text blank-padded to 100 characters.
void storePath(char (&path)[101], const std::string& text)
{
    std::memset(path, ' ', 100);
    std::memcpy(path, text.data(), text.size());
    path[100] = '\0';
}

// The stand-in Excel: serves "excel" and records what it is told. It takes
// conversations on the system topic and, when the workbook opens, on the
// workbook's topic.
struct StandInExcel {
    struct Seen {
        dde::TransactionKind kind;
        std::string topic;
        std::string item;
        std::string data;
    };
    std::vector<Seen> seen;
    bool workbookOpens = true;

    void serve()
    {
        ASSERT_EQ(dde::registerServer(kExcelService,
                                      [this](const dde::Transaction& t, std::string&) {
                                          if (t.kind == dde::TransactionKind::Disconnect) {
                                              return 1;
                                          }
                                          seen.push_back({t.kind, t.topic, t.item, t.data});
                                          const bool workbook = t.topic == kWorkbook;
                                          return t.topic == kExcelSystemTopic || (workbook && workbookOpens) ? 1 : 0;
                                      }),
                  dde::Status::Ok);
    }
    ~StandInExcel() { dde::unregisterServer(kExcelService); }

    std::vector<Seen> pokes() const
    {
        std::vector<Seen> writes;
        for (const Seen& s : seen) {
            if (s.kind == dde::TransactionKind::Poke) {
                writes.push_back(s);
            }
        }
        return writes;
    }
};

class Export : public recordstest::RecordsTest {
protected:
    void SetUp() override
    {
        testdde::ensureEventLoopAndPrivateDde("export", "certificates_tests");
        registerExportCallbacks();
        RecordsTest::SetUp();
        resetExportState();
        work_ = fs::temp_directory_path() / ("morvetin-export-" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
        shelltest::openMainWindow(kRx3proFamily);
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

    static void expectSessionEnded()
    {
        EXPECT_EQ(displayMsPanel, 0);
        EXPECT_EQ(msFileConvertPanel, 0);
        EXPECT_FALSE(ui::timersSuspended());
    }

    fs::path work_;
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
    ui::commit(msFileConvertPanel, kCancel);
    expectSessionEnded();
}

// ---- Word ----

TEST_F(Export, WordTextOfALogFileIsSavedBesideItAndWordIsStartedWithIt)
{
    const RecordingProgram word(work_);
    storePath(msWordPath, word.program.string());
    const std::string path = storeFile("run.log", rx3proLog({kThreeRecords[0], kThreeRecords[2]}));
    openSession(path, 1);
    ui::commit(msFileConvertPanel, kOk);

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
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"Word Doc / File saved with .doc extension"});
    EXPECT_EQ(word.arguments(), std::vector<std::string>{files::map(msMorveFileName).string()});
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
    storePath(msWordPath, (work_ / "no-such-word").string());
    openSession(storeFile("half.imp", bytes + std::string(1, '\0')), 1);
    ui::commit(msFileConvertPanel, kOk);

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

TEST_F(Export, WordThatCannotBeStartedIsReportedAndTheFileStays)
{
    storePath(msWordPath, (work_ / "no-such-word").string());
    openSession(storeFile("run.log", rx3proLog(kThreeRecords)), 1);
    ui::commit(msFileConvertPanel, kOk);
    EXPECT_EQ(popupTexts(), (std::vector<std::string>{"Word Doc / File saved with .doc extension",
                                                      "Word Doc / Path for Word"}));
    EXPECT_TRUE(files::exists(recordstest::kDataFolder + "run.doc"));
    expectSessionEnded();
}

// A .doc that cannot be written is not announced as saved, and Word is not
// started on it.
TEST_F(Export, WordFileThatCannotBeWrittenIsReported)
{
    const RecordingProgram word(work_);
    storePath(msWordPath, word.program.string());
    fs::create_directories(files::map(recordstest::kDataFolder + "run.doc"));
    openSession(storeFile("run.log", rx3proLog(kThreeRecords)), 1);
    ui::commit(msFileConvertPanel, kOk);
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"Word Doc / Error opening file"});
    EXPECT_FALSE(fs::exists(word.argsFile));
    expectSessionEnded();
}

// ---- Excel ----

TEST_F(Export, ExcelIsStartedAndToldToOpenTheWorkbookThenGetsEveryCell)
{
    const RecordingProgram excel(work_);
    storePath(msExcelPath, excel.program.string());
    StandInExcel stand;
    stand.serve();
    const std::string path = storeFile("run.log", rx3proLog(kThreeRecords));
    openSession(path, 0);
    ui::commit(msFileConvertPanel, kOk);

    EXPECT_EQ(excel.arguments(), std::vector<std::string>{});
    ASSERT_GE(stand.seen.size(), 3u);
    EXPECT_EQ(stand.seen[0].kind, dde::TransactionKind::Connect);
    EXPECT_EQ(stand.seen[0].topic, "system");
    EXPECT_EQ(stand.seen[1].kind, dde::TransactionKind::Execute);
    EXPECT_EQ(stand.seen[1].data, "[OPEN(\"c:\\morvetin\\data\\morvetin.xls\")]");
    EXPECT_EQ(stand.seen[2].kind, dde::TransactionKind::Connect);
    EXPECT_EQ(stand.seen[2].topic, "c:\\morvetin\\data\\morvetin.xls");

    std::string blanks;
    for (int row = 0; row < 53; ++row) {
        blanks += " \n";
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"R11C1:R53C4", blanks},
        {"R1C3:R1C3", path + "\n"},
        {"R3C1:R3C1", "Calibrator S/No:\n"},
        {"R3C3:R3C3", "CAL-SERIAL-01\n"},
        {"R4C1:R4C1", "Pressure Mod. S/No:\n"},
        {"R4C3:R4C3", "PM-0002-FGHIJ\n"},
        {"R6C1:R6C1", "Start Time / Date :\n"},
        {"R6C3:R6C3", "09:30:15\n"},
        {"R6C4:R6C4", "01/02/07\n"},
        {"R7C1:R7C1", "End Time / Date :\n"},
        {"R7C3:R7C3", "09:30:25\n"},
        {"R7C4:R7C4", "01/02/07\n"},
        {"R10C1:R10C1", "Time\n"},
        {"R10C2:R10C2", "bar      \n"},
        {"R10C3:R10C3", "  %      \n"},
        {"R10C4:R10C4", "Limit\n"},
        {"R11C1:R13C1", std::string("09:30:15\n09:30:20\n09:30:25\0", 27)},
        {"R11C2:R13C2", "12.345000\n12.500000\n13.000000\n"},
        {"R11C3:R13C3", "1.500000\n2.500000\n3.500000"},
        {"R11C4:R13C4", std::string(" \nH\n \0", 6)},
    };
    const auto pokes = stand.pokes();
    ASSERT_EQ(pokes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pokes[i].topic, kWorkbook);
        EXPECT_EQ(pokes[i].item, expected[i].first);
        EXPECT_EQ(pokes[i].data, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(popupTexts().size(), 1u) << "only the notice before Excel starts";
    expectSessionEnded();
}

// The headings and second values that depend on the family and the kind
// of second value: a KRT581 switch and an RX3PRO altitude.
TEST_F(Export, ExcelHeadingsAndSecondValuesFollowTheFile)
{
    const auto krtRecord = [](const std::string& second) {
        return bytesOf(68, {{0, "  12.345"}, {23, second}, {35, " "}, {39, "09:30:15 01/02/2007"}});
    };
    const std::string krt581 = headerOf('9', {{2, "KRT-SERIAL-16CHR"}, {85, "MODULE-SER-13"}, {108, "4"}, {109, "5"}}) +
                               krtRecord("   0.000") + krtRecord("   1.000") + std::string(1, '\0');
    const auto altitudeRecord = [](const std::string& altitude) {
        return bytesOf(57,
                       {{0, "093015010207"}, {12, "  12.345"}, {22, "bar"}, {30, "Local"}, {35, altitude}, {43, "m"}});
    };
    const std::string altitude = headerOf('1', {{2, "CAL-SERIAL-01"}, {96, "PM-0002-FGHIJ"}, {112, ">"}}) +
                                 altitudeRecord("  120.5") + altitudeRecord("  -----") + std::string(1, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> cells;
    };
    const Case cases[] = {
        {"krt.log", krt581,
         {{"R3C3:R3C3", "KRT-SERIAL-16CHR\n"}, {"R4C3:R4C3", "MODULE-SER   \n"}, {"R6C3:R6C3", "09:30:15\n"},
          {"R6C4:R6C4", "01/02/07\n"}, {"R10C2:R10C2", "kPa      \n"}, {"R10C3:R10C3", "Switch   \n"},
          {"R11C3:R12C3", "*OPEN*\n*CLOSED*"}}},
        {"altitude.log", altitude,
         {{"R10C2:R10C2", "bar      \n"}, {"R10C3:R10C3", "Local(m )\n"}, {"R11C3:R12C3", "120.500000\n-"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInExcel stand;
        stand.serve();
        openSession(storeFile(c.name, c.bytes), 0);
        ui::commit(msFileConvertPanel, kOk);
        std::map<std::string, std::string> written;
        for (const auto& poke : stand.pokes()) {
            written[poke.item] = poke.data;
        }
        for (const auto& [item, data] : c.cells) {
            EXPECT_EQ(written[item], data) << item;
        }
        popups::takeShown();
    }
}

TEST_F(Export, CellNamesFollowTheLanguage)
{
    struct Case {
        std::uint8_t language;
        const char* pathCell;
        const char* values;
    };
    const Case cases[] = {{2, "Z1S3:Z1S3", "Z11S2:Z13S2"}, {3, "L1C3:L1C3", "L11C2:L13C2"},
                          {5, "R1C3:R1C3", "R11C2:R13C2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        whichLanguage = c.language;
        StandInExcel stand;
        stand.serve();
        openSession(storeFile("run.log", rx3proLog(kThreeRecords)), 0);
        ui::commit(msFileConvertPanel, kOk);
        const auto pokes = stand.pokes();
        ASSERT_EQ(pokes.size(), 20u);
        EXPECT_EQ(pokes[1].item, c.pathCell);
        EXPECT_EQ(pokes[17].item, c.values);
        popups::takeShown();
    }
}

TEST_F(Export, ExcelThatDoesNotAnswerEndsTheSessionWithTheReason)
{
    clk::useTestClock();
    openSession(storeFile("run.log", rx3proLog(kThreeRecords)), 0);
    ui::commit(msFileConvertPanel, kOk);
    EXPECT_EQ(popupTexts().back(), "Excel path / Please check path for excel ");
    expectSessionEnded();

    StandInExcel stand;
    stand.workbookOpens = false;
    stand.serve();
    openSession(storeFile("run.log", rx3proLog(kThreeRecords)), 0);
    ui::commit(msFileConvertPanel, kOk);
    EXPECT_EQ(popupTexts().back(), "connect / Connection to Work Sheet failed.");
    EXPECT_TRUE(stand.pokes().empty());
    expectSessionEnded();
}

// ---- program paths ----

class OfficePaths : public Export {
protected:
    void SetUp() override
    {
        Export::SetUp();
        std::memcpy(CFG_PATH, CFG_PATHS[kRx3proFamily].data(), sizeof CFG_PATH);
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
    expected.replace(460, 100, std::string(msWordPath, 100));  // the default, blank-padded
    expected[1451] = '\0';
    EXPECT_EQ(configFile(), expected);
    const std::string defaultWord = "c:\\Program Files\\Microsoft Office\\Office\\winword ";
    EXPECT_EQ(std::string(msWordPath), defaultWord + std::string(100 - defaultWord.size(), ' '));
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
