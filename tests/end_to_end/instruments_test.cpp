// The program against simulated instruments that behave like instruments
// on a bench: readings that move, logging and leak tests the instrument
// times itself, the export of a stored log, procedure downloads taken or
// refused, a modem's dial results and a line that fails in the middle of
// a session. Driven through the automation channel only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "end_to_end/session.h"
#include "tests/panel_numbers.h"

namespace {

using e2e::Popup;
using e2e::Session;

constexpr int kKeypadMenuKey = 2;

// Leak graph view: the leak rate and the pressure change.
constexpr int kLeakRate = 8;
constexpr int kPressureChange = 17;
// The record viewer's table: the file's name and its number of records.
constexpr int kViewTablePanel = 46;
constexpr int kViewFileName = 3;
constexpr int kViewRecordCount = 7;
// Calibration procedure panel: its name and Export.
constexpr int kProcedurePanel = 43;
constexpr int kProcedureName = 5;
constexpr int kProcedureExport = 4;
// The modem settings in the configuration image.
constexpr std::size_t kTelephoneNumberAt = 929;
constexpr std::size_t kTelephoneNumberWidth = 40;
constexpr std::size_t kModemInUseAt = 969;
constexpr std::size_t kDialLetterAt = 970;
constexpr std::size_t kResultModeAt = 971;

// A session takes seconds on the wire; the program's messages come later.
constexpr double kSessionSeconds = 90.0;

const Popup kLogCompleted{"Logging", "Logging completed and File stored"};

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

double numberIn(const std::string& bytes, std::size_t position, std::size_t width) {
    return std::strtod(bytes.substr(position, width).c_str(), nullptr);
}

// The program started on the instrument, online, with its data folder.
void goOnline(Session& session) {
    ASSERT_NO_FATAL_FAILURE(session.start());
    ASSERT_NO_FATAL_FAILURE(session.connect());
    ASSERT_EQ(session.state()["online"].toInt(), 1);
    std::filesystem::create_directories(session.driver.root() / "data");
}

// Lets the live scan read the display, so that the display reply is the
// last reply the program holds (the first tick online also reads the
// maximum and minimum).
void scanTwice(Session& session) {
    for (int tick = 0; tick < 2; ++tick) {
        session.ok({{"op", "tick"}, {"panel", session.mainPanel}, {"control", kScanTimer}});
    }
}

TEST(Instruments, LoggingAgainstARampWritesTheRamp) {
    // 0.1 bar a second, a reading every two seconds; an RX3 logs with its
    // RS-232 output on.
    Session session("rx3pro", {"--log-interval", "2", "--profile", "ramp:0:100:1000", "--rs232-output", "on"});
    ASSERT_NO_FATAL_FAILURE(goOnline(session));
    ASSERT_GT(session.startTextLog("logSet", 4, "data/ramp.log"), 0);
    ASSERT_TRUE(session.shows(kLogCompleted, kSessionSeconds));

    constexpr std::size_t kRecord = 57;
    const std::string file = fileBytes(session.driver.root() / "data" / "ramp.log");
    ASSERT_EQ(file.size(), 513 + 4 * kRecord + 1);
    EXPECT_EQ(file.substr(57, 21), " time  ( x 2) seconds");
    for (std::size_t n = 1; n < 4; ++n) {
        const std::size_t at = 513 + n * kRecord;
        const double step = numberIn(file, at + 13, 8) - numberIn(file, at - kRecord + 13, 8);
        EXPECT_NEAR(step, 0.2, 0.0015) << "record " << n;
        EXPECT_EQ(file.substr(at + 22, 3), "bar");
    }
}

// A log and a monitor series saved under a name typed without an extension
// are written as files of their kind, which File > View opens.
TEST(Instruments, ABareNameSavesALogAndAMonitorSeriesThatTheViewerOpens) {
    Session session("rx3pro", {"--log-interval", "2", "--profile", "ramp:0:100:1000", "--rs232-output", "on"});
    ASSERT_NO_FATAL_FAILURE(goOnline(session));
    const int log = session.startTextLog("logSet", 2, "data/run2");
    ASSERT_GT(log, 0);
    ASSERT_TRUE(session.shows(kLogCompleted, kSessionSeconds));

    session.menu("StartMonGraphical");
    const int monitor = session.panel(kMonitorPanel);
    ASSERT_GT(monitor, 0);
    ASSERT_TRUE(session.waitFor([&] { return std::atoi(session.text(monitor, kMonitorReadings).c_str()) > 0; },
                                kSessionSeconds));
    session.commit(monitor, kMonitorStop);
    session.answer({QJsonObject{{"file", "data/run2"}}});
    session.commit(monitor, kMonitorSave);
    ASSERT_TRUE(session.shows({"File save", "File saved"}, 0));
    session.commit(monitor, kMonitorCancel);

    const std::filesystem::path data = session.driver.root() / "data";
    EXPECT_FALSE(std::filesystem::exists(data / "run2"));
    for (const char* name : {"run2.log", "run2.mon"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(data / name));
        session.popups();
        session.answer({QJsonObject{{"file", QString("data/") + name}}});
        session.menu("ViewTabler");
        const int view = session.panel(kViewTablePanel);
        ASSERT_GT(view, 0) << "the viewer did not open";
        EXPECT_EQ(session.popups(), (std::vector<Popup>{{"Name of file to view", ""}})) << "the viewer refused the file";
        EXPECT_NE(session.text(view, kViewFileName).find(name), std::string::npos);
        EXPECT_GT(std::atoi(session.text(view, kViewRecordCount).c_str()), 0);
        session.ok({{"op", "close"}, {"panel", view}});
    }
}

TEST(Instruments, LeakTestAgainstALeakGivesTheLeakRateItImplies) {
    // 0.1 bar a second lost, a reading every two seconds for ten.
    Session session("vlm", {"--log-interval", "2", "--leak-duration", "10", "--profile", "leak:10:6"});
    ASSERT_NO_FATAL_FAILURE(goOnline(session));
    const int setUp = session.chooseLeakTest("logSet");
    ASSERT_GT(setUp, 0);
    EXPECT_EQ(session.get(setUp, kRecordCount)["value"].toInt(), 5);
    const int graph = session.startLeakGraph(setUp, "data/leak.log");
    ASSERT_GT(graph, 0);
    ASSERT_TRUE(session.shows(kLogCompleted, kSessionSeconds));

    // In bar a second: the interval counts seconds.
    EXPECT_NEAR(std::stod(session.text(graph, kLeakRate)), 0.1, 0.0002);
    EXPECT_NEAR(std::stod(session.text(graph, kPressureChange)), 1.0, 0.002);
    constexpr std::size_t kRecord = 68;
    const std::string file = fileBytes(session.driver.root() / "data" / "leak.log");
    ASSERT_EQ(file.size(), 513 + 6 * kRecord + 1);
    EXPECT_EQ(file[57], '1') << "a leak test";
    EXPECT_NEAR(numberIn(file, 513, 8) - numberIn(file, 513 + 5 * kRecord, 8), 1.0, 0.002);
}

// The family's calibrator on its export screen, its stored log `log`
// (NAME:RECORDS) taken two seconds apart while the pressure fell 0.1 bar a
// second.
std::vector<std::string> exporting(const std::string& log) {
    return {"--screen", "export", "--stored-log", log, "--log-interval", "2", "--profile", "leak:18:6"};
}

// Imports the stored log into data/`name` and waits for the program to say
// how many records it took.
void importInto(Session& session, const std::string& name, int records) {
    ASSERT_NO_FATAL_FAILURE(goOnline(session));
    scanTwice(session);
    session.answer({QJsonObject{{"file", QString::fromStdString("data/" + name)}}});
    session.menu("RX3_Import_File");
    const std::string received = "No. of Records Received : \n" + std::to_string(records) + " \nFile updated";
    ASSERT_TRUE(session.shows({"Importing file", received}, kSessionSeconds));
}

TEST(Instruments, ImportFromTheInstrumentsExportWritesTheImpFile) {
    Session session("rx3pro", exporting("RUN7:5"));
    ASSERT_NO_FATAL_FAILURE(importInto(session, "run7.imp", 5));
    EXPECT_TRUE(session.shows({"Import", "Done"}, 0));

    constexpr std::size_t kPacket = 58;
    const std::string file = fileBytes(session.driver.root() / "data" / "run7.imp");
    ASSERT_EQ(file.size(), 513 + 5 * kPacket + 1);
    EXPECT_EQ(file.substr(0, 2), "1 ");
    EXPECT_EQ(file.substr(2, 10), "RX3-004711");
    EXPECT_EQ(file.substr(39, 6), "      ") << "no bottom line";
    EXPECT_EQ(file.substr(59, 4), "0008") << "the first packet names the last";
    EXPECT_EQ(file[75], 'N');
    EXPECT_EQ(file.substr(131, 7), "Ver2.01");
    for (std::size_t record = 0; record < 5; ++record) {
        const std::size_t at = 513 + record * kPacket;
        EXPECT_EQ(file[at], '\x02');
        EXPECT_EQ(file.substr(at + 2, 4), "000" + std::to_string(record + 4));
        EXPECT_EQ(file.substr(at + 29, 3), "bar");
        if (record > 0) {
            EXPECT_NEAR(numberIn(file, at + 20, 8) - numberIn(file, at - kPacket + 20, 8), -0.2, 0.0015);
        }
    }
}

TEST(Instruments, ImportFromAnRx3isExportKeepsItsBlockWhole) {
    Session session("rx3is", exporting("TANK:3"));
    ASSERT_NO_FATAL_FAILURE(importInto(session, "tank.imp", 3));

    constexpr std::size_t kPreamble = 41;
    constexpr std::size_t kRecord = 52;
    const std::string file = fileBytes(session.driver.root() / "data" / "tank.imp");
    ASSERT_EQ(file.size(), 513 + kPreamble + 3 * kRecord + 1);
    EXPECT_EQ(file[0], '8');
    EXPECT_EQ(file[75], 'N');
    EXPECT_EQ(file.substr(513, 4), "TANK");
    for (std::size_t record = 0; record < 3; ++record) {
        const std::size_t at = 513 + kPreamble + record * kRecord;
        EXPECT_EQ(file.substr(at + 25, 3), "bar");
        if (record > 0) {
            EXPECT_NEAR(numberIn(file, at + 16, 8) - numberIn(file, at - kRecord + 16, 8), -0.2, 0.0015);
        }
    }
}

struct DownloadCase {
    const char* name;
    std::vector<std::string> options;
    Popup shown;
};

void PrintTo(const DownloadCase& c, std::ostream* out) { *out << c.name; }

class ProcedureDownload : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(ProcedureDownload, IsTakenOrRefusedForTheReasonChosen) {
    std::vector<std::string> options = {"--screen", "import"};
    options.insert(options.end(), GetParam().options.begin(), GetParam().options.end());
    Session session("rx3pro", options);
    ASSERT_NO_FATAL_FAILURE(goOnline(session));
    scanTwice(session);
    session.popups();
    session.menu("newCalProcedure");
    const int procedure = session.panel(kProcedurePanel);
    ASSERT_GT(procedure, 0);
    session.set(procedure, kProcedureName, "SIMPROC");
    session.commit(procedure, kProcedureExport, kSessionSeconds);
    EXPECT_EQ(session.popups(), std::vector<Popup>{GetParam().shown});
}

INSTANTIATE_TEST_SUITE_P(
    EveryAnswer, ProcedureDownload,
    ::testing::Values(
        DownloadCase{"taken", {}, {"Download Cal procedure", "All done"}},
        DownloadCase{"full", {"--refuse-download", "full"}, {"Download Calibration Procedure", "Dir full Aborting download"}},
        DownloadCase{"duplicate",
                     {"--refuse-download", "duplicate"},
                     {"Download Calibration Procedure", "Duplicate name aborting download"}},
        DownloadCase{"no_space",
                     {"--refuse-download", "no-space"},
                     {"Download Calibration Procedure", "No space aborting download"}}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

struct DialCase {
    const char* name;
    const char* result;
    const char* message;  // null: connected
};

void PrintTo(const DialCase& c, std::ostream* out) { *out << c.result; }

class ModemDial : public ::testing::TestWithParam<DialCase> {};

// The modem settings as the settings panel stores them in the configuration
// file: in use, tone dialling, verbal result codes and the number. (The
// panel's rings give every item the value 0, so the automation channel,
// which chooses a ring item by its value, cannot choose "Use Modem".)
void useModem(const std::filesystem::path& configFile, const std::string& number) {
    std::string image = fileBytes(configFile);
    ASSERT_EQ(image.size(), 2000u);
    image.replace(kTelephoneNumberAt, kTelephoneNumberWidth, std::string(kTelephoneNumberWidth, '\0'));
    image.replace(kTelephoneNumberAt, number.size(), number);
    image[kModemInUseAt] = 1;
    image[kDialLetterAt] = 'T';
    image[kResultModeAt] = 1;
    std::ofstream(configFile, std::ios::binary | std::ios::trunc) << image;
}

TEST_P(ModemDial, ConnectsOrSaysWhyNot) {
    Session session("rx3pro", {"--modem", "--dial-result", GetParam().result, "--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start());
    session.commit(session.mainPanel, kQuitButton);
    ASSERT_EQ(session.driver.waitForExit(), 0);
    ASSERT_NO_FATAL_FAILURE(useModem(session.driver.root() / "morvetin.cfg", "0123456"));
    ASSERT_NO_FATAL_FAILURE(session.start());
    ASSERT_NO_FATAL_FAILURE(session.connect());

    const std::vector<Popup> shown = session.popups();
    if (GetParam().message == nullptr) {
        EXPECT_EQ(session.state()["online"].toInt(), 1);
        EXPECT_TRUE(shown.empty());
        return;
    }
    EXPECT_EQ(session.state()["online"].toInt(), 0);
    const std::vector<Popup> expected = {{"Modem dial up command", GetParam().message},
                                         {"Modem", "Disconnected From Line"}};
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(EveryResult, ModemDial,
                         ::testing::Values(DialCase{"connect", "CONNECT 9600", nullptr},
                                           DialCase{"busy", "BUSY", "Line is Busy"},
                                           DialCase{"no_carrier", "NO CARRIER", "Carrier not detected"},
                                           DialCase{"no_dialtone", "NO DIALTONE", "No Dial Tone Found"},
                                           DialCase{"no_answer", "NO ANSWER", "No Answer"},
                                           DialCase{"silence", "none", "Modem Not Found"}),
                         [](const ::testing::TestParamInfo<DialCase>& info) { return std::string(info.param.name); });

class LineFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(LineFailure, ScanThatMeetsItGoesOffline) {
    // Long enough for the program to start and go online first.
    Session session("rx3pro", {"--fail-after", std::string("30:") + GetParam(), "--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(goOnline(session));
    ASSERT_TRUE(session.waitFor([&] { return session.state()["online"].toInt() == 0; }, 150.0))
        << "still online after the line failed";
    const QJsonObject now = session.state();
    EXPECT_TRUE(now["timersSuspended"].toBool());
    EXPECT_EQ(session.get(session.mainPanel, kRx3proLed)["value"].toInt(), 0);
    EXPECT_TRUE(session.get(session.mainPanel, kKeypadMenuKey)["dimmed"].toBool());
    EXPECT_FALSE(session.ok({{"op", "tick"}, {"panel", session.mainPanel}, {"control", kScanTimer}})["fired"].toBool());
}

INSTANTIATE_TEST_SUITE_P(EveryMode, LineFailure, ::testing::Values("silent", "hangup", "noise"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
