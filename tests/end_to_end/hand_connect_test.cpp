// A person clicks Connect as one does on every first use: real windows
// under a virtual X server, the clicks sent with xdotool, the program read
// through its automation channel. A click while the program is still
// starting (a second after the main window shows; for some families also
// two and three seconds after, inside start-up's wait, and ten, after it)
// runs once start-up has ended. A double click, or a second click while
// going online runs, is dropped. Either way the instrument ends online and
// live, never online with its timers stopped, nor offline.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include "end_to_end/desktop.h"
#include "end_to_end/driver.h"
#include "end_to_end/simulator.h"
#include "tests/panel_numbers.h"

namespace fs = std::filesystem;

namespace {

using e2e::Driver;

// Every main panel's title holds it.
constexpr char kMainTitle[] = "Morvetin Monitor";
constexpr int kFirstStartPanel = 37;
// Going online to a KRT581 alone takes over 20 s on the wire; a sanitizer
// build on a busy machine takes longer still.
constexpr double kOnlineSeconds = 120.0;
// A reading takes up to about 4 s (a KRT581's six lines).
constexpr double kLiveSeconds = 30.0;

struct ConnectCase {
    const char* simulator;
    int family;
    int mainPanel;
    // The control that shows the reading; 0: the family shows no live reading.
    int reading;
    // Started in the family used last, else in the first start's panel,
    // which going online replaces.
    bool remembered = true;
    // Seconds after the main window shows.
    int clickedAfter = 1;
};

std::string nameOf(const ConnectCase& c) {
    return std::string(c.simulator) + (c.remembered ? "" : "FirstStart") +
           (c.clickedAfter == 1 ? "" : "At" + std::to_string(c.clickedAfter) + "s");
}

void PrintTo(const ConnectCase& c, std::ostream* out) { *out << nameOf(c); }

const ConnectCase kCases[] = {
    {"rx3pro", 1, 37, 5},
    {"vlm", 2, 20, 2},
    {"vlm", 2, 20, 2, false},
    {"vlm", 2, 20, 2, false, 2},
    {"vlm", 2, 20, 2, false, 3},
    {"vlm", 2, 20, 2, false, 10},
    {"korbe", 3, 3, 0},
    {"fendal", 4, 22, 0},
    {"torvik", 5, 24, 0},
    {"rx3av", 1, 37, 5},
    {"almo", 7, 27, 2},
    {"almo", 7, 27, 2, true, 3},
    {"rx3is", 8, 45, 5},
    {"krt581", 9, 14, 14},
};

// The program on a simulated instrument of the case's family, under a
// virtual X server of the test's own.
template <typename Case>
class ClickedConnect : public ::testing::TestWithParam<Case> {
protected:
    const Case& param() const { return this->GetParam(); }

    void SetUp() override {
        if (!e2e::Desktop::available()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup screenshot)";
        }
        ASSERT_EQ(desktop.start(), "");
        ASSERT_FALSE(simulator.device().empty());
        if (param().remembered) {
            fs::create_directories(driver.root());
            std::ofstream(driver.root() / "own.cfg", std::ios::binary) << static_cast<char>('0' + param().family)
                                                                        << '\0';
        }
    }

    std::string startProgram() {
        return driver.start({{"DISPLAY", desktop.display()},
                             {"QT_QPA_PLATFORM", "xcb"},
                             {"MORVETIN_HEADLESS", "0"},
                             {"MORVETIN_COM1", simulator.device()}});
    }

    // The program's state, as the channel reads it; online with its timers
    // stopped once going online has ended is the fault looked for.
    QJsonObject state() {
        const QJsonObject now = e2e::ok(driver, {{"op", "state"}});
        if (ended) {
            EXPECT_FALSE(now["online"].toInt() == 1 && now["timersSuspended"].toBool())
                << "online with its timers stopped";
        }
        return now;
    }

    QJsonObject connectButton() {
        const int panel = driver.panelFromResource(param().mainPanel);
        return e2e::ok(driver, {{"op", "get"}, {"panel", panel}, {"control", kConnectButton}});
    }

    std::string reading() {
        const int panel = driver.panelFromResource(param().mainPanel);
        return e2e::ok(driver, {{"op", "get"}, {"panel", panel}, {"control", param().reading}})["value"]
            .toString()
            .toStdString();
    }

    // Online with the timers running, the reading moving, and still online
    // afterwards: a press that ran late would have taken it offline.
    void expectOnlineAndLive() {
        ended = e2e::eventually(kOnlineSeconds, [&] {
            const QJsonObject now = state();
            return now["online"].toInt() == 1 && !now["timersSuspended"].toBool();
        });
        const QJsonObject now = state();
        ASSERT_TRUE(ended) << "not online with its timers running: online " << now["online"].toInt()
                           << ", timers suspended " << now["timersSuspended"].toBool();
        EXPECT_EQ(now["family"].toInt(), param().family);
        if (param().reading != 0) {
            std::string first;
            EXPECT_TRUE(e2e::eventually(kLiveSeconds, [&] {
                const std::string shown = reading();
                if (first.empty()) {
                    first = shown;
                }
                return !shown.empty() && shown != first;
            })) << "the reading stayed at \"" << first << "\"";
        }
        EXPECT_EQ(state()["online"].toInt(), 1) << "went offline again";
    }

    e2e::Desktop desktop;
    e2e::Simulator simulator{param().simulator, {"--profile", "sine:1:0.5:20"}};
    Driver driver;
    bool ended = false;
};

using ConnectDuringStartUp = ClickedConnect<ConnectCase>;

TEST_P(ConnectDuringStartUp, ConnectClickedSoonAfterTheWindowShowsEndsOnlineAndLive) {
    const ConnectCase& c = GetParam();
    // The channel opens once start-up has ended, so the click goes from a
    // thread while the driver waits for it.
    bool clicked = false;
    std::thread person([&] {
        if (desktop.window(kMainTitle)) {
            std::this_thread::sleep_for(std::chrono::seconds(c.clickedAfter));
            clicked = desktop.clickControl(kMainTitle, c.remembered ? c.mainPanel : kFirstStartPanel, kConnectButton);
        }
    });
    const std::string started = startProgram();
    person.join();
    ASSERT_EQ(started, "");
    ASSERT_TRUE(clicked) << "the click did not reach the main window";
    expectOnlineAndLive();
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, ConnectDuringStartUp, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConnectCase>& info) { return nameOf(info.param); });

}  // namespace

namespace {

// How the person presses Connect a second time.
enum class Again { doubleClick, whileGoingOnline };

struct AgainCase {
    const char* simulator;
    int family;
    int mainPanel;
    int reading;
    Again again;
    bool remembered = true;
};

std::string nameOf(const AgainCase& c) {
    return std::string(c.simulator) + (c.again == Again::doubleClick ? "DoubleClick" : "ClickedAgain");
}

void PrintTo(const AgainCase& c, std::ostream* out) { *out << nameOf(c); }

const AgainCase kAgainCases[] = {
    {"rx3pro", 1, 37, 5, Again::doubleClick},    {"rx3pro", 1, 37, 5, Again::whileGoingOnline},
    {"vlm", 2, 20, 2, Again::doubleClick},       {"vlm", 2, 20, 2, Again::whileGoingOnline},
    {"almo", 7, 27, 2, Again::doubleClick},      {"almo", 7, 27, 2, Again::whileGoingOnline},
    {"krt581", 9, 14, 14, Again::doubleClick},   {"krt581", 9, 14, 14, Again::whileGoingOnline},
};

using ConnectPressedAgain = ClickedConnect<AgainCase>;

TEST_P(ConnectPressedAgain, TheSecondPressIsDroppedAndTheInstrumentEndsOnlineAndLive) {
    const AgainCase& c = GetParam();
    ASSERT_EQ(startProgram(), "");
    if (c.again == Again::doubleClick) {
        ASSERT_TRUE(desktop.clickControl(kMainTitle, c.mainPanel, kConnectButton, 2));
    } else {
        ASSERT_TRUE(desktop.clickControl(kMainTitle, c.mainPanel, kConnectButton));
        ASSERT_TRUE(e2e::eventually(kOnlineSeconds, [&] { return connectButton()["dimmed"].toBool(); }))
            << "going online does not show itself";
        ASSERT_TRUE(desktop.clickControl(kMainTitle, c.mainPanel, kConnectButton));
    }
    expectOnlineAndLive();
    EXPECT_FALSE(connectButton()["dimmed"].toBool()) << "Connect stayed dimmed";
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, ConnectPressedAgain, ::testing::ValuesIn(kAgainCases),
                         [](const ::testing::TestParamInfo<AgainCase>& info) { return nameOf(info.param); });

using ConnectOnTheStartPanel = ClickedConnect<ConnectCase>;

// Connect clicked on the first start's panel stays dimmed on the panel
// built for the instrument's own family until going online has ended.
TEST_P(ConnectOnTheStartPanel, StaysDimmedOnTheFamilysOwnPanelUntilGoingOnlineEnds) {
    const ConnectCase& c = GetParam();
    ASSERT_EQ(startProgram(), "");
    ASSERT_TRUE(desktop.clickControl(kMainTitle, kFirstStartPanel, kConnectButton));
    ASSERT_TRUE(e2e::eventually(kOnlineSeconds, [&] { return driver.panelFromResource(c.mainPanel) > 0; }))
        << "the family's own panel was not built";
    ASSERT_TRUE(e2e::eventually(kOnlineSeconds, [&] {
        // Read in this order: going online ends before Connect is live.
        const bool dimmed = connectButton()["dimmed"].toBool();
        const QJsonObject now = state();
        const bool online = now["online"].toInt() == 1 && !now["timersSuspended"].toBool();
        EXPECT_TRUE(dimmed || online) << "Connect live while going online";
        return !dimmed;
    }));
    expectOnlineAndLive();
}

const ConnectCase kStartPanelCases[] = {
    {"vlm", 2, 20, 2, false}, {"korbe", 3, 3, 0, false}, {"almo", 7, 27, 2, false}, {"krt581", 9, 14, 14, false},
};

INSTANTIATE_TEST_SUITE_P(EveryFamily, ConnectOnTheStartPanel, ::testing::ValuesIn(kStartPanelCases),
                         [](const ::testing::TestParamInfo<ConnectCase>& info) { return nameOf(info.param); });

using DisconnectDoubleClicked = ClickedConnect<ConnectCase>;

// Online, a double click on Disconnect (as a person unplugging out of
// habit clicks) ends offline: its second click connects nothing, then or later.
TEST_P(DisconnectDoubleClicked, EndsOffline) {
    const ConnectCase& c = GetParam();
    ASSERT_EQ(startProgram(), "");
    ASSERT_TRUE(desktop.clickControl(kMainTitle, c.mainPanel, kConnectButton));
    expectOnlineAndLive();
    ASSERT_TRUE(desktop.clickControl(kMainTitle, c.mainPanel, kConnectButton, 2));
    ASSERT_TRUE(e2e::eventually(kOnlineSeconds, [&] { return state()["online"].toInt() == 0; }))
        << "Disconnect did not go offline";
    // A Connect the second click started would dim the button while it runs.
    EXPECT_FALSE(e2e::eventually(kLiveSeconds / 10, [&] {
        return state()["online"].toInt() == 1 || connectButton()["dimmed"].toBool();
    })) << "the second click connected again";
}

const ConnectCase kDoubleClickCases[] = {
    {"rx3pro", 1, 37, 5}, {"vlm", 2, 20, 2}, {"korbe", 3, 3, 0}, {"almo", 7, 27, 2}, {"krt581", 9, 14, 14},
};

INSTANTIATE_TEST_SUITE_P(EveryFamily, DisconnectDoubleClicked, ::testing::ValuesIn(kDoubleClickCases),
                         [](const ::testing::TestParamInfo<ConnectCase>& info) { return nameOf(info.param); });

using ConnectAfterDisconnect = ClickedConnect<ConnectCase>;

// Online, Disconnect clicked and Connect a second later, as a person
// reconnects: the Connect runs once the Disconnect has ended (a KRT581's
// takes seconds) and the instrument goes online again.
TEST_P(ConnectAfterDisconnect, ASecondLaterGoesOnlineAgain) {
    const ConnectCase& c = GetParam();
    ASSERT_EQ(startProgram(), "");
    ASSERT_TRUE(desktop.clickControl(kMainTitle, c.mainPanel, kConnectButton));
    expectOnlineAndLive();
    ended = false;  // going online runs again
    ASSERT_TRUE(desktop.clickControl(kMainTitle, c.mainPanel, kConnectButton));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(desktop.clickControl(kMainTitle, c.mainPanel, kConnectButton));
    // Going online shows itself: Connect is dimmed until it ends.
    ASSERT_TRUE(e2e::eventually(kOnlineSeconds, [&] { return connectButton()["dimmed"].toBool(); }))
        << "the Connect was dropped";
    expectOnlineAndLive();
}

const ConnectCase kAfterDisconnectCases[] = {{"rx3pro", 1, 37, 5}, {"krt581", 9, 14, 14}};

INSTANTIATE_TEST_SUITE_P(EveryFamily, ConnectAfterDisconnect, ::testing::ValuesIn(kAfterDisconnectCases),
                         [](const ::testing::TestParamInfo<ConnectCase>& info) { return nameOf(info.param); });

}  // namespace
