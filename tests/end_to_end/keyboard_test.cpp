// A person at a desktop with the keyboard alone: the program's real windows
// under a virtual X server, keys sent with xdotool, no automation channel
// (it would answer the file dialog itself).
#include <gtest/gtest.h>

#include <cstdlib>
#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

#include "end_to_end/desktop.h"
#include "end_to_end/driver.h"
#include "end_to_end/session.h"
#include "tests/panel_numbers.h"

namespace fs = std::filesystem;

namespace {

using e2e::Desktop;

// The RS-232 panel's title.
constexpr char kRs232Title[] = "PC Port Configuration";
// The certificate type panel's OK, and the certificate with its header and footer.
constexpr int kCertTypePanel = 9;
constexpr int kCertTypeOk = 3;
constexpr char kCertTitle[] = "Certificate Of Calibration";
constexpr int kCertHeader = 15;
constexpr int kCertFooter = 20;
// The log text view's title.
constexpr char kLogViewTitle[] = "Log text display in real time";

// A timed log of the VLM with two readings, as the program writes one.
std::string vlmLog() {
    std::string header(513, ' ');
    header[0] = '2';
    header.replace(85, 7, "UNIT-42");
    header.replace(108, 2, "00");
    std::string bytes = header;
    for (const char* top : {"1.0", "2.0"}) {
        std::string record(68, ' ');
        record.replace(0, 3, top);
        record.replace(23, 3, "5.0");
        record.replace(39, 8, "10:00:00");
        record.replace(48, 10, "01/02/2024");
        bytes += record;
    }
    return bytes + '\0';
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::Desktop::available()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup screenshot)";
        }
        ASSERT_EQ(desktop_.start(), "");
        std::string folder = (fs::temp_directory_path() / "morvetin-keyboard-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        folder_ = folder;
    }

    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) {
            fs::remove_all(folder_, ignored);
        }
    }

    // The program's real windows on this desktop, driven over the channel too.
    std::map<std::string, std::string> withWindows() const {
        return {{"DISPLAY", desktop_.display()}, {"QT_QPA_PLATFORM", "xcb"}, {"MORVETIN_HEADLESS", "0"}};
    }

    // The program alone on this desktop, with no channel and no instrument,
    // its root in the test's folder.
    std::map<std::string, std::string> alone() const {
        return {{"DISPLAY", desktop_.display()},
                {"QT_QPA_PLATFORM", "xcb"},
                {"MORVETIN_ROOT", (folder_ / "root").string()},
                {"MORVETIN_COM1", (folder_ / "no-port").string()},
                {"XDG_RUNTIME_DIR", folder_.string()}};
    }

    e2e::Desktop desktop_;
    fs::path folder_;
};

TEST_F(KeyboardTest, EnterOnTheFocusedOkOfTheRs232PanelStoresItsSettings) {
    e2e::Session session("rx3pro", {"--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    session.menu("RS232Config");
    const int panel = session.panel(kRs232Panel);
    ASSERT_GT(panel, 0);
    ASSERT_EQ(session.get(panel, kBaudRing)["value"].toInt(), 9600);
    ASSERT_TRUE(desktop_.focus(kRs232Title));
    // The port ring has the keys; Tab reaches the baud rate beside it, and
    // back from the first control come Cancel and OK, the last ones read.
    ASSERT_TRUE(desktop_.keys({"Tab", "Down", "shift+Tab", "shift+Tab", "shift+Tab", "Return"}));
    EXPECT_TRUE(session.waitFor([&] { return session.state()["port"].toObject()["baud"].toInt() == 19200; }, Desktop::kWindowSeconds))
        << "the new baud rate is in use";
    EXPECT_TRUE(desktop_.noWindow(kRs232Title));
}

TEST_F(KeyboardTest, TabLeavesTheCertificatesHeaderBoxWithNothingTyped) {
    e2e::Session session("rx3pro", {"--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    session.menu("makeCert");
    ASSERT_EQ(e2e::awaitPanel(session.driver, kCertTypePanel), session.panel(kCertTypePanel));
    session.commit(session.panel(kCertTypePanel), kCertTypeOk);
    const int certificate = e2e::awaitPanel(session.driver, kCertPanel);
    ASSERT_GT(certificate, 0);
    ASSERT_TRUE(desktop_.clickControl(kCertTitle, kCertPanel, kCertHeader));
    // From the header past the two results buttons to the footer.
    ASSERT_TRUE(desktop_.keys({"Tab", "Tab", "Tab"}));
    ASSERT_TRUE(desktop_.type("f"));
    EXPECT_TRUE(session.waitFor([&] { return session.text(certificate, kCertFooter) == "f"; }, Desktop::kWindowSeconds))
        << "the footer has the keys";
    EXPECT_EQ(session.text(certificate, kCertHeader), "");
}

TEST_F(KeyboardTest, EscapeOnARunningLogsViewLeavesTheLogRunning) {
    e2e::Session session("almo", {"--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    const int view = session.startTextLog("LogEventSet", 10, "data/run.log");
    ASSERT_GT(view, 0);

    ASSERT_TRUE(desktop_.focus(kLogViewTitle));
    ASSERT_TRUE(desktop_.keys({"Escape"}));
    // EVENT clicked after the Escape runs after it: once its record is
    // stored, the Escape has had its turn.
    ASSERT_TRUE(desktop_.clickControl(kLogViewTitle, kLogTextPanel, kLogEvent));
    EXPECT_TRUE(session.waitFor([&] { return session.text(view, kShownCount) == "1"; }, Desktop::kWindowSeconds))
        << "the log takes its record";
    EXPECT_EQ(session.panel(kLogTextPanel), view) << "the view stays open";
}

TEST_F(KeyboardTest, APersonOpensALogThroughTheFileDialog) {
    const fs::path data = folder_ / "root" / "data";
    fs::create_directories(data);
    std::ofstream(data / "essai-\xC3\xA9t\xC3\xA9.log", std::ios::binary) << vlmLog();
    for (const char* name : {"b.imp", "c.mon", "d.txt"}) {
        std::ofstream(data / name) << name;
    }
    e2e::Child program({e2e::builtProgram().string()}, alone());
    ASSERT_TRUE(desktop_.focus("Morvetin Monitor")) << "the main window did not show";

    // Alt reaches the menu bar: Mode, File > View > Text.
    ASSERT_TRUE(desktop_.keys({"alt", "Right", "Down", "Right", "Down", "Return"}));
    ASSERT_TRUE(desktop_.focus("Name of file to view")) << "the file dialog did not open";
    // On a busy machine the dialog's name box may take the first keys late,
    // or its completion list the Return: while the dialog stays open, the
    // name is typed again over what the box holds, as a person would.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        ASSERT_TRUE(desktop_.focus("Name of file to view"));
        ASSERT_TRUE(desktop_.keys({"ctrl+a"}));
        ASSERT_TRUE(desktop_.type("essai-\xC3\xA9t\xC3\xA9.log"));
        ASSERT_TRUE(desktop_.keys({"Return"}));
        opened = desktop_.window("View Logged File Records", 30);
        if (!opened && !desktop_.xdotool({"search", "--name", "Name of file to view"})) {
            opened = desktop_.window("View Logged File Records");
        }
    }
    ASSERT_TRUE(opened && desktop_.focus("View Logged File Records")) << "the log did not open";

    // Escape closes the viewer as its close box does.
    ASSERT_TRUE(desktop_.keys({"Escape"}));
    EXPECT_TRUE(desktop_.noWindow("View Logged File Records"));
}

// A procedure saved over one that exists is asked about once, by the
// program's own question, which keeps the file when Enter answers it.
TEST_F(KeyboardTest, SavingOverAProcedureAsksOneQuestion) {
    constexpr char kProcedureTitle[] = "New Calibration Procedure";
    constexpr int kProcedurePanel = 43;
    constexpr int kProcedureName = 5;
    constexpr int kProcedureSave = 3;
    constexpr char kSaveTitle[] = "Name of file to save into";
    constexpr char kOwnQuestion[] = "Cal. procedure  file";
    const fs::path data = folder_ / "root" / "data";
    fs::create_directories(data);
    std::ofstream(data / "proc.cal") << "kept";
    std::ofstream(folder_ / "root" / "own.cfg", std::ios::binary) << '1' << '\0';
    e2e::Child program({e2e::builtProgram().string()}, alone());
    ASSERT_TRUE(desktop_.focus("Morvetin Monitor")) << "the main window did not show";

    // Alt reaches the menu bar: its seventh menu, Calibration Procedure > New.
    ASSERT_TRUE(desktop_.keys({"alt", "Right", "Right", "Right", "Right", "Right", "Right", "Down", "Return"}));
    ASSERT_TRUE(desktop_.clickControl(kProcedureTitle, kProcedurePanel, kProcedureName));
    ASSERT_TRUE(desktop_.type("proc"));
    ASSERT_TRUE(desktop_.clickControl(kProcedureTitle, kProcedurePanel, kProcedureSave));
    // The dialog proposes proc.cal; on a busy machine its name box may take
    // the keys late, so the name is typed again while no question came.
    bool asked = false;
    for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
        ASSERT_TRUE(desktop_.focus(kSaveTitle)) << "the file dialog did not open";
        ASSERT_TRUE(desktop_.keys({"ctrl+a"}));
        ASSERT_TRUE(desktop_.type("proc.cal"));
        ASSERT_TRUE(desktop_.keys({"Return"}));
        asked = desktop_.window(kOwnQuestion, 30);
    }
    ASSERT_TRUE(asked) << "the program did not ask";
    EXPECT_TRUE(desktop_.noWindow(kSaveTitle)) << "the dialog asked a question of its own";

    // Enter answers No: the choice comes again, and Escape cancels it.
    ASSERT_TRUE(desktop_.focus(kOwnQuestion));
    ASSERT_TRUE(desktop_.keys({"Return"}));
    ASSERT_TRUE(desktop_.focus(kSaveTitle)) << "No chooses again";
    ASSERT_TRUE(desktop_.keys({"Escape"}));
    EXPECT_TRUE(desktop_.noWindow(kSaveTitle));
    std::ifstream kept(data / "proc.cal");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

}  // namespace
