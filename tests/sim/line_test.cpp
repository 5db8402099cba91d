/*
 * Checks the ASCII line protocol: the two-digit checksum, the split of a line into its parts, and
 * a reader that picks valid lines out of a byte stream. Lines come from the shared wire helper,
 * whose output is first compared with the encoder's, so both must agree on the format.
 */
#include "sim/line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/sim/wire.h"

namespace {

using Operation = sim::CommandLine::Operation;
using simtest::Bytes;

struct ChecksumCase {
    std::string text;
    int checksum;
};

TEST(Line, ChecksumIsTheRunningSumReducedBelow100) {
    // 42, 82, 80, 63, 58: the running value goes 42, 24, 4, 67, 25.
    for (const ChecksumCase& c : {ChecksumCase{"*RP?:", 25}, {"*0522RE?:", 15}, {"#SF04=1:", 56}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sim::lineChecksum(sim::toBytes(c.text)), c.checksum);
        EXPECT_EQ(sim::encodeLine(c.text), simtest::commandLine(c.text));
    }
    EXPECT_EQ(sim::encodeLine("*RP?:"), sim::toBytes("*RP?:25\r\n"));
    // The second argument is added to the checksum, 25 + 1 = 26, which yields a deliberately wrong
    // line.
    EXPECT_EQ(sim::encodeLine("*RP?:", 1), sim::toBytes("*RP?:26\r\n"));
}

// A destination of -1 stands for a line without addresses.
struct ParseCase {
    std::string text;
    int destination;
    std::string letters;
    std::string extra;
    Operation operation;
    std::string data;
};

// In "*0522SF03?:", 05 is the destination, 22 the source, SF the letters and 03 the extra. The
// extra stays text, which keeps its leading zero. An '=' with nothing behind it is still a Set,
// with empty data.
TEST(Line, LinesSplitIntoAddressLettersExtraOperationAndData) {
    const ParseCase cases[] = {
        {"*RP?:", -1, "RP", "", Operation::Query, ""},
        {"*CD0?:", -1, "CD", "0", Operation::Query, ""},
        {"*MU=HEADER:", -1, "MU", "", Operation::Set, "HEADER"},
        {"*CA:", -1, "CA", "", Operation::Plain, ""},
        {"#IU1=13:", -1, "IU", "1", Operation::Set, "13"},
        {"#SF04=:", -1, "SF", "04", Operation::Set, ""},
        {"*0522SF03?:", 5, "SF", "03", Operation::Query, ""},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<sim::CommandLine> line = sim::parseCommandLine(simtest::commandLine(c.text));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->destination, c.destination);
        EXPECT_EQ(line->letters, c.letters);
        EXPECT_EQ(line->extra, c.extra);
        EXPECT_EQ(line->operation, c.operation);
        EXPECT_EQ(line->data, c.data);
    }
    EXPECT_EQ(sim::parseCommandLine(simtest::commandLine("*0522RE?:"))->source, 22);
}

// Keeps the last line completed; the reader carries its state over to the next call.
std::optional<sim::CommandLine> feedAll(sim::LineReader& reader, const Bytes& bytes) {
    std::optional<sim::CommandLine> last;
    for (std::uint8_t b : bytes)
        if (auto line = reader.feed(b)) last = line;
    return last;
}

TEST(Line, ReaderSkipsProbesBeforeALineAndDropsBadSums) {
    sim::LineReader reader;
    // The raw probe and a framed command come first during identification.
    Bytes wire{'O'};
    const Bytes frame = simtest::commandFrame('0');
    wire.insert(wire.end(), frame.begin(), frame.end());
    const Bytes line = simtest::commandLine("*RI?:");
    wire.insert(wire.end(), line.begin(), line.end());
    const std::optional<sim::CommandLine> parsed = feedAll(reader, wire);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->letters, "RI");
    // The stored wire bytes are exactly the line with its checksum and line end, without the
    // probes skipped before it.
    EXPECT_EQ(parsed->wire, line);

    Bytes corrupt = line;
    // The third byte from the end is the last checksum digit, ahead of CR and LF. Flipping its
    // lowest bit turns 18 into 19, still a digit, so the line fails on its sum and not on its
    // form.
    corrupt[corrupt.size() - 3] ^= 1;
    EXPECT_FALSE(feedAll(reader, corrupt));
    EXPECT_TRUE(feedAll(reader, line));
}

TEST(Line, ReaderGivesUpOnARunawayLine) {
    sim::LineReader reader;
    Bytes runaway{'*'};
    // Together with the '*', this is one byte over the limit. The line end that follows must not
    // complete a line, and the next good line must get through.
    runaway.insert(runaway.end(), sim::kMaxCommandLine, 'x');
    runaway.push_back('\r');
    runaway.push_back('\n');
    EXPECT_FALSE(feedAll(reader, runaway));
    EXPECT_TRUE(feedAll(reader, simtest::commandLine("*RP?:")));
}

}  // namespace
