// The window never freezes: while a KRT581 goes online, every exchange
// waiting out the line's time-outs, and while its scan waits for a reply,
// the program still answers the automation channel's read-only requests, as
// a person's desktop expects of it; and a press made while it reads, with
// uploads and a log reading it too, is answered once that reading ends,
// not after the readings queued behind it: the readings begun meanwhile
// are counted on a tap on the line.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "end_to_end/driver.h"
#include "end_to_end/line_tap.h"
#include "end_to_end/session.h"
#include "end_to_end/simulator.h"
#include "tests/family_numbers.h"
#include "tests/panel_numbers.h"

namespace {

using e2e::Driver;
using e2e::Simulator;
using Clock = std::chrono::steady_clock;
using e2e::secondsSince;

constexpr int kKrt581Value = 14;
// Going online tries every other protocol before it finds a KRT581.
constexpr double kConnectSeconds = 90.0;
constexpr double kScanSeconds = 60.0;
constexpr auto kPollGap = std::chrono::milliseconds(50);
// The KRT581 error-code query that begins each reading; a query is '#'
// and two letters.
constexpr char kErrorCodeQuery[] = "#RE";
constexpr std::size_t kQueryLength = 3;

// Asks for the state again and again until the reply to the request with id
// `until` comes; that reply, and how many states were answered before it.
std::pair<QJsonObject, int> statesAnsweredBefore(Driver& driver, const QString& until)
{
    const Clock::time_point start = Clock::now();
    for (int id = 0; secondsSince(start) < kConnectSeconds; ++id) {
        if (!driver.send({{"op", "state"}, {"id", id}})) {
            ADD_FAILURE() << "cannot send";
            return {};
        }
        QJsonObject awaited;
        for (QJsonObject reply = driver.receive(); reply["id"] != id; reply = driver.receive()) {
            if (reply["id"] != until) {
                ADD_FAILURE() << reply["error"].toString().toStdString();
                return {};
            }
            awaited = reply;
        }
        if (!awaited.isEmpty()) {
            return {awaited, id};
        }
        std::this_thread::sleep_for(kPollGap);
    }
    ADD_FAILURE() << "no reply to " << until.toStdString() << " within " << kConnectSeconds << " s";
    return {};
}

// Waits until `done` holds, for up to `seconds`.
template <typename Done>
bool waitUntil(Done done, double seconds)
{
    const Clock::time_point start = Clock::now();
    while (!done()) {
        if (secondsSince(start) > seconds) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Holds back the reply to the next error-code query until the program has
// answered a state request, then lets it through. True when the program
// took that reply for its query: the next query it sends is another, not
// the same again after the query's time-out or after a failed reading. A
// program that serves nothing while it waits for a reply answers only once
// the query has timed out.
bool stateAnsweredWhileAQueryWaits(Driver& driver, e2e::LineTap& line)
{
    const std::size_t from = line.holdRepliesAfter(kErrorCodeQuery);
    const bool held = waitUntil([&] { return line.holding(); }, kScanSeconds);
    const QJsonObject state = driver.request({{"op", "state"}});
    line.release();
    EXPECT_TRUE(state["ok"].toBool()) << state["error"].toString().toStdString();
    if (!held) {
        ADD_FAILURE() << "no reading began";
        return false;
    }
    const std::size_t query = line.sent().find(kErrorCodeQuery, from);
    std::string next;
    waitUntil(
        [&] {
            const std::string sent = line.sent();
            const std::size_t at = sent.find('#', query + 1);
            if (at == std::string::npos || sent.size() < at + kQueryLength) {
                return false;
            }
            next = sent.substr(at, kQueryLength);
            return true;
        },
        kScanSeconds);
    return !next.empty() && next != kErrorCodeQuery;
}

TEST(AnswerTime, StateIsAnsweredWhileAKrt581GoesOnlineAndWhileItsScanWaitsForAReply)
{
    Simulator krt581("krt581");
    ASSERT_FALSE(krt581.device().empty());
    e2e::LineTap line(krt581.device());
    ASSERT_FALSE(line.path().empty());
    Driver driver;
    ASSERT_EQ(driver.start({{"MORVETIN_COM1", line.path()}}), "");
    const QJsonArray panels = driver.request({{"op", "panels"}})["panels"].toArray();
    ASSERT_EQ(panels.size(), 1);

    ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", panels[0]["handle"]}, {"control", kConnectButton},
                             {"id", "connect"}}));
    const auto [connected, answeredWhileConnecting] = statesAnsweredBefore(driver, "connect");
    ASSERT_TRUE(connected["ok"].toBool()) << connected["error"].toString().toStdString();
    EXPECT_GT(answeredWhileConnecting, 0);
    const QJsonObject online = driver.request({{"op", "state"}});
    ASSERT_EQ(online["online"].toInt(), 1);
    ASSERT_EQ(online["family"].toInt(), kKrt581);
    ASSERT_FALSE(online["timersSuspended"].toBool());

    // A busy machine may stretch one answer past the query's time-out; a
    // program that answers while it waits does so again on a later reading.
    const Clock::time_point scanning = Clock::now();
    bool answered = false;
    while (!answered && secondsSince(scanning) < kScanSeconds) {
        answered = stateAnsweredWhileAQueryWaits(driver, line);
    }
    EXPECT_TRUE(answered) << "no state was answered while a query waited for its reply";

    const int mainPanel = driver.panelFromResource(14);
    const auto shown = [&] {
        return driver.request({{"op", "get"}, {"panel", mainPanel}, {"control", kKrt581Value}})["value"].toString();
    };
    EXPECT_TRUE(waitUntil([&] { return shown().contains("2.500"); }, kScanSeconds)) << "the scan shows the reading";
    const QJsonObject after = driver.request({{"op", "state"}});
    EXPECT_EQ(after["online"].toInt(), 1);
    EXPECT_FALSE(after["timersSuspended"].toBool());
}

// Monitor graph: START.
constexpr int kMonitorStart = 16;
// The log's text view: START, STOP.
constexpr int kLogStart = 9;
constexpr int kLogStop = 8;

constexpr double kUploadEvery = 3.0;
constexpr int kLogEvery = 2;  // seconds, shorter than a reading
// A press waits at most for the reading that runs and then runs, however
// long a busy machine makes that reading: at most one reading more begins
// before its answer, never the readings queued behind it (a log tick's, an
// upload's, the scan's).
constexpr long kMostReadingsBegun = 1;
constexpr double kNoAnswerSeconds = 60.0;
// Presses come at these moments after the readings began again: at
// different points of a reading, of an upload's and of a log tick's.
constexpr double kMoments[] = {1.3, 2.9, 4.4};
constexpr double kPastDoubleClick = 0.5;

void waitFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The KRT581 readings the program has begun: each begins with the
// error-code query.
long readingsBegun(e2e::LineTap& line)
{
    const std::string sent = line.sent();
    long count = 0;
    for (std::size_t at = sent.find("#RE"); at != std::string::npos; at = sent.find("#RE", at + 1)) {
        ++count;
    }
    return count;
}

// Presses `control` of `panel` and gives the readings begun from the press
// to the end of its action.
long readingsToAnswer(e2e::Session& session, e2e::LineTap& line, int panel, int control)
{
    const long before = readingsBegun(line);
    const Clock::time_point pressed = Clock::now();
    EXPECT_TRUE(session.driver.send({{"op", "commit"}, {"panel", panel}, {"control", control}}));
    const QJsonObject reply = session.driver.receive(kNoAnswerSeconds);
    EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
    std::cout << "answered after " << secondsSince(pressed) << " s\n";
    return readingsBegun(line) - before;
}

TEST(AnswerTime, PressesOnAKrt581ThatLogsAndPublishesAreAnsweredWithinAReading)
{
    e2e::Session session("krt581");
    e2e::LineTap line(session.simulator.device());
    ASSERT_FALSE(line.path().empty());
    ASSERT_NO_FATAL_FAILURE(session.start({{"MORVETIN_COM1", line.path()},
                                           {"MORVETIN_TELLUX", e2e::webBridgeStandIn(session.driver.folder()).string()}}));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    std::filesystem::create_directories(session.driver.root() / "data");
    ASSERT_NO_FATAL_FAILURE(session.logTimedByThePc(kLogEvery));
    session.publishToTheWeb(kUploadEvery);
    std::map<std::string, std::vector<long>> answered;

    session.menu("StartMonGraphical");
    const int monitor = session.panel(kMonitorPanel);
    ASSERT_GT(monitor, 0);
    for (const double moment : kMoments) {
        waitFor(moment);
        answered["graph monitor STOP"].push_back(readingsToAnswer(session, line, monitor, kMonitorStop));
        EXPECT_TRUE(session.state()["timersSuspended"].toBool()) << "the monitor goes on";
        session.commit(monitor, kMonitorStart);
    }
    session.commit(monitor, kMonitorCancel);

    const int log = session.startTextLog("logSet", 1000, "data/presses.log");
    ASSERT_GT(log, 0);
    for (const double moment : kMoments) {
        waitFor(moment);
        answered["log view STOP"].push_back(readingsToAnswer(session, line, log, kLogStop));
        EXPECT_FALSE(session.get(log, kLogStart)["dimmed"].toBool()) << "the log goes on";
        session.commit(log, kLogStart);
    }

    for (const double moment : kMoments) {
        if (moment != kMoments[0]) {
            // Past the double-click interval (0.4 s where no desktop says): a
            // Connect sooner after Disconnect is its second click.
            waitFor(kPastDoubleClick);
            ASSERT_NO_FATAL_FAILURE(session.connect());
        }
        waitFor(moment);
        answered["Disconnect"].push_back(readingsToAnswer(session, line, session.mainPanel, kConnectButton));
        EXPECT_EQ(session.state()["online"].toInt(), 0);
    }

    for (const auto& [press, readings] : answered) {
        std::cout << press << " answered after";
        for (const long begun : readings) {
            std::cout << ' ' << begun;
            EXPECT_LE(begun, kMostReadingsBegun) << press;
        }
        std::cout << " readings begun\n";
    }
}

}  // namespace
