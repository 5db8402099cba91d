/*
 * Checks the pressure profiles that move a simulated instrument's reading, first by themselves and
 * then as the instruments report them. A text is parsed into a profile, which gives a value for a
 * time since its start; a MovingReading adds jitter, and an instrument given a profile turns the
 * value into its own reply format. The tests set the profile, move the test clock and compare the
 * number in the reply with one worked out by hand. They also cover what follows from a reading:
 * units, range marks, maximum and minimum.
 */
#include "sim/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/almo.h"
#include "sim/krt581.h"
#include "sim/rx3is.h"
#include "sim/rx3pro.h"
#include "sim/vlm.h"
#include "tests/sim/wire.h"

namespace {

using simtest::Bytes;
using simtest::textAt;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { clk::useTestClock(); }
    void TearDown() override { clk::useRealClock(); }
};

sim::Profile parsed(const std::string& text) {
    std::string error;
    // A text that does not parse is reported with its error, and the test goes on with a fixed 0.0
    // instead of reading an empty optional.
    const std::optional<sim::Profile> profile = sim::Profile::parse(text, error);
    EXPECT_TRUE(profile) << text << ": " << error;
    return profile.value_or(sim::Profile::fixed(0.0));
}

struct Sample {
    double seconds;
    double value;
};

TEST_F(ProfileTest, EachProfileFollowsItsShapeOverTime) {
    // Leak rates are per minute: 0.6 takes 0.1 off in 10 s and 6 in 600 s. Steps repeat: 10 s and
    // 5 s make a round of 15, so second 26 is second 11 of the next round and gives 5.
    const struct {
        std::string text;
        std::vector<Sample> samples;  // in time order
    } cases[] = {
        {"static:2.5", {{0, 2.5}, {3600, 2.5}}},
        {"ramp:0:10:20", {{0, 0}, {10, 5}, {20, 10}, {50, 10}}},
        {"ramp:8:-1:3", {{0, 8}, {1, 5}, {3, -1}, {4, -1}}},
        {"sine:10:2:60", {{0, 10}, {15, 12}, {30, 10}, {45, 8}, {60, 10}}},
        {"leak:10:0.6", {{0, 10}, {10, 9.9}, {60, 9.4}, {600, 4}}},
        {"steps:1@10,5@5", {{0, 1}, {9.9, 1}, {10, 5}, {14.9, 5}, {15, 1}, {26, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sim::MovingReading reading(parsed(c.text), 0.0, clk::now());
        double at = 0;
        for (const Sample& sample : c.samples) {
            // Moves on by the difference from the last sample, which is why the samples must be in
            // time order.
            clk::advance(sample.seconds - at);
            at = sample.seconds;
            EXPECT_NEAR(reading.takeAt(clk::now()), sample.value, 1e-9) << "at " << sample.seconds << " s";
        }
    }
}

// Ten seconds before its start a leak of 6 a minute stands 1 higher, at 11. Steps wrap round: -2
// is second 13 of a round of 15, in the second step.
TEST_F(ProfileTest, BeforeItsStartARampHoldsItsFirstValueAndTheOthersRunBackwards) {
    EXPECT_DOUBLE_EQ(parsed("ramp:3:9:6").valueAt(-10), 3.0);
    EXPECT_DOUBLE_EQ(parsed("leak:10:6").valueAt(-10), 11.0);
    EXPECT_DOUBLE_EQ(parsed("steps:1@10,5@5").valueAt(-2), 5.0);
}

// Missing, surplus and non-numeric parts, a length of zero or less and a trailing separator are
// all refused, and each must leave a message.
TEST_F(ProfileTest, TextsThatAreNoProfileSayWhy) {
    for (const char* text : {"", "ramp:1:2", "ramp:1:2:0", "ramp:a:2:3", "sine:1:1:-1", "leak:10", "static:",
                             "static:1:2", "steps:", "steps:1", "steps:1@0", "steps:1@2,", "wobble:1", "ramp:1:2:3:",
                             "per-reading:1", "per-reading:1:x"}) {
        std::string error;
        EXPECT_FALSE(sim::Profile::parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST_F(ProfileTest, JitterStaysWithinItsAmplitudeAndVaries) {
    sim::MovingReading reading(sim::Profile::fixed(5.0), 0.01, clk::now());
    std::vector<double> values;
    // The clock stands still, so the differences between the 200 values come from the jitter
    // alone.
    for (int i = 0; i < 200; ++i) values.push_back(reading.takeAt(clk::now()));
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    EXPECT_GE(*low, 4.99);
    EXPECT_LE(*high, 5.01);
    // The full range is 0.02 wide, from 4.99 to 5.01; more than half of it must be covered.
    EXPECT_GT(*high - *low, 0.01) << "the noise spreads over its range";
}

// The reading as a family reports it, from the reply to `request`.
struct FamilyReading {
    const char* family;
    // Builds the instrument only when its case is run, so each case starts with a fresh one.
    std::function<std::shared_ptr<sim::SimInstrument>()> make;
    Bytes request;
    std::size_t position;
    std::size_t width;  // 0: up to an ASCII line's checksum
    // The ALMO's 0.001 turns a reported 1000 into 1.0.
    double perShownUnit;  // what the reported number is worth in shown units
};

double reported(sim::SimInstrument& unit, const FamilyReading& c) {
    const Bytes reply = simtest::exchangeBytes(unit, c.request);
    constexpr std::size_t kChecksumAndLineEnd = 4;
    // With width 0 the number runs from its position to the last four bytes, the checksum and line
    // end, as its length varies.
    const std::size_t width = c.width != 0 ? c.width : reply.size() - kChecksumAndLineEnd - c.position;
    // No case expects -999.0, so a reply too short for its field fails the comparison.
    if (reply.size() < c.position + width) return -999.0;
    return std::strtod(textAt(reply, c.position, width).c_str(), nullptr) * c.perShownUnit;
}

TEST_F(ProfileTest, EveryFamilyReportsTheProfileAtItsResolution) {
    const FamilyReading cases[] = {
        {"rx3pro", [] { return std::make_shared<sim::Rx3Pro>(); }, simtest::commandFrame('O'), 10, 8, 1.0},
        {"rx3is", [] { return std::make_shared<sim::Rx3Is>(); }, Bytes{'O'}, 2, 6, 1.0},
        {"vlm", [] { return std::make_shared<sim::Vlm>(); }, simtest::commandFrame('R'), 8, 8, 1.0},
        {"almo", [] { return std::make_shared<sim::Almo>(); }, simtest::commandLine("*RP?:"), 4, 0, 0.001},
        {"krt581", [] { return std::make_shared<sim::Krt581>(); }, simtest::commandLine("#IR1?:"), 5, 6, 1.0},
    };
    for (const FamilyReading& c : cases) {
        SCOPED_TRACE(c.family);
        std::shared_ptr<sim::SimInstrument> unit = c.make();
        unit->setProfile(parsed("ramp:1:2:10"));
        EXPECT_NEAR(reported(*unit, c), 1.0, 1e-9);
        // A quarter of the ten-second ramp from 1 to 2 gives 1.25. The 100 seconds after that go
        // past its end, where it holds 2.
        clk::advance(2.5);
        EXPECT_NEAR(reported(*unit, c), 1.25, 1e-9);
        clk::advance(100);
        EXPECT_NEAR(reported(*unit, c), 2.0, 1e-9);
    }
}

TEST_F(ProfileTest, TheDisplayShowsTheDisplaysDecimals) {
    sim::Rx3Pro unit;
    unit.setProfile(parsed("static:1.23456"));
    // Three decimals by default, rounded from 1.23456 and filled up with blanks to eight places.
    EXPECT_EQ(textAt(simtest::exchange(unit, 'O'), 10, 8), "1.235   ");
    unit.state.decimals = 1;
    clk::advance(1);
    EXPECT_EQ(textAt(simtest::exchange(unit, 'O'), 10, 8), "1.2     ");
}

TEST_F(ProfileTest, MaximumAndMinimumFollowTheReadingsTaken) {
    sim::Vlm unit;
    unit.setProfile(parsed("sine:5:2:40"));
    // The extremes come from readings taken, so the unit has to be read at the peaks. With a
    // period of 40 s they fall on seconds 10 and 30, both of which this loop hits.
    for (int second = 0; second < 40; ++second) {
        clk::advance(1);
        simtest::exchange(unit, 'R');
    }
    const Bytes maxMin = simtest::exchange(unit, 'N');
    EXPECT_NEAR(std::stod(textAt(maxMin, 8, 7)), 7.0, 1e-9);
    EXPECT_NEAR(std::stod(textAt(maxMin, 15, 7)), 3.0, 1e-9);
}

TEST_F(ProfileTest, ValuesAreInTheUnitShown) {
    sim::Vlm unit;
    unit.selectUnit(1);  // mbar
    // The 1500 counts as mbar because that unit was selected; taken as bar it would be far over
    // range.
    unit.setProfile(parsed("static:1500"));
    const Bytes reading = simtest::exchange(unit, 'R');
    EXPECT_EQ(textAt(reading, 8, 8), "1500.000");
    EXPECT_EQ(textAt(reading, 17, 4), "mbar");
    EXPECT_EQ(reading[43], ' ') << "1.5 bar is inside the range";
}

TEST_F(ProfileTest, OverAndUnderRangeShowAsTheInstrumentShowsThem) {
    // The RX3PRO's range is -1 to 20 bar, its overload 30; the VLM's alarms
    // are its own, -1 and 20 bar; an ALMO marks an overload in its error word.
    const struct {
        // 25 is over the range of 20 but under the overload of 30, hence '>'; 31 is past both and
        // gives '*'.
        double value;
        char rx3Flag;
        char vlmFlag;
    } cases[] = {{5.0, ' ', ' '}, {25.0, '>', '>'}, {31.0, '*', '*'}, {-1.5, '<', '<'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        sim::Rx3Pro rx3;
        rx3.setProfile(sim::Profile::fixed(c.value));
        EXPECT_EQ(simtest::exchange(rx3, 'O')[44], c.rx3Flag);
        sim::Vlm vlm;
        vlm.setProfile(sim::Profile::fixed(c.value));
        EXPECT_EQ(simtest::exchange(vlm, 'R')[43], c.vlmFlag);
    }
    sim::Vlm vlm;
    // 5 bar carried no mark in the table above; lowering the alarm to 4 is enough to bring one.
    vlm.settings.highAlarm = 4.0;
    vlm.setProfile(sim::Profile::fixed(5.0));
    EXPECT_EQ(simtest::exchange(vlm, 'R')[43], '>');

    sim::Almo almo;
    // One second at 2 bar without an error, then 2.5 bar, which sets the overload mark.
    almo.setProfile(parsed("steps:2@1,2.5@1"));
    EXPECT_EQ(textAt(simtest::exchangeLine(almo, "*RE?:"), 4, 4), "0000");
    clk::advance(1);
    EXPECT_EQ(textAt(simtest::exchangeLine(almo, "*RE?:"), 4, 4), "0200");
}

// A KRT581 on a per-reading profile moves a step at each read of its
// pressure and at nothing else: not with time, not at the other reads of a
// reading, which follow the pressure read.
TEST_F(ProfileTest, APerReadingProfileMovesAStepAtEachReadOfThePressure) {
    sim::Krt581 unit;
    unit.setProfile(parsed("per-reading:1:0.25"));
    const auto readLine = [&](const char* line) { return std::stod(textAt(simtest::exchangeLine(unit, line), 5, 6)); };
    EXPECT_DOUBLE_EQ(unit.units[0].state.reading, 1.0) << "before the first read";
    EXPECT_DOUBLE_EQ(readLine("#IR1?:"), 1.25);
    clk::advance(600);
    // Neither the 600 seconds nor this read moves the profile, so the maximum is still that of the
    // one pressure read so far.
    EXPECT_DOUBLE_EQ(readLine("#IR4?:"), 1.25) << "the maximum";
    EXPECT_DOUBLE_EQ(readLine("#IR1?:"), 1.5);
    EXPECT_DOUBLE_EQ(readLine("#IR1?:"), 1.75);
    // The starting value counts towards the minimum, although the first pressure read already
    // returned 1.25.
    EXPECT_DOUBLE_EQ(readLine("#IR5?:"), 1.0) << "the minimum";
    // Asked by time alone, such a profile stays at its first value.
    EXPECT_DOUBLE_EQ(parsed("per-reading:3:1").valueAt(100), 3.0);
}

TEST_F(ProfileTest, EveryUnitOfAChainMeasuresThePressure) {
    sim::Krt581 chain(false, 2);
    chain.setProfile(parsed("static:4.5"));
    // Read from each unit's state directly, without a request: setting the profile on the chain is
    // enough to reach them.
    for (const sim::Krt581Unit& unit : chain.units) EXPECT_DOUBLE_EQ(unit.state.reading, 4.5);
}

TEST_F(ProfileTest, APercentBottomLineFollowsTheReading) {
    sim::Rx3Pro unit;
    unit.display.bottomCode = '4';
    unit.setProfile(parsed("static:9.5"));  // range -1 to 20 bar
    // The range spans 21 bar and 9.5 lies 10.5 above its lower end, which is 50 percent.
    EXPECT_NEAR(std::stod(textAt(simtest::exchange(unit, 'O'), 33, 6)), 50.0, 1e-9);
}

}  // namespace
