// A person ends a modem dial that nobody answers: the program's real
// windows under a virtual X server, Disconnect Modem clicked with xdotool,
// the state read over the automation channel, and what the program sends
// read off a tap on the line between it and the simulated modem.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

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

TEST(HandModem, DisconnectModemClickedDuringAnUnansweredDialHangsUpAtOnce) {
    if (!e2e::Desktop::available()) {
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup screenshot)";
    }
    e2e::Desktop desktop;
    ASSERT_EQ(desktop.start(), "");
    e2e::Simulator modem("rx3pro", {"--modem", "--dial-result", "none"});
    ASSERT_FALSE(modem.device().empty());
    LineTap line(modem.device());
    ASSERT_FALSE(line.path().empty());
    e2e::Driver driver;
    ASSERT_EQ(driver.start({{"MORVETIN_COM1", line.path()},
                            {"DISPLAY", desktop.display()},
                            {"QT_QPA_PLATFORM", "xcb"},
                            {"MORVETIN_HEADLESS", "0"}}),
              "");
    const QJsonArray panels = ok(driver, {{"op", "panels"}})["panels"].toArray();
    ASSERT_EQ(panels.size(), 1);
    const int mainPanel = panels[0].toObject()["handle"].toInt();
    useTheModem(driver, mainPanel);
    ok(driver, {{"op", "popups"}});

    ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", mainPanel}, {"control", kConnectButton}, {"id", "connect"}}));
    ASSERT_TRUE(desktop.window("Modem Status")) << "the dial shows no status panel";
    std::this_thread::sleep_for(std::chrono::duration<double>(kIntoTheDial));
    ASSERT_TRUE(desktop.clickControl("Modem Status", kStatusPanel, kDisconnectModem));
    const auto clicked = Clock::now();

    const QJsonObject ended = driver.receive(kEndSeconds);
    EXPECT_TRUE(ended["ok"].toBool()) << ended["error"].toString().toStdString();
    EXPECT_LT(secondsSince(clicked), kGivingUpSeconds) << "the dial gave up on its own";
    EXPECT_TRUE(desktop.noWindow("Modem Status", kEndSeconds));
    const std::string sent = line.sent();
    EXPECT_TRUE(sent.ends_with("+++ATH\r")) << sent;
    const QJsonArray popups = ok(driver, {{"op", "popups"}})["popups"].toArray();
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0]["title"], "Modem");
    EXPECT_EQ(popups[0]["text"], "Disconnected From Line");
    EXPECT_EQ(ok(driver, {{"op", "state"}})["online"].toInt(), 0);
}

}  // namespace
