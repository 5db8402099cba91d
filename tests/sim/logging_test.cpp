// What the instruments send of their own accord: the readings of their own
// logging and leak tests, and the stored logs they export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/rx3is.h"
#include "sim/rx3pro.h"
#include "sim/vlm.h"
#include "tests/sim/wire.h"

namespace {

using simtest::Bytes;
using simtest::textAt;

// ASCII ACK. It opens the reply to a key, and sent to the unit it asks for the next export packet.
constexpr std::uint8_t kAck = 0x06;

// Everything due by now.
Bytes dueNow(sim::SimInstrument& unit) {
    Bytes out;
    unit.poll(clk::now(), out);
    return out;
}

// The bytes cut into pieces of `length`; a rest is the last piece.
std::vector<Bytes> pieces(const Bytes& bytes, std::size_t length) {
    // An empty input gives no pieces, and stray bytes show up as one piece too many: 120 bytes cut
    // by 59 give 59, 59 and 2.
    std::vector<Bytes> cut;
    for (std::size_t at = 0; at < bytes.size(); at += length)
        cut.emplace_back(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + length));
    return cut;
}

// strtod skips leading blanks and stops at the first character that is no part of a number, so
// `width` may take in the padding of a field. Text without a number reads as 0.0.
double numberAt(const Bytes& bytes, std::size_t position, std::size_t width) {
    return std::strtod(textAt(bytes, position, width).c_str(), nullptr);
}

// Each test runs on the test clock and moves time itself with clk::advance, so logging over many
// seconds needs no waiting. The real clock is put back afterwards for whatever test runs next.
class InstrumentLogging : public ::testing::Test {
protected:
    void SetUp() override { clk::useTestClock(); }
    void TearDown() override { clk::useRealClock(); }

    // Timed logging every two seconds, a leak test of ten.
    static void timedEveryTwoSeconds(sim::InstrumentState& s) {
        s.autoLogStatus = 1;
        // Unit 0 goes with seconds: the tests below find the readings two seconds apart, and the
        // leak packets name "Sec" beside the 10.
        s.eventUnit = 0;
        s.eventTime = 2;
        s.leakUnit = 0;
        s.leakDuration = 10;
    }

    // What the unit sends over `seconds`, looked at every second.
    static Bytes over(sim::SimInstrument& unit, int seconds) {
        Bytes sent;
        for (int second = 0; second < seconds; ++second) {
            // Time moves before the look, so anything already due at the call comes with the first
            // second. Five seconds look at 1, 2, 3, 4 and 5 and so catch the readings due at 2 and
            // 4.
            clk::advance(1);
            const Bytes now = dueNow(unit);
            sent.insert(sent.end(), now.begin(), now.end());
        }
        return sent;
    }
};

// An RX3PRO log packet: STX, 'L', number, 51 data bytes, end and checksum.
constexpr std::size_t kRx3proLogPacket = 59;
// STX, the letter and the four digits of the number come before the data: 1 + 1 + 4 = 6. With 51
// data bytes, end and checksum that makes the 59 above.
constexpr std::size_t kData = 6;

TEST_F(InstrumentLogging, Rx3proLogsTheProfileFromKeyPUntilKeyM) {
    sim::Rx3Pro unit;
    unit.latency = 0;
    timedEveryTwoSeconds(unit.state);
    // The ramp climbs 1 bar a second, so a reading's value is also the second at which it was
    // taken.
    unit.setProfile(sim::Profile::ramp(0, 10, 10));

    const Bytes started = simtest::exchange(unit, 'P');
    // The two bytes that answer the key and the first log packet arrive in one exchange, hence the
    // 2 that is cut off below.
    ASSERT_EQ(started.size(), 2 + kRx3proLogPacket);
    EXPECT_EQ(Bytes(started.begin(), started.begin() + 2), (Bytes{kAck, '0'}));
    std::vector<Bytes> packets{Bytes(started.begin() + 2, started.end())};
    for (const Bytes& packet : pieces(over(unit, 5), kRx3proLogPacket)) packets.push_back(packet);
    ASSERT_EQ(packets.size(), 3u) << "a reading at the start and one every two seconds";
    for (std::size_t n = 0; n < packets.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes& packet = packets[n];
        // Stops here on a short packet, because the checks below index it at fixed positions.
        ASSERT_EQ(packet.size(), kRx3proLogPacket);
        EXPECT_EQ(packet[1], 'L');
        // Numbers start at 0001. The fixed "000" in front holds for up to nine packets.
        EXPECT_EQ(textAt(packet, 2, 4), "000" + std::to_string(n + 1));
        EXPECT_TRUE(simtest::checksumMatches(packet));
        // Only the form of time and date is checked, digits throughout, since the test does not
        // set what date the clock stands at.
        EXPECT_EQ(textAt(packet, kData, 6).find_first_not_of("0123456789"), std::string::npos) << "hhmmss";
        EXPECT_EQ(textAt(packet, kData + 6, 6).find_first_not_of("0123456789"), std::string::npos) << "ddmmyy";
        EXPECT_NEAR(numberAt(packet, kData + 13, 8), 2.0 * static_cast<double>(n), 1e-9);
        EXPECT_EQ(textAt(packet, kData + 22, 3), "bar");
        EXPECT_EQ(packet[kData + 47], ' ');
        // This byte is '9' in a logged reading and ':' in a packet of the leak test below.
        EXPECT_EQ(packet[kData + 48], '9');
    }

    simtest::exchange(unit, 'M');
    // At one reading every two seconds, ten seconds would have brought five more packets.
    EXPECT_TRUE(over(unit, 10).empty());
}

// Timed logging is not set up here, so the unit keeps its default state, in which key P yields one
// packet and starts no series.
TEST_F(InstrumentLogging, KeyedRx3proTakesOneReadingForEachKeyP) {
    sim::Rx3Pro unit;
    unit.latency = 0;
    unit.setProfile(sim::Profile::fixed(3.5));
    const Bytes answered = simtest::exchange(unit, 'P');
    ASSERT_EQ(answered.size(), 2 + kRx3proLogPacket);
    // The answer still has its two reply bytes in front, so the value lies at 2 + 6 + 13 = 21.
    EXPECT_NEAR(numberAt(answered, 2 + kData + 13, 8), 3.5, 1e-9);
    EXPECT_TRUE(over(unit, 10).empty());
}

// The same key has two meanings in turn: the first 'e' arms the test and gets just the two reply
// bytes, the second starts it and brings the first packet as well.
TEST_F(InstrumentLogging, Rx3proLeakTestIsArmedStartedAndEndsByItself) {
    sim::Rx3Pro unit;
    unit.latency = 0;
    timedEveryTwoSeconds(unit.state);
    unit.screen = sim::Rx3Screen::Leak;
    unit.setProfile(sim::Profile::leak(10, 6));  // 0.1 bar a second

    const Bytes screen = simtest::exchange(unit, 'O');
    EXPECT_EQ(textAt(screen, 9, 4), "Leak");
    EXPECT_EQ(textAt(screen, 19, 3), "bar");
    EXPECT_EQ(textAt(screen, 39, 3), "Sec");
    EXPECT_EQ(simtest::exchange(unit, 'e'), (Bytes{kAck, '0'})) << "armed";
    // Waiting between arming and starting lets the pressure fall from 10 to 9.5 bar. The start
    // value of 9.5 below thus shows that the test counts from the second key.
    clk::advance(5);
    Bytes sent = simtest::exchange(unit, 'e');
    // Thirty seconds reach well past the ten of the test, so a unit that did not stop by itself
    // would send more than the six packets of seconds 0, 2, 4, 6, 8 and 10.
    const Bytes rest = over(unit, 30);
    sent.insert(sent.end(), rest.begin(), rest.end());
    const std::vector<Bytes> packets = pieces(Bytes(sent.begin() + 2, sent.end()), kRx3proLogPacket);
    ASSERT_EQ(packets.size(), 6u) << "the start and every two seconds for ten";
    for (std::size_t n = 0; n < packets.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes& packet = packets[n];
        // The packet gives the difference from the start, not the pressure: 0.1 bar a second over
        // two seconds is -0.2 a packet, down to -1.0 in the last.
        EXPECT_NEAR(numberAt(packet, kData + 14, 7), -0.2 * static_cast<double>(n), 1e-9) << "the change";
        EXPECT_NEAR(numberAt(packet, kData + 31, 7), 9.5, 1e-9) << "the start";
        EXPECT_EQ(textAt(packet, kData + 22, 3), "bar");
        EXPECT_EQ(std::atoi(textAt(packet, kData + 39, 3).c_str()), 10);
        EXPECT_EQ(textAt(packet, kData + 42, 3), "Sec");
        EXPECT_EQ(packet[kData + 48], ':');
    }
}

// A VLM log packet: STX, 'L', number, 41 data bytes, end and checksum.
constexpr std::size_t kVlmLogPacket = 49;

// A 'P' packet holding "1" turns timed logging on and one holding "0" turns it off. Key E takes a
// single reading even while it is off.
TEST_F(InstrumentLogging, VlmLogsWhileItsLoggingPacketSaysSoAndOnEachE) {
    sim::Vlm unit;
    unit.latency = 0;
    timedEveryTwoSeconds(unit.state);
    unit.setProfile(sim::Profile::ramp(1, 2, 10));

    const Bytes started = simtest::exchangeBytes(unit, simtest::dataPacket('P', "1"));
    // The reply to the 'P' packet comes first in the same exchange, so the first log packet starts
    // at byte 11.
    constexpr std::size_t kPacketReply = 11;
    ASSERT_EQ(started.size(), kPacketReply + kVlmLogPacket);
    Bytes sent(started.begin() + kPacketReply, started.end());
    const Bytes later = over(unit, 4);
    sent.insert(sent.end(), later.begin(), later.end());
    const std::vector<Bytes> packets = pieces(sent, kVlmLogPacket);
    ASSERT_EQ(packets.size(), 3u);
    for (std::size_t n = 0; n < packets.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(packets[n][1], 'L');
        EXPECT_TRUE(simtest::checksumMatches(packets[n]));
        // The display line of the reading reply, from the data's first byte.
        EXPECT_NEAR(numberAt(packets[n], kData, 8), 1.0 + 0.2 * static_cast<double>(n), 1e-9);
        EXPECT_EQ(textAt(packets[n], kData + 9, 3), "bar");
        EXPECT_EQ(packets[n][kData + 16], '\n');
        EXPECT_EQ(textAt(packets[n], kData + 17, 3), "Max");
    }

    simtest::exchangeBytes(unit, simtest::dataPacket('P', "0"));
    EXPECT_TRUE(over(unit, 10).empty());
    const Bytes event = simtest::exchange(unit, 'E');
    ASSERT_EQ(event.size(), 2 + kVlmLogPacket);
    // By now 14 seconds have passed and the ramp of ten holds its last value, 2.0.
    EXPECT_NEAR(numberAt(event, 2 + kData, 8), 2.0, 1e-9);
}

// Unlike the RX3PRO's, these blocks are checked without a packet number or checksum; their length
// of 55 bytes alone divides them.
TEST_F(InstrumentLogging, Rx3isSendsARawBlockForEachReading) {
    sim::Rx3Is unit;
    unit.latency = 0;
    timedEveryTwoSeconds(unit.state);
    unit.setProfile(sim::Profile::ramp(0, 10, 10));
    simtest::write(unit, Bytes{'P'});
    // The first look comes a second after key P, yet the first block holds the value of second 0.
    // The second block is that of second 2.
    const std::vector<Bytes> blocks = pieces(over(unit, 3), 55);
    ASSERT_EQ(blocks.size(), 2u);
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(blocks[n].size(), 55u);
        EXPECT_EQ(blocks[n][3], ':');
        EXPECT_EQ(blocks[n][6], ':');
        EXPECT_NEAR(numberAt(blocks[n], 17, 8), 2.0 * static_cast<double>(n), 1e-9);
        EXPECT_EQ(textAt(blocks[n], 26, 3), "bar");
        EXPECT_EQ(textAt(blocks[n], 46, 3), "Sec");
        EXPECT_EQ(blocks[n][50], ' ');
    }
    simtest::write(unit, Bytes{'M'});
    EXPECT_TRUE(over(unit, 10).empty());
}

// An RX3PRO export packet: STX, 'I', number, 50 data bytes, end, checksum.
constexpr std::size_t kExportPacket = 58;

TEST_F(InstrumentLogging, Rx3proExportsItsStoredLogPacketByPacketAsEachIsAcknowledged) {
    sim::Rx3Pro unit;
    unit.latency = 0;
    timedEveryTwoSeconds(unit.state);
    unit.screen = sim::Rx3Screen::Export;
    unit.storedLog = {"RUN7", 4};
    unit.setProfile(sim::Profile::leak(10, 6));

    const Bytes screen = simtest::exchange(unit, 'O');
    EXPECT_EQ(textAt(screen, 9, 13), "File:  Export");
    EXPECT_EQ(textAt(screen, 26, 4), "RUN7");
    EXPECT_EQ(textAt(screen, 37, 3), "  4");

    // Puts the stored readings in the past: four records two seconds apart, ending now, fall on
    // seconds 54, 56, 58 and 60.
    clk::advance(60);
    Bytes sent = simtest::exchange(unit, 'e');
    ASSERT_EQ(sent.size(), 2 + kExportPacket);
    std::vector<Bytes> packets{Bytes(sent.begin() + 2, sent.end())};
    EXPECT_TRUE(over(unit, 5).empty()) << "the next packet waits for the ACK";
    // The limit is one above the seven expected, so a packet too many fails the count below and an
    // export without end cannot hang the test.
    while (packets.size() < 8) {
        const Bytes next = simtest::exchangeBytes(unit, Bytes{kAck});
        if (next.empty()) break;
        packets.push_back(next);
    }
    ASSERT_EQ(packets.size(), 7u) << "three header packets and four records";
    // The first packet carries 0007, as many as there are packets in all; the ones after it count
    // on from 0002.
    const char* numbers[] = {"0007", "0002", "0003", "0004", "0005", "0006", "0007"};
    for (std::size_t n = 0; n < packets.size(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(packets[n].size(), kExportPacket);
        EXPECT_EQ(packets[n][1], 'I');
        EXPECT_EQ(textAt(packets[n], 2, 4), numbers[n]);
        EXPECT_TRUE(simtest::checksumMatches(packets[n]));
    }
    EXPECT_EQ(packets[0][18], 'N') << "every record counts";
    EXPECT_EQ(textAt(packets[1], 16, 7), "Ver2.01");
    EXPECT_EQ(textAt(packets[1], 31, 10), "RX3-004711");
    EXPECT_EQ(packets[1][49], '<') << "no bottom value";
    EXPECT_EQ(textAt(packets[2], 6, 9), "PM25-0815");
    // Stored two seconds apart, the last as the export began (60 s in).
    for (std::size_t record = 0; record < 4; ++record) {
        const Bytes& packet = packets[3 + record];
        // The leak loses 0.1 bar a second, so the oldest record, at second 54, reads 4.6 and the
        // newest, at second 60, reads 4.0.
        EXPECT_NEAR(numberAt(packet, 20, 8), 4.0 + 0.2 * (3.0 - static_cast<double>(record)), 1e-9);
        EXPECT_EQ(textAt(packet, 29, 3), "bar");
        EXPECT_EQ(packet[18], ' ');
    }
}

TEST_F(InstrumentLogging, Rx3isExportsItsStoredLogAsOneBlockOnACarriageReturn) {
    sim::Rx3Is unit;
    unit.latency = 0;
    timedEveryTwoSeconds(unit.state);
    unit.screen = sim::Rx3Screen::Export;
    unit.storedLog = {"TANK", 3};
    unit.setProfile(sim::Profile::ramp(0, 10, 10));

    const Bytes screen = simtest::exchangeBytes(unit, Bytes{'O'});
    EXPECT_EQ(textAt(screen, 1, 12), "File: Export");
    EXPECT_EQ(textAt(screen, 18, 4), "TANK");
    EXPECT_EQ(textAt(screen, 29, 3), "  3");

    // On a ramp of 1 bar a second, three records that end at second 6 hold 2, 4 and 6 bar.
    clk::advance(6);
    const Bytes block = simtest::exchangeBytes(unit, Bytes{'\r'});
    // A head of 41 bytes, three records of 52 and a closing ETX: 198 bytes, with no
    // acknowledgement in between.
    ASSERT_EQ(block.size(), 41u + 3 * 52 + 1);
    EXPECT_EQ(block.back(), 0x03);
    EXPECT_EQ(textAt(block, 0, 4), "TANK");
    for (std::size_t record = 0; record < 3; ++record) {
        const std::size_t at = 41 + 52 * record;
        EXPECT_NEAR(numberAt(block, at + 16, 8), 2.0 + 2.0 * static_cast<double>(record), 1e-9);
        EXPECT_EQ(textAt(block, at + 25, 3), "bar");
        EXPECT_EQ(textAt(block, at + 45, 3), "Sec");
    }
}

TEST_F(InstrumentLogging, ProcedureStoreRefusesEveryNameItHolds) {
    sim::Rx3Pro unit;
    unit.procedures.holdsEveryName = true;
    std::string header(47, ' ');
    // Each replace puts in as many characters as it takes out, so the header keeps its length of
    // 47.
    header.replace(0, 8, "NEWPROC ");
    header.replace(8, 2, " 4");
    // 0x15 is ASCII NAK, in the place where an accepted key gets ACK.
    EXPECT_EQ(simtest::exchangeBytes(unit, simtest::dataPacket('H', header)), (Bytes{0x15, '2'}));
    unit.screen = sim::Rx3Screen::Import;
    EXPECT_EQ(textAt(simtest::exchange(unit, 'O'), 9, 12), "File: Import");
}

}  // namespace
