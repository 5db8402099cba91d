/*
 * Checks the framed protocol from both ends: building a frame with its checksum, and recovering
 * payloads from a byte stream that may hold stray, damaged or endless data. The recovered payload
 * is then split into a request's letter, number and data.
 */
#include "sim/frame.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using sim::Bytes;

struct CommandExample {
    char letter;
    std::uint8_t checksum;
};

// The checksum is the low byte of the payload's sum, leaving out the 0x02 and 0x19 around it. For
// "A0001", 0x41 + 3 * 0x30 + 0x31 = 0x102, which gives 0x02.
TEST(Frame, CommandFramesMatchTheWireExamples) {
    for (const CommandExample& example : {CommandExample{'0', 0xF1}, {'O', 0x10}, {'A', 0x02}}) {
        SCOPED_TRACE(example.letter);
        const Bytes payload = sim::toBytes(std::string(1, example.letter) + "0001");
        const Bytes expected{0x02, static_cast<std::uint8_t>(example.letter), '0', '0', '0', '1', 0x19,
                             example.checksum};
        EXPECT_EQ(sim::encodeFrame(payload), expected);
    }
}

// A low byte of 0 is replaced by 1, so sums of 0x100 and 0x101 both give 1.
TEST(Frame, SumOfAMultipleOf256IsSentAsOne) {
    EXPECT_EQ(sim::frameChecksum(Bytes{0x80, 0x80}), 1);
    EXPECT_EQ(sim::frameChecksum(Bytes{0xFF, 0x01, 0x00}), 1);
    EXPECT_EQ(sim::frameChecksum(Bytes{0xFF, 0x02}), 1);
    EXPECT_EQ(sim::frameChecksum(Bytes{0xFF, 0x03}), 2);
}

// Returns the last payload completed, or nothing. The reader keeps its state between calls.
std::optional<Bytes> feedAll(sim::FrameReader& reader, const Bytes& bytes) {
    std::optional<Bytes> last;
    for (std::uint8_t b : bytes)
        if (auto payload = reader.feed(b)) last = payload;
    return last;
}

TEST(Frame, ReaderSkipsStrayBytesAndDropsBadSums) {
    sim::FrameReader reader;
    // A raw probe byte and an ASCII line end before the frame are not frames.
    Bytes good{'O', '\r', '\n'};
    const Bytes frame = sim::encodeFrame(sim::toBytes("B0001"));
    good.insert(good.end(), frame.begin(), frame.end());
    EXPECT_EQ(feedAll(reader, good), sim::toBytes("B0001"));

    Bytes corrupt = frame;
    // Only the checksum byte is damaged; the same reader must still accept the next frame.
    corrupt.back() ^= 0x40;
    EXPECT_EQ(feedAll(reader, corrupt), std::nullopt);
    EXPECT_EQ(feedAll(reader, frame), sim::toBytes("B0001"));
}

TEST(Frame, ReaderGivesUpOnAFrameWithoutEndByte) {
    sim::FrameReader reader;
    Bytes runaway{0x02};
    // One byte more than a payload may hold, with no end byte among them.
    runaway.insert(runaway.end(), sim::kMaxPayload + 1, 'x');
    EXPECT_EQ(feedAll(reader, runaway), std::nullopt);
    EXPECT_EQ(feedAll(reader, sim::encodeFrame(sim::toBytes("O0001"))), sim::toBytes("O0001"));
}

TEST(Frame, RequestsSplitIntoLetterNumberAndData) {
    const sim::Request command = sim::parseRequest(sim::toBytes("A0001"));
    EXPECT_EQ(command.letter, 'A');
    EXPECT_EQ(command.number, 1);
    EXPECT_TRUE(command.data.empty());

    const sim::Request packet = sim::parseRequest(sim::toBytes("I0073000842"));
    EXPECT_EQ(packet.letter, 'I');
    EXPECT_EQ(packet.number, 73);
    // The data stays as bytes, so its leading zeros survive.
    EXPECT_EQ(packet.data, sim::toBytes("000842"));

    // One character that isn't a digit makes the whole number -1, not just a shorter number.
    EXPECT_EQ(sim::parseRequest(sim::toBytes("P00x1")).number, -1);
}

}  // namespace
