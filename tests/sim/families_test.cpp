/*
 * Runs the instrument simulators by family name and checks that their replies have the length,
 * field positions and checksums a reader on the PC relies on. The field test looks each family up
 * in the table, builds a new instrument, loads known values, sends one request and compares text
 * at a fixed offset. The length test instead sends a run of letters to one unit and also compares
 * each reply with the unit's own length table. The last test checks that the table builds each
 * name listed. All of it runs on the test clock, set up and undone by the fixture.
 */
#include "sim/families.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/krt581.h"
#include "sim/rx3is.h"
#include "sim/siblings.h"
#include "sim/vlm.h"
#include "tests/sim/wire.h"

namespace {

using simtest::Bytes;
using simtest::exchange;
using simtest::textAt;

// Chooses the checksum test for a reply: Framed and Line each have their own, while Raw blocks
// carry none.
enum class Wire { Framed, Raw, Line };

// Gives null for a family the table doesn't hold, so callers must test the result before using it.
std::shared_ptr<sim::SimInstrument> make(const char* family) {
    const sim::Family* found = sim::findFamily(family);
    return found ? found->make() : nullptr;
}

// The state every field case starts from; a unit of a chain or a KRT581
// alone keeps its own.
sim::InstrumentState& displayedState(sim::SimInstrument& instrument) {
    if (auto* krt = dynamic_cast<sim::Krt581*>(&instrument)) return krt->units.front().state;
    return instrument.state;
}

// The numbers are picked so that each shows up recognisably in a reply. The reading 12.345, for
// instance, is expected as "12.345" from the VLM and as "12345.0" from the ALMO, which sends
// thousandths.
void showKnownValues(sim::InstrumentState& s) {
    s.reading = 12.345;
    s.decimals = 3;
    s.upperRange = 20.0;
    s.lowerRange = -1.0;
    s.limitFlag = '>';
    s.temperature = 21.5;
}

// Raw passes through both branches without a check.
void checkIntegrity(Wire wire, const Bytes& reply) {
    if (wire == Wire::Framed) {
        EXPECT_TRUE(simtest::checksumMatches(reply));
    } else if (wire == Wire::Line) {
        EXPECT_TRUE(simtest::lineChecksumMatches(reply));
    }
}

class Families : public ::testing::Test {
protected:
    void SetUp() override { clk::useTestClock(); }
    void TearDown() override { clk::useRealClock(); }
};

// One request and the text expected in its reply. Positions count from 0 at the first byte of the
// whole reply, so in a framed answer the leading ACK takes position 0.
struct FieldCase {
    const char* family;
    Wire wire;
    Bytes request;
    std::size_t length;  // 0: an ASCII line of any length
    std::size_t position;
    std::string expected;
};

// Appends the checksum and line end, so the table below can show only the readable part.
Bytes line(std::string_view text) { return simtest::commandLine(text); }

// Padding is part of the expected text, because a shifted or narrower field would break a reader
// with fixed offsets. In the RX3 IS top line, position 2 is a blank, the digits of 12.345 fill 3
// to 8, 9 is blank and "bar" starts at 10.
TEST_F(Families, IdentificationAndDecodedFieldsStandWhereTheReadersLook) {
    const FieldCase cases[] = {
        // Identification: the family digit, the module or model text.
        {"vlm", Wire::Framed, simtest::commandFrame('0'), 12, 8, "2"},
        {"korbe", Wire::Framed, simtest::commandFrame('0'), 12, 8, "3"},
        {"fendal", Wire::Framed, simtest::commandFrame('0'), 12, 8, "4"},
        {"torvik", Wire::Framed, simtest::commandFrame('0'), 12, 8, "5"},
        {"rx3is", Wire::Raw, Bytes{'O'}, 55, 1, "\xA0"},
        {"rx3is", Wire::Raw, Bytes{'0'}, 15, 8, "8"},
        {"almo", Wire::Line, line("*RI?:"), 0, 0, "!RI=ALMO 2.10.005"},
        {"krt581", Wire::Line, line("#RI?:"), 0, 0, "!RI=KRT581  V1.04.02"},
        {"krt581is", Wire::Line, line("#RI?:"), 0, 4, "KRT581IS  V1.04.02"},
        // Decoded fields.
        {"korbe", Wire::Framed, simtest::commandFrame('B'), 48, 45, "3"},
        {"fendal", Wire::Framed, simtest::commandFrame('F'), 14, 8, "21.5"},
        {"torvik", Wire::Framed, simtest::commandFrame('A'), 51, 29, "20.000"},
        {"vlm", Wire::Framed, simtest::commandFrame('R'), 51, 8, "12.345  "},
        {"vlm", Wire::Framed, simtest::commandFrame('R'), 51, 43, ">"},
        {"vlm", Wire::Framed, simtest::commandFrame('A'), 56, 17, "20.0000 "},
        {"vlm", Wire::Framed, simtest::commandFrame('A'), 56, 51, "2"},
        // The top line: the value ends at 8, the unit follows its blank.
        {"rx3is", Wire::Raw, Bytes{'O'}, 55, 2, " 12.345 bar   "},
        {"rx3is", Wire::Raw, Bytes{'O'}, 55, 38, ">"},
        {"rx3is", Wire::Raw, Bytes{'B'}, 58, 34, "1:20.00:-1.00:"},
        {"almo", Wire::Line, line("*RP?:"), 0, 4, "12345.0"},
        {"krt581", Wire::Line, line("#IR1?:"), 0, 5, "12.345"},
        {"krt581", Wire::Line, line("#SF03?:"), 0, 6, "0"},
        {"krt581", Wire::Line, line("#RF?:"), 0, 4, "20.000  bar g:"},
    };
    // Each case gets its own instrument, so no request can influence a later one. A failed ASSERT
    // leaves the whole test, and the remaining cases don't run.
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " at " + std::to_string(c.position));
        std::shared_ptr<sim::SimInstrument> instrument = make(c.family);
        ASSERT_TRUE(instrument);
        showKnownValues(displayedState(*instrument));
        displayedState(*instrument).port = 1;
        const Bytes reply = simtest::exchangeBytes(*instrument, c.request);
        if (c.length != 0) {
            EXPECT_EQ(reply.size(), c.length);
        }
        // The field must lie wholly inside the reply before text is taken from it.
        ASSERT_GE(reply.size(), c.position + c.expected.size());
        EXPECT_EQ(textAt(reply, c.position, c.expected.size()), c.expected);
        checkIntegrity(c.wire, reply);
    }
}

struct LengthCase {
    char letter;
    int length;  // 0: no answer
};

// Sends the letters in order to the same unit, so state builds up across cases, and the caller can
// inspect it afterwards. With raw set, the bare letter goes out instead of a command frame.
template <typename Unit>
void expectLengths(Unit& unit, std::initializer_list<LengthCase> cases, bool raw = false) {
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.letter);
        const Bytes request = raw ? Bytes{static_cast<std::uint8_t>(c.letter)} : simtest::commandFrame(c.letter);
        const Bytes reply = simtest::exchangeBytes(unit, request);
        EXPECT_EQ(reply.size(), static_cast<std::size_t>(c.length));
        EXPECT_EQ(Unit::replyLength(c.letter), c.length);
        // The PC's terminated read stops at a zero byte.
        EXPECT_EQ(std::count(reply.begin(), reply.end(), 0), 0);
        // Two-byte key answers are just the ACK and a digit, and a length of 0 means silence, so
        // neither has a checksum to verify.
        if (!raw && c.length > 2) {
            EXPECT_TRUE(simtest::checksumMatches(reply));
        }
    }
}

TEST_F(Families, EveryLetterOfTheLengthTableGetsItsLength) {
    sim::SiblingCalibrator korbe(sim::kKorbeFamily);
    expectLengths(korbe, {{'0', 12}, {'A', 51}, {'B', 48}, {'F', 14}, {'G', 60}, {'O', 60}, {'P', 34}, {'N', 0}, {'M', 0}});
    // The VLM's 'E' and the RX3 IS key 'P' also take a reading, which
    // follows the answer (the logging tests).
    sim::Vlm vlm;
    expectLengths(vlm, {{'0', 12}, {'1', 29}, {'A', 56}, {'B', 56}, {'G', 60}, {'N', 46}, {'O', 60}, {'R', 51},
                        {'W', 17}, {'2', 2}, {'3', 2}, {'4', 2}, {'T', 2}, {'Z', 2}, {'Q', 0}});
    sim::Rx3Is rx3is;
    expectLengths(rx3is, {{'0', 15}, {'A', 15}, {'B', 58}, {'F', 10}, {'O', 55}, {'Q', 0}, {'U', 0}}, true);
    // Q and U get no answer but are still recorded as keys, in the order sent. The letters that
    // were answered leave no trace here.
    EXPECT_EQ(rx3is.state.keysPressed, "QU");
}

TEST_F(Families, EveryFamilyOfTheCommandLineIsInTheTable) {
    for (const char* name : {"rx3pro", "rx3av", "vlm", "korbe", "fendal", "torvik", "almo", "rx3is", "krt581", "krt581is"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(make(name));
    }
    // Only the presence of a chain factory is tested; no chain is built.
    EXPECT_TRUE(sim::findFamily("krt581")->makeChain);
    EXPECT_FALSE(sim::findFamily("almo")->makeChain);
}

}  // namespace
