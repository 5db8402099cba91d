/*
 * Checks how a line to an instrument fails and recovers. An outage is read from text as a start in
 * seconds and a mode, and a FailingLine put between caller and instrument applies it by the clock.
 * The tests compare what comes through the line with a reply taken from the same unit directly.
 */
#include "sim/outage.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "sim/rx3pro.h"
#include "tests/sim/wire.h"

namespace {

using simtest::Bytes;

TEST(Outage, TakenAsSecondsAndMode) {
    const struct {
        const char* text;
        double after;
        sim::OutageMode mode;
    } good[] = {{"30:silent", 30, sim::OutageMode::Silent},
                {"0:hangup", 0, sim::OutageMode::Hangup},
                {"2.5:noise", 2.5, sim::OutageMode::Noise}};
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        const std::optional<sim::Outage> outage = sim::parseOutage(c.text);
        ASSERT_TRUE(outage);
        EXPECT_DOUBLE_EQ(outage->after, c.after);
        EXPECT_EQ(outage->mode, c.mode);
        EXPECT_LT(outage->resumeAfter, 0) << "for good unless told";
    }
    // Both parts and the colon are required, the time may not be negative, and the mode must be a
    // known word.
    for (const char* bad : {"", "30", "30:", ":silent", "-1:silent", "ten:silent", "30:loud", "30 silent"})
        EXPECT_FALSE(sim::parseOutage(bad)) << bad;
}

TEST(Outage, DownFromItsTimeUntilItComesBack) {
    const sim::Outage forGood{10, sim::OutageMode::Silent};
    EXPECT_FALSE(forGood.downAt(9.9));
    EXPECT_TRUE(forGood.downAt(10));
    EXPECT_TRUE(forGood.downAt(1e6));
    // The third value counts from the start of the outage, so this one lasts from 10 up to, but
    // not including, 15.
    const sim::Outage brief{10, sim::OutageMode::Noise, 5};
    EXPECT_TRUE(brief.downAt(14.9));
    EXPECT_FALSE(brief.downAt(15));
}

class FailingLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        clk::useTestClock();
        // The reference reply, taken without the line in between.
        clean = simtest::exchange(unit, '0');
    }
    void TearDown() override { clk::useRealClock(); }

    Bytes identify(serial::Transport& line) {
        for (std::uint8_t byte : simtest::commandFrame('0')) line.receive(byte);
        Bytes out;
        // Polls one second ahead without moving the clock, so a test's place in the outage changes
        // only by its own clk::advance.
        line.poll(clk::now() + 1.0, out);
        return out;
    }

    sim::Rx3Pro unit;
    Bytes clean;
};

TEST_F(FailingLineTest, SilentLineCarriesNothingEitherWayThenComesBack) {
    // Down from second 5 to 15: the three tries below fall at 0, 6 and 16.
    sim::FailingLine line(unit, {5, sim::OutageMode::Silent, 10}, clk::now());
    EXPECT_EQ(identify(line), clean);
    clk::advance(6);
    const std::size_t heard = unit.written().size();
    EXPECT_TRUE(identify(line).empty());
    EXPECT_EQ(unit.written().size(), heard) << "the instrument hears nothing";
    clk::advance(10);
    EXPECT_EQ(identify(line), clean);
}

TEST_F(FailingLineTest, NoisyLineGarblesEveryByteSent) {
    sim::FailingLine line(unit, {5, sim::OutageMode::Noise}, clk::now());
    clk::advance(5);
    const Bytes garbled = identify(line);
    ASSERT_EQ(garbled.size(), clean.size());
    EXPECT_NE(garbled, clean);
    // No garbled byte may pass for STX or ACK.
    for (std::uint8_t byte : garbled) {
        EXPECT_NE(byte, 0x02);
        EXPECT_NE(byte, 0x06);
    }
}

// The outage is due from second 0, yet the line passes the reply on unchanged: in this mode it
// does not cut anything itself.
TEST_F(FailingLineTest, AHangUpIsTheServersToMake) {
    sim::FailingLine line(unit, {0, sim::OutageMode::Hangup}, clk::now());
    EXPECT_EQ(identify(line), clean);
}

}  // namespace
