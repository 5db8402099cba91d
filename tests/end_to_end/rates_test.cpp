// The rate a KRT581 keeps while the program times it: the uploads come at
// their interval, taking turns with the live scan, and a log timed by the
// PC keeps every reading while they go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "end_to_end/session.h"
#include "platform/dde.h"
#include "platform/events.h"
#include "tests/panel_numbers.h"
#include "tests/private_dde.h"

namespace {

using e2e::Session;
using Clock = std::chrono::steady_clock;
using e2e::secondsSince;

constexpr double kWindowSeconds = 60.0;
constexpr double kUploadEvery = 3.0;  // seconds
constexpr int kLeastUploadsInWindow = 6;
constexpr double kFirstUploadSeconds = 30.0;
constexpr double kLongestUploadGap = 10.0;

constexpr char kSimulatedReading[] = "2.500";

TEST(Rates, Krt581UploadsComeAtTheirInterval)
{
    testdde::ensureEventLoopAndPrivateDde("rates", "end_to_end_tests");
    Session session("krt581");
    ASSERT_NO_FATAL_FAILURE(session.start({{"XDG_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR")},
                                           {"MORVETIN_TELLUX", e2e::webBridgeStandIn(session.driver.folder()).string()}}));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    const Clock::time_point started = session.publishToTheWeb(kUploadEvery);

    const dde::Connection link = dde::connect("Morvetin Sever", "TW Comms");
    ASSERT_EQ(link.status, dde::Status::Ok);
    std::vector<double> arrivals;
    std::vector<std::string> records;
    ASSERT_EQ(dde::startAdvise(link.conversation, "Knob",
                               [&](const std::string&, const std::string& data) {
                                   arrivals.push_back(secondsSince(started));
                                   records.push_back(data.c_str());
                               }),
              dde::Status::Ok);
    // The rate is taken from the first upload on.
    while (arrivals.empty() && secondsSince(started) < kFirstUploadSeconds) {
        events::delayServing(0.01);
    }
    ASSERT_FALSE(arrivals.empty());
    std::cout << "the first upload " << arrivals[0] << " s after publishing was switched on\n";
    while (secondsSince(started) < arrivals[0] + kWindowSeconds) {
        events::delayServing(0.01);
    }
    dde::disconnect(link.conversation);

    double gap = 0;
    for (std::size_t n = 0; n < arrivals.size(); ++n) {
        std::cout << arrivals[n] << " s: " << records[n] << "\n";
        if (n > 0) {
            gap = std::max(gap, arrivals[n] - arrivals[n - 1]);
        }
        EXPECT_NE(records[n].find(kSimulatedReading), std::string::npos) << records[n];
    }
    std::cout << arrivals.size() << " uploads, the longest gap " << gap << " s\n";
    const auto inWindow = std::count_if(arrivals.begin(), arrivals.end(),
                                        [&](double at) { return at < arrivals[0] + kWindowSeconds; });
    EXPECT_GE(inWindow, kLeastUploadsInWindow);
    EXPECT_LE(gap, kLongestUploadGap);
}

// ---- a log timed by the PC while uploads go on ----

struct LogCase {
    const char* name;
    bool graph;
    int interval;  // seconds, shorter than a reading
};

void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

class Krt581LogWhilePublishing : public ::testing::TestWithParam<LogCase> {};

constexpr int kLoggedRecords = 14;
constexpr std::size_t kHeader = 513;
constexpr std::size_t kRecord = 68;
constexpr std::size_t kRecordTime = 39;  // "hh:mm:ss"
const e2e::Popup kLogCompleted{"Logging", "Logging completed and File stored"};
// 14 readings of about 4 s each, with going online again and the set-up.
constexpr double kLogSeconds = 180.0;

int secondOfDay(const std::string& time) {
    return std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 + std::stoi(time.substr(6, 2));
}

// A KRT581 reading takes about 4 s (six lines). Logged by the PC at a
// shorter interval while an upload comes every 3 s, every reading becomes
// a record of its own, 13 a minute at least, and the uploads go on.
TEST_P(Krt581LogWhilePublishing, EveryReadingBecomesARecord)
{
    const LogCase& c = GetParam();
    testdde::ensureEventLoopAndPrivateDde("rates", "end_to_end_tests");
    // 0.02 bar a reading, within the range of 10 bar for over half an hour.
    Session session("krt581", {"--profile", "ramp:0:10:2000"});
    ASSERT_NO_FATAL_FAILURE(session.start({{"XDG_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR")},
                                           {"MORVETIN_TELLUX", e2e::webBridgeStandIn(session.driver.folder()).string()}}));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    std::filesystem::create_directories(session.driver.root() / "data");
    ASSERT_NO_FATAL_FAILURE(session.logTimedByThePc(c.interval));
    session.publishToTheWeb(kUploadEvery);

    const dde::Connection link = dde::connect("Morvetin Sever", "TW Comms");
    ASSERT_EQ(link.status, dde::Status::Ok);
    int uploads = 0;
    ASSERT_EQ(dde::startAdvise(link.conversation, "Knob", [&](const std::string&, const std::string&) { ++uploads; }),
              dde::Status::Ok);
    const int view = c.graph ? session.startGraphLog("logSet", kLoggedRecords, "data/web.log")
                             : session.startTextLog("logSet", kLoggedRecords, "data/web.log");
    ASSERT_GT(view, 0);
    const int uploadsBefore = uploads;
    // The uploads are served here while the log runs.
    const Clock::time_point started = Clock::now();
    bool completed = false;
    while (!completed && secondsSince(started) < kLogSeconds) {
        events::delayServing(0.5);
        session.popups();
        completed = std::find(session.seen.begin(), session.seen.end(), kLogCompleted) != session.seen.end();
    }
    dde::disconnect(link.conversation);
    ASSERT_TRUE(completed);

    std::ifstream in(session.driver.root() / "data" / "web.log", std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(file.size(), kHeader + kLoggedRecords * kRecord + 1);
    double previous = -1.0;
    for (int n = 0; n < kLoggedRecords; ++n) {
        const double value = std::stod(file.substr(kHeader + n * kRecord, 8));
        EXPECT_GT(value, previous) << "record " << n + 1 << " holds a reading of its own";
        previous = value;
    }
    const auto timeOf = [&](int n) { return file.substr(kHeader + n * kRecord + kRecordTime, 8); };
    const int spread = (secondOfDay(timeOf(kLoggedRecords - 1)) - secondOfDay(timeOf(0)) + 86400) % 86400;
    std::cout << kLoggedRecords << " records from " << timeOf(0) << " to " << timeOf(kLoggedRecords - 1) << ", "
              << uploads - uploadsBefore << " uploads meanwhile\n";
    EXPECT_LE(spread, 60) << "13 readings after the first within a minute";
    EXPECT_GE(uploads - uploadsBefore, kLeastUploadsInWindow);
}

INSTANTIATE_TEST_SUITE_P(Views, Krt581LogWhilePublishing,
                         ::testing::Values(LogCase{"TextEverySecond", false, 1}, LogCase{"GraphEveryTwo", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
