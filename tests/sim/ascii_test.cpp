#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/almo.h"
#include "sim/krt581.h"
#include "sim/rx3is.h"
#include "tests/sim/wire.h"

namespace {

using simtest::Bytes;
using simtest::exchangeBytes;
using simtest::exchangeLine;
using simtest::splitLines;
using simtest::textAt;

class AsciiTest : public ::testing::Test {
protected:
    void SetUp() override { clk::useTestClock(); }
    void TearDown() override { clk::useRealClock(); }
};

TEST_F(AsciiTest, AlmoHeaderCarriesItsFieldsUpToTheClosingBrace) {
    sim::Almo almo;
    const Bytes header = exchangeLine(almo, "*MU=HEADER:");
    ASSERT_GT(header.size(), 355u);
    EXPECT_EQ(textAt(header, 0, 3), "!mu");
    // Only the first line carries a checksum.
    EXPECT_TRUE(simtest::lineChecksumMatches(splitLines(header).front()));
    EXPECT_EQ(textAt(header, 19, 8), "00001267");       // serial 4711
    EXPECT_EQ(textAt(header, 37, 6), "150324");         // calibration date
    EXPECT_EQ(textAt(header, 239, 12), "414C4D4F2041");  // "ALMO A"
    EXPECT_EQ(textAt(header, 295, 8), "44FA0000");       // 2000.0 thousandths of a bar
    EXPECT_EQ(textAt(header, 303, 8), "00000000");
    EXPECT_EQ(textAt(header, 343, 4), "0001");
    EXPECT_EQ(header.back(), '}');
    EXPECT_EQ(std::count(header.begin(), header.end(), '}'), 1);
}

TEST_F(AsciiTest, AlmoEntersCalibrationModeOnlyWithItsAccessCode) {
    sim::Almo almo;
    EXPECT_EQ(exchangeLine(almo, "*PP?:")[4], '0');
    EXPECT_EQ(exchangeLine(almo, "*PP=123:")[4], '0');
    exchangeLine(almo, "*PP=586:");
    EXPECT_EQ(exchangeLine(almo, "*PP?:")[4], '1');
    exchangeLine(almo, "*CP2=2000.000:");
    EXPECT_EQ(almo.module.points, std::vector<std::string>{"22000.000"});
    EXPECT_EQ(exchangeLine(almo, "*CX:"), sim::toBytes("OK"));
    EXPECT_FALSE(almo.module.calibrationMode);
}

TEST_F(AsciiTest, AlmoSpanDateAndKindAnswers) {
    sim::Almo almo;
    // No span date yet: the text ends where the checksum begins, at 5.
    EXPECT_EQ(exchangeLine(almo, "*CD0?:"), simtest::commandLine("!CD0="));
    exchangeLine(almo, "*CD=01/04/24:");
    EXPECT_EQ(textAt(exchangeLine(almo, "*CD0?:"), 5, 8), "01/04/24");

    almo.module.pressureKind = 'a';
    const Bytes range = exchangeLine(almo, "*RF?:");
    // The kind is the last character before the checksum but one.
    EXPECT_EQ(range[range.size() - 6], 'a');
    // Lines of other families and lines not known get nothing.
    EXPECT_TRUE(exchangeLine(almo, "#RI?:").empty());
    EXPECT_TRUE(exchangeLine(almo, "*ZZ?:").empty());
}

TEST_F(AsciiTest, Krt581UnitAndFunctionsChangeOnSetLines) {
    sim::Krt581 krt;
    EXPECT_EQ(exchangeLine(krt, "#IU1=16:"), sim::toBytes("OK"));
    EXPECT_EQ(textAt(exchangeLine(krt, "#IU1?:"), 5, 2), "16");
    // 2.5 bar shown in psi.
    EXPECT_EQ(textAt(exchangeLine(krt, "#IR1?:"), 5, 6), "36.259");
    EXPECT_EQ(exchangeLine(krt, "#IU1=77:"), sim::toBytes("OK"));
    EXPECT_EQ(krt.units.front().settings.unitCode, 16);

    exchangeLine(krt, "#SF03=1:");
    exchangeLine(krt, "#SF16=75.5:");
    EXPECT_EQ(exchangeLine(krt, "#SF03?:")[6], '1');
    EXPECT_EQ(textAt(exchangeLine(krt, "#SF16?:"), 6, 4), "75.5");
    krt.units.front().settings.errorCode = "0400";
    EXPECT_EQ(textAt(exchangeLine(krt, "#RE?:"), 4, 4), "0400");
    EXPECT_EQ(textAt(exchangeLine(krt, "#SN?:"), 4, 8), "5814700:");
}

TEST_F(AsciiTest, DaisyChainEchoesEveryLineAndOnlyTheAddressedUnitAnswers) {
    sim::Krt581 chain(false, 3);
    const Bytes request = simtest::commandLine("*0122SN?:");
    std::vector<Bytes> lines = splitLines(exchangeBytes(chain, request));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], request);
    // Start, the PC's address and the unit's, then the letters: every field
    // 4 bytes later than on a unit alone.
    EXPECT_EQ(textAt(lines[1], 0, 16), "!2201SN=5814701:");
    EXPECT_TRUE(simtest::lineChecksumMatches(lines[1]));

    // Nobody at 03: only the echo comes back.
    EXPECT_EQ(splitLines(exchangeLine(chain, "*0322SN?:")).size(), 1u);
    // A '#' line reaches the first unit, which answers without addresses.
    lines = splitLines(exchangeLine(chain, "#SN?:"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(textAt(lines[1], 0, 12), "!SN=5814700:");

    // Automatic addressing numbers the units in chain order.
    exchangeLine(chain, "#AA=05:");
    EXPECT_EQ(chain.units[2].settings.address, 7);
    lines = splitLines(exchangeLine(chain, "*0722RI?:"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(textAt(lines[1], 0, 16), "!2207RI=KRT581  ");
}

TEST_F(AsciiTest, UnitAloneAnswersItsAddressWithoutEcho) {
    sim::Krt581 alone;
    EXPECT_EQ(textAt(exchangeLine(alone, "*0022RE?:"), 0, 12), "!2200RE=0000");
    EXPECT_TRUE(exchangeLine(alone, "*0122RE?:").empty());
    // An ALMO line (no address) is not for the indicator.
    EXPECT_TRUE(exchangeLine(alone, "*RI?:").empty());
}

TEST_F(AsciiTest, FaultSwitchesActOnLinesAndRawBlocks) {
    sim::Krt581 krt;
    const Bytes clean = exchangeLine(krt, "#RE?:");
    krt.setFaults({.badChecksum = true, .missingAck = true});
    const Bytes bad = exchangeLine(krt, "#RE?:");
    ASSERT_EQ(bad.size(), clean.size());
    EXPECT_FALSE(simtest::lineChecksumMatches(bad));
    krt.setFaults({.shortReply = true});
    EXPECT_EQ(exchangeLine(krt, "#RE?:"), Bytes(clean.begin(), clean.end() - 1));

    sim::Almo almo;
    almo.setFaults({.badChecksum = true});
    EXPECT_FALSE(simtest::lineChecksumMatches(splitLines(exchangeLine(almo, "*MU=HEADER:")).front()));

    // Raw blocks have no checksum or ACK to spoil.
    sim::Rx3Is rx3is;
    const Bytes block = exchangeBytes(rx3is, Bytes{'O'});
    rx3is.setFaults({.badChecksum = true, .missingAck = true, .noiseBytes = 2});
    const Bytes noisy = exchangeBytes(rx3is, Bytes{'O'});
    EXPECT_EQ(Bytes(noisy.begin() + 2, noisy.end()), block);
}

}  // namespace
