/*
 * Tests an instrument that takes settings in data packets as well as one-letter commands. Packets
 * change the unit's state, and later commands on the same unit show the change at fixed reply
 * positions, so the order of calls within a test matters. Each test gets a fresh unit and runs on
 * the test clock.
 */
#include "sim/vlm.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/sim/wire.h"

namespace {

using simtest::Bytes;
using simtest::exchange;
using simtest::textAt;

// Text as the PC sends it in packets: each character as two hex digits.
std::string hexPairs(std::string_view text) {
    std::string hex;
    // Two digits and the terminating zero.
    char pair[3];
    for (char c : text) {
        // The cast keeps a negative char from being widened to a long run of F digits. "-1"
        // becomes "2D31".
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
        hex += pair;
    }
    return hex;
}

class VlmTest : public ::testing::Test {
protected:
    void SetUp() override { clk::useTestClock(); }
    void TearDown() override { clk::useRealClock(); }
    // Sends one packet to the fixture's unit and returns the reply; whatever the packet sets stays
    // set.
    Bytes packet(char letter, std::string_view data) { return simtest::exchangeBytes(unit, simtest::dataPacket(letter, data)); }
    sim::Vlm unit;
};

struct PacketCase {
    char letter;
    std::string data;
    std::size_t length;
};

TEST_F(VlmTest, DataPacketsGetFramedRepliesOfTheirLength) {
    const PacketCase cases[] = {
        {'V', "30", 12}, {'K', "2", 11},       {'X', "1" + hexPairs("  5") + "1" + hexPairs(" 60") + "1", 12},
        {'G', "00", 12}, {'S', "1", 11},       {'H', hexPairs("-1.0000 ") + hexPairs("20.0000 "), 12},
        {'2', "0.000000", 11}, {'3', "  20.00000", 11}, {'D', "1", 11}, {'P', "0", 11},
        {'6', "1024800046     ", 18},
    };
    for (const PacketCase& c : cases) {
        SCOPED_TRACE(c.letter);
        const Bytes reply = packet(c.letter, c.data);
        ASSERT_EQ(reply.size(), c.length);
        EXPECT_EQ(reply[0], 0x06);
        EXPECT_EQ(reply[2], c.letter);
        EXPECT_TRUE(simtest::checksumMatches(reply));
        // `true` selects the length for a letter sent with data.
        EXPECT_EQ(static_cast<std::size_t>(sim::Vlm::replyLength(c.letter, true)), c.length);
    }
}

TEST_F(VlmTest, PacketsChangeWhatTheRepliesReport) {
    unit.state.reading = 1.5;
    packet('G', "13");  // mbar, bottom line percent
    packet('S', "2");
    packet('V', "41");
    packet('X', "1" + hexPairs("  5") + "1" + hexPairs(" 60") + "2");
    packet('H', hexPairs("-0.5000 ") + hexPairs("18.2500 "));

    const Bytes reading = exchange(unit, 'R');
    // The reading of 1.5 is converted to the unit chosen by the 'G' packet: 1.5 * 1000 = 1500.
    EXPECT_EQ(textAt(reading, 8, 8), "1500.000");
    EXPECT_EQ(textAt(reading, 17, 6), "mbar  ");
    EXPECT_EQ(textAt(reading, 45, 2), "13");
    EXPECT_EQ(exchange(unit, 'A')[48], '7');
    const Bytes identity = exchange(unit, 'B');
    EXPECT_EQ(textAt(identity, 24, 2), "42");
    // The numbers sent as padded decimal text come back as three hex digits: 5 as 005 here, 60 as
    // 03C below.
    EXPECT_EQ(textAt(identity, 26, 5), "11005");
    EXPECT_EQ(textAt(identity, 33, 4), "203C");
    // The packet carries the lower value first, the reply the upper one.
    EXPECT_DOUBLE_EQ(std::stod(textAt(identity, 38, 8)), 18.25);
    EXPECT_DOUBLE_EQ(std::stod(textAt(identity, 46, 8)), -0.5);
}

TEST_F(VlmTest, ResultDigitsComeFromTheSettings) {
    unit.settings.spanAnswer = '2';
    unit.settings.alarmAnswer = "01";
    unit.settings.eeprom = "0815";
    // In an 11-byte reply the end byte is at 9, so the digit at 8 is the last of the data.
    EXPECT_EQ(packet('3', "  20.00000")[8], '2');
    EXPECT_EQ(textAt(packet('H', hexPairs("-1.0000 ") + hexPairs("20.0000 ")), 8, 2), "01");
    EXPECT_EQ(textAt(packet('6', "1024800046     "), 8, 4), "0815");
    EXPECT_EQ(textAt(exchange(unit, '1'), 8, 5), "done ");
}

TEST_F(VlmTest, TareAndResetAnswerWithTheStatusDigit) {
    unit.state.reading = 3.0;
    unit.state.maxReading = 9.0;
    EXPECT_EQ(exchange(unit, 'T'), (Bytes{0x06, '0'}));
    EXPECT_EQ(exchange(unit, 'Z'), (Bytes{0x06, '0'}));
    EXPECT_DOUBLE_EQ(unit.state.tare, 3.0);
    // The reset sets the maximum to the present reading, not to zero, and the tare taken just
    // before does not lower it.
    EXPECT_DOUBLE_EQ(unit.state.maxReading, 3.0);
    EXPECT_EQ(textAt(exchange(unit, 'N'), 22, 7), "3.0000 ");
}

}  // namespace
