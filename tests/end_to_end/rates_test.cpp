// A KRT581 whose program times it: the uploads come at their interval,
// taking turns with the live scan, and a log timed by the PC keeps every
// reading while they go on. Each read of the simulator's pressure moves it
// a step, so what the records and uploads hold counts the readings taken,
// however long a loaded machine makes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

constexpr double kUploadEvery = 3.0;  // seconds
// An upload reads the instrument itself and the live scan takes its turn
// between two uploads: from one upload to the next, two readings at most,
// whatever time each took.
constexpr std::size_t kUploadsWatched = 10;
constexpr long kMostReadingsBetweenUploads = 2;
// The wait for them, for a machine many times slower than a quiet one.
constexpr double kUploadsSeconds = 600.0;

// 0.01 bar a read of the pressure: over 900 readings within the range of
// 10 bar.
constexpr double kStep = 0.01;
const std::vector<std::string> kSteppedPressure = {"--profile", "per-reading:0:0.01"};

// Readings taken from `earlier` to `later`, pressures of the stepped
// simulator.
long readingsBetween(double earlier, double later) { return std::lround((later - earlier) / kStep); }

// The reading an upload holds: the thirteenth field of its record.
double uploadedReading(const std::string& record)
{
    constexpr int kReadingField = 12;
    std::size_t at = 0;
    for (int field = 0; field < kReadingField && at != std::string::npos; ++field) {
        at = record.find(';', at);
        at = at == std::string::npos ? at : at + 1;
    }
    return at == std::string::npos ? -1.0 : std::stod(record.substr(at, 8));
}

TEST(Rates, Krt581UploadsComeAtTheirInterval)
{
    testdde::ensureEventLoopAndPrivateDde("rates", "end_to_end_tests");
    Session session("krt581", kSteppedPressure);
    ASSERT_NO_FATAL_FAILURE(session.start({{"XDG_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR")},
                                           {"MORVETIN_TELLUX", e2e::webBridgeStandIn(session.driver.folder()).string()}}));
    ASSERT_NO_FATAL_FAILURE(session.connect());
    const Clock::time_point started = session.publishToTheWeb(kUploadEvery);

    const dde::Connection link = dde::connect("Morvetin Sever", "TW Comms");
    ASSERT_EQ(link.status, dde::Status::Ok);
    std::vector<std::string> records;
    ASSERT_EQ(dde::startAdvise(link.conversation, "Knob",
                               [&](const std::string&, const std::string& data) { records.push_back(data.c_str()); }),
              dde::Status::Ok);
    while (records.size() < kUploadsWatched && secondsSince(started) < kUploadsSeconds) {
        events::delayServing(0.01);
    }
    dde::disconnect(link.conversation);
    ASSERT_GE(records.size(), kUploadsWatched);

    double previous = uploadedReading(records[0]);
    for (std::size_t n = 0; n < records.size(); ++n) {
        SCOPED_TRACE(records[n]);
        const double reading = uploadedReading(records[n]);
        const long readings = readingsBetween(previous, reading);
        std::cout << "upload " << n + 1 << ": " << reading << " bar, " << readings << " readings after the last\n";
        EXPECT_GE(readings, 0) << "an upload holds no older reading than the one before";
        EXPECT_LE(readings, kMostReadingsBetweenUploads) << "the scan held the uploads off";
        previous = reading;
    }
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
const e2e::Popup kLogCompleted{"Logging", "Logging completed and File stored"};
// The wait for the log to end: 14 readings of about 4 s each on a quiet
// machine, many times over.
constexpr double kLogSeconds = 600.0;
// Uploads while the log's readings are taken, one every other reading.
constexpr int kLeastUploadsDuringTheLog = kLoggedRecords / 2;

// A KRT581 reading takes about 4 s (six lines). Logged by the PC at a
// shorter interval while an upload comes every 3 s, every reading becomes
// a record of its own: each record holds the reading after the one before,
// so no reading was left out, recorded twice or taken by an upload, and
// the uploads go on.
TEST_P(Krt581LogWhilePublishing, EveryReadingBecomesARecord)
{
    const LogCase& c = GetParam();
    testdde::ensureEventLoopAndPrivateDde("rates", "end_to_end_tests");
    Session session("krt581", kSteppedPressure);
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
    const auto readingOf = [&](int n) { return std::stod(file.substr(kHeader + n * kRecord, 8)); };
    for (int n = 1; n < kLoggedRecords; ++n) {
        EXPECT_EQ(readingsBetween(readingOf(n - 1), readingOf(n)), 1)
            << "record " << n + 1 << " holds " << readingOf(n) << ", after " << readingOf(n - 1);
    }
    std::cout << kLoggedRecords << " records from " << readingOf(0) << " to " << readingOf(kLoggedRecords - 1)
              << " bar, " << uploads - uploadsBefore << " uploads meanwhile\n";
    EXPECT_GE(uploads - uploadsBefore, kLeastUploadsDuringTheLog);
}

INSTANTIATE_TEST_SUITE_P(Views, Krt581LogWhilePublishing,
                         ::testing::Values(LogCase{"TextEverySecond", false, 1}, LogCase{"GraphEveryTwo", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
