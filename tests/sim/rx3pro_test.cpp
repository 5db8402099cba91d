/*
 * Checks an in-process instrument's replies byte by byte. A test sets fields of the unit's state,
 * sends a one-letter command frame through the wire helpers and compares fixed positions of the
 * answer. A framed reply is ACK, STX, the letter, four digits, the data, the end byte 0x19 and a
 * checksum, so positions count from the ACK at 0 and the data starts at 7. The helpers poll with a
 * time one second ahead of the clock, so no test has to sleep.
 */
#include "sim/rx3pro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/sim/wire.h"

namespace {

using simtest::Bytes;
using simtest::exchange;
using simtest::textAt;

class Rx3ProTest : public ::testing::Test {
protected:
    // The clock is switched through free functions, not on the unit, so TearDown() has to put the
    // real one back for the tests that follow.
    void SetUp() override { clk::useTestClock(); }
    void TearDown() override { clk::useRealClock(); }
    sim::Rx3Pro unit;
};

TEST_F(Rx3ProTest, IdentificationReplyCarriesTheFamilyDigitAtByte8) {
    const Bytes reply = exchange(unit, '0');
    // The frame without its checksum, which is checked apart. The bytes between STX and 0x19 sum
    // to 370, and 370 % 256 = 114 is the twelfth byte.
    const Bytes layout{0x06, 0x02, '0', '0', '0', '0', '1', '0', '1', ' ', 0x19};
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(Bytes(reply.begin(), reply.end() - 1), layout);
    EXPECT_TRUE(simtest::checksumMatches(reply));

    sim::Rx3Pro av(true);
    EXPECT_EQ(exchange(av, '0').at(8), '6');
}

// `length` counts the whole reply, from the ACK to the checksum.
struct LengthCase {
    char letter;
    std::size_t length;
};

TEST_F(Rx3ProTest, EveryAnsweredLetterHasItsTableLength) {
    for (const LengthCase& c : {LengthCase{'0', 12}, {'A', 51}, {'B', 48}, {'G', 60}, {'N', 34}, {'O', 60}}) {
        SCOPED_TRACE(c.letter);
        const Bytes reply = exchange(unit, c.letter);
        ASSERT_EQ(reply.size(), c.length);
        EXPECT_EQ(reply[0], 0x06);
        EXPECT_EQ(reply[1], 0x02);
        EXPECT_EQ(reply[2], c.letter);
        EXPECT_EQ(reply[c.length - 2], 0x19);
        EXPECT_TRUE(simtest::checksumMatches(reply));
        // The PC's terminated read stops at a zero byte.
        EXPECT_EQ(std::count(reply.begin(), reply.end(), 0), 0);
        // Ties the published length to the bytes really sent, so that the two cannot drift apart.
        EXPECT_EQ(static_cast<std::size_t>(sim::Rx3Pro::replyLength(c.letter)), c.length);
    }
}

TEST_F(Rx3ProTest, KeysAnswerWithTheStatusDigitAndOtherLettersGetNothing) {
    // 'P' also takes a reading, which follows the answer (the logging tests).
    for (char key : std::string("MeUDQ")) EXPECT_EQ(exchange(unit, key), (Bytes{0x06, '0'}));
    EXPECT_EQ(unit.state.keysPressed, "MeUDQ");

    // The digit is looked up when a key is answered, so a change shows in the next reply.
    unit.state.statusDigit = '5';
    EXPECT_EQ(exchange(unit, 'M'), (Bytes{0x06, '5'}));
    EXPECT_TRUE(exchange(unit, 'W').empty());
    EXPECT_TRUE(exchange(unit, 'Z').empty());
}

TEST_F(Rx3ProTest, IdentityReplyFields) {
    unit.state.serialNumber = "RX3-004711";
    unit.state.moduleSerial = "PM25-0815";
    unit.state.accuracyCode = "253";
    unit.state.logStatus = 1;
    unit.state.port = 2;
    const Bytes reply = exchange(unit, 'B');
    EXPECT_EQ(textAt(reply, 8, 11), "RX3-004711;");
    // Nine characters, filled up with spaces to 13.
    EXPECT_EQ(textAt(reply, 21, 13), "PM25-0815    ");
    EXPECT_EQ(textAt(reply, 34, 3), "253");
    EXPECT_EQ(reply[39], '1');
    EXPECT_EQ(reply[42], '2');
    EXPECT_EQ(reply[45], '1');

    // The mode is also read for each reply, so the same unit changes its family digit from '1' to
    // '6'.
    unit.avMode = true;
    EXPECT_EQ(exchange(unit, 'B')[45], '6');
}

TEST_F(Rx3ProTest, SettingsReplyFields) {
    unit.state.leakUnit = 1;
    unit.state.leakDuration = 300;
    unit.state.eventUnit = 0;
    unit.state.eventTime = 10;
    unit.state.temperature = 21.5;
    unit.state.upperRange = 20.0;
    unit.state.lowerRange = -1.0;
    unit.state.overload = 30.0;
    const Bytes reply = exchange(unit, 'A');
    EXPECT_EQ(reply[9], '1');
    // Durations travel as three hex digits: 300 is 0x12C, and the event time 10 below is 00A.
    EXPECT_EQ(textAt(reply, 11, 3), "12C");
    EXPECT_EQ(reply[15], '0');
    EXPECT_EQ(textAt(reply, 16, 3), "00A");
    // Numbers are compared after parsing, which leaves the padding and the count of decimals open.
    EXPECT_DOUBLE_EQ(std::stod(textAt(reply, 22, 5)), 21.5);
    EXPECT_DOUBLE_EQ(std::stod(textAt(reply, 29, 6)), 20.0);
    EXPECT_EQ(reply[35], ':');
    EXPECT_DOUBLE_EQ(std::stod(textAt(reply, 36, 5)), -1.0);
    EXPECT_EQ(reply[41], ':');
    EXPECT_DOUBLE_EQ(std::stod(textAt(reply, 42, 7)), 30.0);
}

TEST_F(Rx3ProTest, MaxMinAreSentInBarUnlessKnots) {
    unit.state.conversionFactor = 14.5;
    unit.state.maxReading = 29.0;
    unit.state.minReading = -14.5;
    Bytes reply = exchange(unit, 'N');
    // The state holds display units and the reply divides by the factor: 29.0 / 14.5 = 2.0 and
    // -14.5 / 14.5 = -1.0.
    EXPECT_DOUBLE_EQ(std::stod(textAt(reply, 8, 8)), 2.0);
    EXPECT_DOUBLE_EQ(std::stod(textAt(reply, 16, 7)), -1.0);

    unit.avMode = true;
    unit.state.unitText = "knots";
    reply = exchange(unit, 'N');
    // In knots the value goes out undivided.
    EXPECT_DOUBLE_EQ(std::stod(textAt(reply, 8, 8)), 29.0);
}

TEST_F(Rx3ProTest, DisplayReplyFields) {
    unit.state.reading = 12.3456;
    unit.state.decimals = 3;
    unit.state.unitText = "bar";
    unit.state.conversionFactor = 14.50377;
    unit.state.limitFlag = '>';
    unit.state.port = 3;
    unit.display.bottomCode = '1';
    unit.display.bottomUnit = "degC";
    unit.display.bottomValue = 21.25;
    const Bytes reply = exchange(unit, 'O');
    EXPECT_EQ(reply[9], 0xA0);
    // 12.3456 is rounded to the three decimals set above and padded to seven characters.
    EXPECT_EQ(textAt(reply, 10, 7), "12.346 ");
    EXPECT_EQ(textAt(reply, 19, 6), "bar   ");
    EXPECT_EQ(textAt(reply, 27, 6), "degC  ");
    EXPECT_DOUBLE_EQ(std::stod(textAt(reply, 33, 8)), 21.25);
    EXPECT_EQ(reply[42], '9');
    EXPECT_EQ(reply[44], '>');
    EXPECT_EQ(reply[48], '3');
    EXPECT_EQ(reply[49], '1');
    EXPECT_EQ(textAt(reply, 50, 6), "14.504");
}

TEST_F(Rx3ProTest, DisplayWithoutPressureShowsItsTextFromByte9) {
    unit.display.topLineText = "NOT CALIBRATED";
    const Bytes reply = exchange(unit, 'O');
    // The 14 characters are padded to 16. They start at byte 9, where the reply with a pressure
    // has 0xA0.
    EXPECT_EQ(textAt(reply, 9, 16), "NOT CALIBRATED  ");
}

TEST_F(Rx3ProTest, PushedPacketsGoWithoutAck) {
    // The number 0x1A appears as the four hex digits "001A". The packet waits in the unit until
    // drain() polls it.
    unit.pushPacket('L', 0x1A, sim::toBytes("xyz"));
    const Bytes pushed = simtest::drain(unit);
    const Bytes layout{0x02, 'L', '0', '0', '1', 'A', 'x', 'y', 'z', 0x19};
    ASSERT_EQ(pushed.size(), layout.size() + 1);
    EXPECT_EQ(Bytes(pushed.begin(), pushed.end() - 1), layout);
    EXPECT_TRUE(simtest::checksumMatches(pushed));
}

}  // namespace
