/*
 * Switches transmission faults on in a simulated unit and compares what comes out with an
 * undisturbed reply. The fixture records that clean reply first, and each test then sets faults,
 * exchanges requests and looks at the bytes. Besides the single switches, the tests cover faults
 * limited to a count, replies held back until the next one, frames pushed without a request, and
 * the delay before a reply falls due.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "sim/rx3pro.h"
#include "tests/sim/wire.h"

namespace {

using simtest::Bytes;
using simtest::exchange;

// Each test gets a new fixture object and therefore a new unit, so faults left set at the end of
// one test don't reach the next.
class FaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clk::useTestClock();
        // Must come before a test sets any fault, since this reply is the yardstick for the
        // others.
        clean = exchange(unit, '0');
    }
    void TearDown() override { clk::useRealClock(); }
    sim::Rx3Pro unit;
    Bytes clean;
};

// The check receives the clean reply first and the faulty one second.
struct FaultCase {
    const char* name;
    sim::Faults faults;
    std::function<void(const Bytes& clean, const Bytes& faulty)> check;
};

// Takes the first part by value, so the caller's bytes stay as they are.
Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(FaultsTest, EachSwitchChangesTheReplyItsWay) {
    const FaultCase cases[] = {
        {"silent", {.silent = true}, [](const Bytes&, const Bytes& faulty) { EXPECT_TRUE(faulty.empty()); }},
        {"short reply", {.shortReply = true},
         [](const Bytes& clean, const Bytes& faulty) { EXPECT_EQ(faulty, Bytes(clean.begin(), clean.end() - 1)); }},
        {"bad checksum", {.badChecksum = true},
         [](const Bytes& clean, const Bytes& faulty) {
             // An ASSERT inside a lambda leaves only the lambda, so the loop still clears the
             // faults and goes on to the next case.
             ASSERT_EQ(faulty.size(), clean.size());
             EXPECT_EQ(Bytes(faulty.begin(), faulty.end() - 1), Bytes(clean.begin(), clean.end() - 1));
             EXPECT_NE(faulty.back(), clean.back());
             // A correct checksum is never sent as zero, and the spoiled one must keep to that.
             EXPECT_NE(faulty.back(), 0);
             EXPECT_FALSE(simtest::checksumMatches(faulty));
         }},
        {"missing ACK", {.missingAck = true},
         [](const Bytes& clean, const Bytes& faulty) { EXPECT_EQ(faulty, Bytes(clean.begin() + 1, clean.end())); }},
        {"noise", {.noiseBytes = 5},
         [](const Bytes& clean, const Bytes& faulty) {
             ASSERT_EQ(faulty.size(), clean.size() + 5);
             EXPECT_EQ(Bytes(faulty.begin() + 5, faulty.end()), clean);
             for (std::uint8_t b : Bytes(faulty.begin(), faulty.begin() + 5)) {
                 // Noise must not look like a zero byte, which ends a terminated read, a frame
                 // start (0x02) or an ACK (0x06).
                 EXPECT_NE(b, 0x00);
                 EXPECT_NE(b, 0x02);
                 EXPECT_NE(b, 0x06);
             }
         }},
        {"line ends", {.lineEnds = true},
         [](const Bytes& clean, const Bytes& faulty) {
             EXPECT_EQ(faulty, joined(clean, Bytes{'\r', '\n'}));
         }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        unit.setFaults(c.faults);
        c.check(clean, exchange(unit, '0'));
        unit.clearFaults();
        // After clearing, the reply must again match byte for byte, which also shows that the
        // fault left nothing queued.
        EXPECT_EQ(exchange(unit, '0'), clean);
    }
}

TEST_F(FaultsTest, MissingAckLeavesAKeyAnswerOneByte) {
    unit.setFaults({.missingAck = true});
    // The full answer to a key is the ACK followed by '0'.
    EXPECT_EQ(exchange(unit, 'M'), Bytes{'0'});
}

TEST_F(FaultsTest, FaultsForACountOfTransmissionsThenClear) {
    unit.setFaults({.silent = true}, 2);
    EXPECT_TRUE(exchange(unit, '0').empty());
    EXPECT_TRUE(exchange(unit, '0').empty());
    EXPECT_EQ(exchange(unit, '0'), clean);
    // Once the count has run out, the switches themselves read as off.
    EXPECT_FALSE(unit.faults().silent);
}


TEST_F(FaultsTest, LateReplyGoesOutInFrontOfTheNextOne) {
    const Bytes settings = exchange(unit, 'A');
    unit.setFaults({.lateEvery = 1}, 1);
    EXPECT_TRUE(exchange(unit, '0').empty()) << "held back past any time-out";
    EXPECT_EQ(exchange(unit, 'A'), joined(clean, settings));
    EXPECT_EQ(exchange(unit, '0'), clean);

    // The first two replies pass, the third is held, and the fourth goes out behind it: the held
    // identification first, then the settings.
    unit.setFaults({.lateEvery = 3});
    EXPECT_EQ(exchange(unit, '0'), clean);
    EXPECT_EQ(exchange(unit, '0'), clean);
    EXPECT_TRUE(exchange(unit, '0').empty());
    EXPECT_EQ(exchange(unit, 'A'), joined(clean, settings));
}

// A pushed frame answers no request and starts directly with 0x02, without an ACK, yet it takes
// the same faults as a reply.
TEST_F(FaultsTest, PushedFramesSufferTheFaultsToo) {
    unit.setFaults({.badChecksum = true});
    unit.pushPacket('L', 1, sim::toBytes("data"));
    const Bytes pushed = simtest::drain(unit);
    EXPECT_EQ(pushed.front(), 0x02);
    EXPECT_FALSE(simtest::checksumMatches(pushed));
}

TEST_F(FaultsTest, ReplyFallsDueAfterTheLatency) {
    unit.latency = 0.2;
    const double sent = clk::now();
    simtest::write(unit, simtest::commandFrame('0'));
    // This equality needs the test clock to stand still between reading the time and writing the
    // request.
    EXPECT_DOUBLE_EQ(unit.nextDue(), sent + 0.2);
    Bytes out;
    unit.poll(sent + 0.1, out);
    EXPECT_TRUE(out.empty());
    unit.poll(sent + 0.2, out);
    EXPECT_EQ(out, clean);
    // A negative due time means that nothing is waiting.
    EXPECT_LT(unit.nextDue(), 0);
}

}  // namespace
