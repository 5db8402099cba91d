// A person at a desktop with the keyboard alone: the program's real windows
// under a virtual X server, keys sent with xdotool, no automation channel
// (it would answer the file dialog itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "end_to_end/desktop.h"
#include "end_to_end/desktop_fixture.h"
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
// The graph monitor's title.
constexpr char kMonitorTitle[] = "Monitoring in Graphical Form";
// The leak test's graph view, its START and Cancel.
constexpr char kLeakGraphTitle[] = "Graphical Leak Display";
constexpr int kLeakGraphStart = 6;
constexpr int kLeakGraphCancel = 5;
// The ALMO's vacuum point panel and the point panel of an adjustment, with
// its value.
constexpr char kVacuumTitle[] = "Vacuum Point";
constexpr int kPointValue = 2;
constexpr char kPointTitle[] = "Set Zero";
// The user names: users 1 to 10, top to bottom.
constexpr int kUserNamesPanel = 10;
constexpr char kUserNamesTitle[] = "Certificate User Names";
constexpr int kUserBoxes[] = {2, 4, 5, 6, 7, 12, 10, 11, 9, 8};
// The main window's title, and the titles of what its menus open.
constexpr char kMainTitle[] = "Morvetin Monitor";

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

class KeyboardTest : public e2e::DesktopFixture {
protected:
    // Escape pressed in the window whose title holds `title`.
    bool escapeIn(const std::string& title) { return desktop_.focus(title) && desktop_.keys({"Escape"}); }

    // Presses `control` with `answer` queued for what it asks; whether
    // `done` was shown then.
    static bool pressAnswered(e2e::Session& session, int panel, int control, const QJsonObject& answer,
                              const e2e::Popup& done) {
        session.answer({answer});
        session.commit(panel, control);
        return session.shows(done, Desktop::kWindowSeconds);
    }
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

TEST_F(KeyboardTest, TabLeavesTheCertificatesHeaderBoxAndEscapeKeepsWhatWasTyped) {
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

    // Escape would drop what was typed: the certificate stays, and the key
    // typed after the Escape reaches it.
    ASSERT_TRUE(desktop_.keys({"Escape"}));
    ASSERT_TRUE(desktop_.type("g"));
    EXPECT_TRUE(session.waitFor([&] { return session.text(certificate, kCertFooter) == "fg"; }, Desktop::kWindowSeconds));
    EXPECT_EQ(session.panel(kCertPanel), certificate) << "the certificate stays open";
}

TEST_F(KeyboardTest, EscapeLeavesARunningLogAndClosesItsViewOnceStoppedAndSaved) {
    e2e::Session session("almo", {"--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    const int view = session.startTextLog("LogEventSet", 10, "data/run.log");
    ASSERT_GT(view, 0);

    ASSERT_TRUE(escapeIn(kLogViewTitle));
    // EVENT clicked after the Escape runs after it: once its record is
    // stored, the Escape has had its turn.
    ASSERT_TRUE(desktop_.clickControl(kLogViewTitle, kLogTextPanel, kLogEvent));
    EXPECT_TRUE(session.waitFor([&] { return session.text(view, kShownCount) == "1"; }, Desktop::kWindowSeconds))
        << "the log takes its record";
    EXPECT_EQ(session.panel(kLogTextPanel), view) << "the view stays open";

    // Yes: save the records received.
    ASSERT_TRUE(pressAnswered(session, view, kStopAndSave, {{"confirm", 1}}, {"Logging ", "Saved"}));
    ASSERT_TRUE(escapeIn(kLogViewTitle));
    EXPECT_TRUE(desktop_.noWindow(kLogViewTitle)) << "stopped and saved, its close loses nothing";
}

// A leak test runs to its end whatever Escape was pressed in its view, and
// the view stays for the restart.
TEST_F(KeyboardTest, EscapeLeavesARunningLeakTestToItsEnd) {
    e2e::Session session("vlm", {"--latency", "0.01", "--log-interval", "2", "--leak-duration", "10"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    const int setUp = session.chooseLeakTest("logSet");
    ASSERT_GT(setUp, 0);
    const int graph = session.startLeakGraph(setUp, "data/leak.log");
    ASSERT_GT(graph, 0);

    ASSERT_TRUE(escapeIn(kLeakGraphTitle));
    EXPECT_TRUE(session.shows({"Logging", "Logging completed and File stored"}, Desktop::kWindowSeconds));
    EXPECT_EQ(session.panel(kLeakGraphPanel), graph) << "the view stays";
}

// A button dimmed by its own click leaves the focus on its window: Return
// then presses nothing. The second START of a leak test: the test runs to
// its end and its view stays. SAVE of a graph monitor: the next series
// collects on and the monitor stays.
TEST_F(KeyboardTest, ReturnAfterAClickThatDimsItsButtonEndsAndRestartsNothing) {
    e2e::Session session("vlm", {"--latency", "0.01", "--log-interval", "2", "--leak-duration", "10"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    const int setUp = session.chooseLeakTest("logSet");
    ASSERT_GT(setUp, 0);
    session.set(setUp, kLogView, 1);
    session.commit(setUp, kLogOk);
    const int graph = session.panel(kLeakGraphPanel);
    ASSERT_GT(graph, 0);
    session.answer({QJsonObject{{"file", "data/leak.log"}}});
    session.commit(graph, kLeakGraphStart);
    ASSERT_TRUE(desktop_.clickControl(kLeakGraphTitle, kLeakGraphPanel, kLeakGraphStart));
    ASSERT_TRUE(session.waitFor([&] { return session.get(graph, kLeakGraphStart)["dimmed"].toBool(); },
                                Desktop::kWindowSeconds));
    ASSERT_TRUE(desktop_.focus(kLeakGraphTitle) && desktop_.keys({"Return"}));
    EXPECT_TRUE(session.shows({"Logging", "Logging completed and File stored"}, Desktop::kWindowSeconds));
    EXPECT_EQ(session.panel(kLeakGraphPanel), graph) << "Return closed the view";
    session.commit(graph, kLeakGraphCancel);

    session.menu("StartMonGraphical");
    const int monitor = session.panel(kMonitorPanel);
    ASSERT_GT(monitor, 0);
    ASSERT_TRUE(desktop_.clickControl(kMonitorTitle, kMonitorPanel, kMonitorStop));
    ASSERT_TRUE(session.waitFor([&] { return !session.get(monitor, kMonitorSave)["dimmed"].toBool(); },
                                Desktop::kWindowSeconds));
    session.answer({QJsonObject{{"file", "data/kept.mon"}}});
    ASSERT_TRUE(desktop_.clickControl(kMonitorTitle, kMonitorPanel, kMonitorSave));
    ASSERT_TRUE(session.shows({"File save", "File saved"}, Desktop::kWindowSeconds));
    ASSERT_TRUE(session.waitFor([&] { return std::atoi(session.text(monitor, kMonitorReadings).c_str()) > 0; },
                                Desktop::kWindowSeconds));
    ASSERT_TRUE(desktop_.focus(kMonitorTitle) && desktop_.keys({"Return"}));
    const int readings = std::atoi(session.text(monitor, kMonitorReadings).c_str());
    EXPECT_TRUE(session.waitFor(
        [&] { return std::atoi(session.text(monitor, kMonitorReadings).c_str()) > readings; }, Desktop::kWindowSeconds))
        << "the next series stopped collecting";
    EXPECT_EQ(session.panel(kMonitorPanel), monitor) << "Return closed the monitor";
}

// Escape on a panel of settings is its Cancel: what was typed is dropped,
// the panel shows the settings as they were when opened again.
TEST_F(KeyboardTest, EscapeClosesAPanelOfSettingsAndDropsWhatWasTyped) {
    struct Case {
        const char* what;
        const char* menu;
        int resource;
        const char* title;
        int typedInto;  // 0: nothing typed
        const char* typed;
    };
    const Case cases[] = {
        {"untouched", "RS232Config", kRs232Panel, kRs232Title, 0, ""},
        {"a number typed", "setup_Internet", kWebPanel, "Internet Setup", kUploadInterval, "7"},
        {"a text typed", "setup_Internet", kWebPanel, "Internet Setup", kWebAddress, "x"},
        {"a count typed", "LogEventSet", kLogSetUpPanel, "Logging Set up", kRecordCount, "9"},
    };
    e2e::Session session("rx3pro", {"--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.menu(c.menu);
        const int panel = session.panel(c.resource);
        ASSERT_GT(panel, 0);
        const QJsonValue before = c.typedInto != 0 ? session.get(panel, c.typedInto)["value"] : QJsonValue();
        if (c.typedInto != 0) {
            ASSERT_TRUE(desktop_.clickControl(c.title, c.resource, c.typedInto));
            ASSERT_TRUE(desktop_.keys({"ctrl+a"}));
            ASSERT_TRUE(desktop_.type(c.typed));
        }
        ASSERT_TRUE(escapeIn(c.title));
        EXPECT_TRUE(desktop_.noWindow(c.title));
        EXPECT_EQ(session.panel(c.resource), 0);
        if (c.typedInto != 0) {
            session.menu(c.menu);
            const int again = session.panel(c.resource);
            ASSERT_GT(again, 0);
            EXPECT_EQ(session.get(again, c.typedInto)["value"], before) << "what was typed is dropped";
            session.ok({{"op", "close"}, {"panel", again}});
        }
    }
}

// A graph monitor that runs keeps its window on Escape, and so does the
// next series SAVE starts, once it has a reading.
TEST_F(KeyboardTest, EscapeLeavesARunningMonitorAndTheSeriesCollectingAfterSave) {
    e2e::Session session("rx3pro", {"--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    session.menu("StartMonGraphical");
    const int monitor = session.panel(kMonitorPanel);
    ASSERT_GT(monitor, 0);
    ASSERT_TRUE(escapeIn(kMonitorTitle));
    // STOP clicked after the Escape is handled after it.
    ASSERT_TRUE(desktop_.clickControl(kMonitorTitle, kMonitorPanel, kMonitorStop));
    EXPECT_TRUE(session.waitFor([&] { return session.get(monitor, kMonitorStop)["dimmed"].toBool(); },
                                Desktop::kWindowSeconds));
    EXPECT_EQ(session.panel(kMonitorPanel), monitor) << "the running monitor stays";

    ASSERT_TRUE(pressAnswered(session, monitor, kMonitorSave, {{"file", "data/kept.mon"}}, {"File save", "File saved"}));
    ASSERT_TRUE(session.waitFor([&] { return std::atoi(session.text(monitor, kMonitorReadings).c_str()) > 0; },
                                Desktop::kWindowSeconds))
        << "the next series takes no reading";
    ASSERT_TRUE(escapeIn(kMonitorTitle));
    // STOP clicked after the Escape is handled after it.
    ASSERT_TRUE(desktop_.clickControl(kMonitorTitle, kMonitorPanel, kMonitorStop));
    EXPECT_TRUE(session.waitFor([&] { return session.get(monitor, kMonitorStop)["dimmed"].toBool(); },
                                Desktop::kWindowSeconds));
    EXPECT_EQ(session.panel(kMonitorPanel), monitor) << "the next series was dropped";
}

// The ALMO's vacuum point panel closes on Escape with nothing sent; the
// point an adjustment waits for stays, as closing it would abort it.
TEST_F(KeyboardTest, EscapeClosesTheVacuumPointUnsentAndLeavesAnAdjustmentsPoint) {
    e2e::Session session("almo", {"--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    session.menu("doalmovaccumpoint");
    ASSERT_TRUE(escapeIn(kVacuumTitle));
    EXPECT_TRUE(desktop_.noWindow(kVacuumTitle));
    session.popups();
    EXPECT_EQ(std::count_if(session.seen.begin(), session.seen.end(),
                            [](const e2e::Popup& popup) { return popup.title == "Vacuum"; }),
              0)
        << "the point that its OK confirms was not sent";

    session.answer({QJsonObject{{"button", 1}}});  // two points
    session.menu("almozero");
    const int password = e2e::awaitPanel(session.driver, kPasswordPanel);
    ASSERT_GT(password, 0);
    session.set(password, kPasswordEntry, "4711");
    ASSERT_TRUE(session.driver.send({{"op", "commit"}, {"panel", password}, {"control", kPasswordOk}, {"id", "adjust"}}));
    const int point = e2e::awaitPanel(session.driver, kPointPanel);
    ASSERT_GT(point, 0);
    const double preset = session.get(point, kPointValue)["value"].toDouble();
    ASSERT_TRUE(desktop_.clickControl(kPointTitle, kPointPanel, kPointValue));
    ASSERT_TRUE(desktop_.keys({"Escape", "Up"}));
    EXPECT_TRUE(session.waitFor([&] { return session.get(point, kPointValue)["value"].toDouble() > preset; },
                                Desktop::kWindowSeconds))
        << "the key after the Escape reaches the point";
    EXPECT_EQ(session.panel(kPointPanel), point) << "the adjustment still waits for its point";
}

// Tab on the user names walks the users from the first to the tenth, top
// to bottom, whatever stands beside them: each gets one letter, in order.
TEST_F(KeyboardTest, TabWalksTheUserNamesTopToBottom) {
    e2e::Session session("rx3pro", {"--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    session.menu("certUserName");
    const int names = session.panel(kUserNamesPanel);
    ASSERT_GT(names, 0);
    for (const int box : kUserBoxes) {
        session.set(names, box, "");
    }
    ASSERT_TRUE(desktop_.clickControl(kUserNamesTitle, kUserNamesPanel, kUserBoxes[0]));
    // From user 1 past the Active User, OK and Cancel beside the users to user 10.
    std::vector<std::string> keys{"a"};
    for (char letter = 'b'; letter <= 'm'; ++letter) {
        keys.insert(keys.end(), {"Tab", std::string(1, letter)});
    }
    ASSERT_TRUE(desktop_.keys(keys));
    ASSERT_TRUE(session.waitFor([&] { return !session.text(names, kUserBoxes[9]).empty(); }, Desktop::kWindowSeconds))
        << "Tab does not reach user 10";
    std::string walked;
    for (const int box : kUserBoxes) {
        const std::string typed = session.text(names, box);
        EXPECT_EQ(typed.size(), 1u) << "user box " << box << " holds '" << typed << "'";
        walked += typed;
    }
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end())) << walked;
}

// F10 opens the first menu, Alt with a title's letter its menu: Mode >
// Monitor > Graphical asks for the instrument (offline), File > View > Text
// for a file.
TEST_F(KeyboardTest, F10AndAltWithATitlesLetterOpenTheMenus) {
    e2e::Session session("rx3pro", {"--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    ASSERT_TRUE(desktop_.focus(kMainTitle));
    ASSERT_TRUE(desktop_.keys({"F10", "Down", "Right", "Return"}));
    EXPECT_TRUE(session.shows({"Monitor Graphical", "Unit not ONLINE"}, Desktop::kWindowSeconds));

    ASSERT_TRUE(desktop_.focus(kMainTitle));
    ASSERT_TRUE(desktop_.keys({"alt+f", "Right", "Down", "Return"}));
    EXPECT_TRUE(session.waitFor(
        [&] {
            session.popups();
            return std::any_of(session.seen.begin(), session.seen.end(),
                               [](const e2e::Popup& popup) { return popup.title == "Name of file to view"; });
        },
        Desktop::kWindowSeconds));
}

// Every title on the bar has a letter of its own: Alt with it opens its
// menu, and Enter its first item. On the RX3PRO's bar Certificate and
// Calibration Procedure, RS232 and RX3 Pro Setup share their first letters.
TEST_F(KeyboardTest, AltWithEachTitlesOwnLetterOpensItsMenu) {
    constexpr int kCertificateTypePanel = 9;
    constexpr int kModifyPasswordPanel = 44;
    constexpr int kNewProcedurePanel = 43;
    e2e::Session session("rx3pro", {"--latency", "0.01"});
    ASSERT_NO_FATAL_FAILURE(session.start(withWindows()));
    const struct {
        const char* keys;
        const char* menu;  // and its first item
        int opens;
    } cases[] = {
        {"alt+c", "Certificate > New", kCertificateTypePanel},
        {"alt+r", "RS232 > Config", kRs232Panel},
        {"alt+p", "RX3 Pro Setup > Change Password", kModifyPasswordPanel},
        {"alt+a", "Calibration Procedure > New", kNewProcedurePanel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        ASSERT_TRUE(desktop_.focus(kMainTitle));
        ASSERT_TRUE(desktop_.keys({c.keys, "Return"}));
        EXPECT_TRUE(session.waitFor([&] { return session.panel(c.opens) > 0; }, Desktop::kWindowSeconds));
        if (const int opened = session.panel(c.opens); opened > 0) {
            session.ok({{"op", "close"}, {"panel", opened}});
        }
    }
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
