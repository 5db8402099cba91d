// The rate a KRT581 keeps while the program times it: the uploads come at
// their interval, taking turns with the live scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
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

}  // namespace
