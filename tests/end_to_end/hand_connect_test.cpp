// A person clicks Connect while the program is still starting, as one does
// on every first use: real windows under a virtual X server, the click sent
// with xdotool a second after the main window shows (for some families also
// two and three seconds after, inside start-up's wait, and ten, after it),
// the program read through its automation channel. The press runs once
// start-up has ended, and the instrument ends online and live, never online
// with its timers stopped.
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

class ConnectDuringStartUp : public ::testing::TestWithParam<ConnectCase> {
protected:
    void SetUp() override {
        if (!e2e::Desktop::available()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup screenshot)";
        }
        ASSERT_EQ(desktop.start(), "");
        ASSERT_FALSE(simulator.device().empty());
        if (GetParam().remembered) {
            fs::create_directories(driver.root());
            std::ofstream(driver.root() / "own.cfg", std::ios::binary) << static_cast<char>('0' + GetParam().family)
                                                                        << '\0';
        }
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

    std::string reading() {
        const int panel = driver.panelFromResource(GetParam().mainPanel);
        return e2e::ok(driver, {{"op", "get"}, {"panel", panel}, {"control", GetParam().reading}})["value"]
            .toString()
            .toStdString();
    }

    e2e::Desktop desktop;
    e2e::Simulator simulator{GetParam().simulator, {"--profile", "sine:1:0.5:20"}};
    Driver driver;
    bool ended = false;
};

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
    const std::string started = driver.start({{"DISPLAY", desktop.display()},
                                              {"QT_QPA_PLATFORM", "xcb"},
                                              {"MORVETIN_HEADLESS", "0"},
                                              {"MORVETIN_COM1", simulator.device()}});
    person.join();
    ASSERT_EQ(started, "");
    ASSERT_TRUE(clicked) << "the click did not reach the main window";

    ended = e2e::eventually(kOnlineSeconds, [&] {
        const QJsonObject now = state();
        return now["online"].toInt() == 1 && !now["timersSuspended"].toBool();
    });
    const QJsonObject now = state();
    ASSERT_TRUE(ended) << "not online with its timers running: online " << now["online"].toInt()
                       << ", timers suspended " << now["timersSuspended"].toBool();
    EXPECT_EQ(now["family"].toInt(), c.family);
    if (c.reading != 0) {
        std::string first;
        EXPECT_TRUE(e2e::eventually(kLiveSeconds, [&] {
            const std::string shown = reading();
            if (first.empty()) {
                first = shown;
            }
            return !shown.empty() && shown != first;
        })) << "the reading stayed at \"" << first << "\"";
    }
    state();
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, ConnectDuringStartUp, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConnectCase>& info) { return nameOf(info.param); });

}  // namespace
