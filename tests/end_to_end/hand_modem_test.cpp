// A person ends a modem dial that nobody answers: the program's real
// windows under a virtual X server, Disconnect Modem clicked with xdotool,
// the state read over the automation channel, and what the program sends
// read off a tap on the line between it and the simulated modem.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "end_to_end/desktop.h"
#include "end_to_end/driver.h"
#include "end_to_end/line_tap.h"
#include "end_to_end/simulator.h"
#include "tests/panel_numbers.h"

namespace {

using e2e::LineTap;
using e2e::ok;
using Clock = std::chrono::steady_clock;
using e2e::secondsSince;

// The RX3PRO's main window.
constexpr char kMainTitle[] = "Morvetin Monitor";
constexpr int kMainResource = 37;
constexpr int kStatusPanel = 42;
constexpr int kDisconnectModem = 4;
constexpr double kIntoTheDial = 2.0;
// An unanswered dial gives up after 30 reads of 1 s, never sooner however
// busy the machine: an end before then, counted from the click, came from
// the click.
constexpr double kGivingUpSeconds = 30.0 - kIntoTheDial;
// The waits for the end and for the status panel to go.
constexpr double kEndSeconds = 60.0;

// The item of the main panel's menu bar bound to `callback`, or 0.
int menuItem(e2e::Driver& driver, int menuBar, const QString& callback) {
    for (const QJsonValue& item : ok(driver, {{"op", "menuitems"}, {"menubar", menuBar}})["items"].toArray()) {
        if (item["callback"].toString() == callback) {
            return item["item"].toInt();
        }
    }
    return 0;
}

// The modem settings panel says the instrument is reached through a modem.
void useTheModem(e2e::Driver& driver, int mainPanel) {
    const int menuBar = driver.menuBarOn(mainPanel);
    ok(driver, {{"op", "menu"}, {"menubar", menuBar}, {"item", menuItem(driver, menuBar, "SetModem")}});
    const int settings = e2e::awaitPanel(driver, kModemPanel);
    ASSERT_GT(settings, 0) << "the modem settings did not open";
    ok(driver, {{"op", "set"}, {"panel", settings}, {"control", kModemNumberText}, {"value", "0123456789"}});
    ok(driver, {{"op", "set"}, {"panel", settings}, {"control", kModemUsageRing}, {"value", 1}});
    ok(driver, {{"op", "commit"}, {"panel", settings}, {"control", kModemUpdate}});
}

// The program under a virtual X server, on COM1 through a tap to a
// simulated RX3PRO behind a modem (the simulator's `modemOptions`), its
// main window set to reach the instrument through it.
class HandModem : public ::testing::Test {
protected:
    void start(std::vector<std::string> modemOptions) {
        ASSERT_EQ(desktop.start(), "");
        modemOptions.insert(modemOptions.begin(), "--modem");
        modem = std::make_unique<e2e::Simulator>("rx3pro", modemOptions);
        ASSERT_FALSE(modem->device().empty());
        line = std::make_unique<LineTap>(modem->device());
        ASSERT_FALSE(line->path().empty());
        ASSERT_EQ(driver.start({{"MORVETIN_COM1", line->path()},
                                {"DISPLAY", desktop.display()},
                                {"QT_QPA_PLATFORM", "xcb"},
                                {"MORVETIN_HEADLESS", "0"}}),
                  "");
        const QJsonArray panels = ok(driver, {{"op", "panels"}})["panels"].toArray();
        ASSERT_EQ(panels.size(), 1);
        mainPanel = panels[0].toObject()["handle"].toInt();
        useTheModem(driver, mainPanel);
        ok(driver, {{"op", "popups"}});
    }

    void SetUp() override {
        if (!e2e::Desktop::available()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup screenshot)";
        }
    }

    e2e::Desktop desktop;
    std::unique_ptr<e2e::Simulator> modem;
    std::unique_ptr<LineTap> line;
    e2e::Driver driver;
    int mainPanel = 0;
};

TEST_F(HandModem, DisconnectModemClickedDuringAnUnansweredDialHangsUpAtOnce) {
    ASSERT_NO_FATAL_FAILURE(start({"--dial-result", "none"}));

    ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", mainPanel}, {"control", kConnectButton}, {"id", "connect"}}));
    ASSERT_TRUE(desktop.window("Modem Status")) << "the dial shows no status panel";
    std::this_thread::sleep_for(std::chrono::duration<double>(kIntoTheDial));
    ASSERT_TRUE(desktop.clickControl("Modem Status", kStatusPanel, kDisconnectModem));
    const auto clicked = Clock::now();

    const QJsonObject ended = driver.receive(kEndSeconds);
    EXPECT_TRUE(ended["ok"].toBool()) << ended["error"].toString().toStdString();
    EXPECT_LT(secondsSince(clicked), kGivingUpSeconds) << "the dial gave up on its own";
    EXPECT_TRUE(desktop.noWindow("Modem Status", kEndSeconds));
    const std::string sent = line->sent();
    EXPECT_TRUE(sent.ends_with("+++ATH\r")) << sent;
    const QJsonArray popups = ok(driver, {{"op", "popups"}})["popups"].toArray();
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0]["title"], "Modem");
    EXPECT_EQ(popups[0]["text"], "Disconnected From Line");
    EXPECT_EQ(ok(driver, {{"op", "state"}})["online"].toInt(), 0);
}

// A double click on Connect: the first click dials, the second is dropped
// and the dial goes on to bring the instrument online, with no hang-up.
TEST_F(HandModem, ADoubleClickOnConnectLeavesTheDialItStartedRunning) {
    ASSERT_NO_FATAL_FAILURE(start({}));

    ASSERT_TRUE(desktop.clickControl(kMainTitle, kMainResource, kConnectButton, 2));
    EXPECT_TRUE(e2e::eventually(kEndSeconds, [&] { return ok(driver, {{"op", "state"}})["online"].toInt() == 1; }))
        << "the second click ended the dial";
    EXPECT_EQ(line->sent().find("+++ATH"), std::string::npos) << line->sent();
    EXPECT_EQ(ok(driver, {{"op", "popups"}})["popups"].toArray().size(), 0);
}

}  // namespace
