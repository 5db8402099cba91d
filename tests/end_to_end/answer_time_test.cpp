// The window never freezes: while a KRT581 goes online and is scanned, every
// exchange waiting out the line's time-outs, the program still answers the
// automation channel's read-only requests within half a second, as a
// person's desktop expects of it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "end_to_end/driver.h"
#include "end_to_end/simulator.h"
#include "tests/family_numbers.h"
#include "tests/panel_numbers.h"

namespace {

using e2e::Driver;
using e2e::Simulator;
using Clock = std::chrono::steady_clock;

constexpr int kKrt581Value = 14;
// Going online tries every other protocol before it finds a KRT581.
constexpr double kConnectSeconds = 90.0;
constexpr double kScanSeconds = 20.0;
constexpr double kAnswerSeconds = 0.5;
constexpr auto kPollGap = std::chrono::milliseconds(50);

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What asking for the state again and again gave.
struct Polling {
    double worstAnswer = 0;
    int answered = 0;
    // Replies to other requests that came meanwhile, by their ids.
    std::map<QString, QJsonObject> others;
};

// Asks for the state every poll gap for `seconds`, or until the reply to the
// request with id `until` has come, and keeps the worst answer time.
Polling pollState(Driver& driver, double seconds, const QString& until = {})
{
    Polling polling;
    const Clock::time_point start = Clock::now();
    for (int id = 0; secondsSince(start) < seconds && !polling.others.contains(until); ++id) {
        const Clock::time_point asked = Clock::now();
        if (!driver.send({{"op", "state"}, {"id", id}})) {
            ADD_FAILURE() << "cannot send";
            return polling;
        }
        for (;;) {
            const QJsonObject reply = driver.receive();
            if (!reply.contains("id")) {
                ADD_FAILURE() << reply["error"].toString().toStdString();
                return polling;
            }
            if (reply["id"] == id) {
                polling.worstAnswer = std::max(polling.worstAnswer, secondsSince(asked));
                ++polling.answered;
                break;
            }
            polling.others[reply["id"].toString()] = reply;
        }
        std::this_thread::sleep_for(kPollGap);
    }
    return polling;
}

TEST(AnswerTime, StateIsAnsweredWithinHalfASecondWhileAKrt581GoesOnlineAndIsScanned)
{
    Simulator krt581("krt581");
    ASSERT_FALSE(krt581.device().empty());
    Driver driver;
    ASSERT_EQ(driver.start({{"MORVETIN_COM1", krt581.device()}}), "");
    const QJsonArray panels = driver.request({{"op", "panels"}})["panels"].toArray();
    ASSERT_EQ(panels.size(), 1);

    ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", panels[0]["handle"]}, {"control", kConnectButton},
                             {"id", "connect"}}));
    const Polling connecting = pollState(driver, kConnectSeconds, "connect");
    ASSERT_TRUE(connecting.others.contains("connect")) << "not online within " << kConnectSeconds << " s";
    EXPECT_TRUE(connecting.others.at("connect")["ok"].toBool());
    const QJsonObject online = driver.request({{"op", "state"}});
    ASSERT_EQ(online["online"].toInt(), 1);
    ASSERT_EQ(online["family"].toInt(), kKrt581);
    ASSERT_FALSE(online["timersSuspended"].toBool());

    const Polling scanning = pollState(driver, kScanSeconds);

    EXPECT_LT(connecting.worstAnswer, kAnswerSeconds) << "while going online";
    EXPECT_LT(scanning.worstAnswer, kAnswerSeconds) << "while scanning";
    EXPECT_GT(scanning.answered, 0);
    const QJsonObject after = driver.request({{"op", "state"}});
    EXPECT_EQ(after["online"].toInt(), 1);
    EXPECT_FALSE(after["timersSuspended"].toBool());
    const int mainPanel = driver.panelFromResource(14);
    const QJsonObject value = driver.request({{"op", "get"}, {"panel", mainPanel}, {"control", kKrt581Value}});
    EXPECT_TRUE(value["value"].toString().contains("2.500")) << "the scan shows the reading";
}

}  // namespace
