/*
 * Checks small helpers for the link: bytes to hexadecimal text and back, numbers formatted for the
 * wire, filling a buffer, and the online check with its popup. The hexadecimal pair returns the
 * position behind the last character handled, so callers can go on from there or notice a text
 * that was too short.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "link_fixture.h"
#include "morvetin/model/helpers.h"

namespace linktest {
namespace {

TEST(HexText, BytesBecomeUpperCasePairsHighHalfFirst)
{
    const std::uint8_t bytes[] = {0x3F, 0x9A, 0xFF, 0x00};
    // The filler shows which characters were written; the ninth byte is the array's own NUL.
    char text[9] = "########";
    const char* end = byte_to_hex(4, bytes, text);
    EXPECT_EQ(std::string(text, 8), "3F9AFF00");
    EXPECT_EQ(end, text + 8);
    EXPECT_EQ(text[8], '\0') << "no terminator of its own, the one there stays";
}

TEST(HexText, PairsReadBackIncludingTheOldFormOfHighHalves)
{
    struct Case {
        const char* text;
        std::uint8_t byte;
    };
    // '(' to '/' stand for the high halves 8 to F in images of earlier runs.
    const Case cases[] = {{"9A", 0x9A}, {")A", 0x9A}, {"C0", 0xC0}, {"(0", 0x80}, {"/F", 0xFF}, {"00", 0x00}};
    // The old form puts '(' for 8 and counts up from there, so ')' is 9 and '/' is F, while the
    // low half is read as usual.
    for (const Case& c : cases) {
        std::uint8_t byte = 0x55;
        EXPECT_EQ(hex_to_byte(1, c.text, &byte), c.text + 2) << c.text;
        EXPECT_EQ(byte, c.byte) << c.text;
    }
}

TEST(HexText, OldFormFactorOfOneReadsBackAsOne)
{
    std::uint8_t bytes[4] = {};
    // The text gives the bytes 00 00 80 3F. With the lowest byte first that is 0x3F800000, the
    // float 1.0.
    hex_to_byte(4, "0000(03F", bytes);
    float value = 0.0f;
    const std::uint32_t bits = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
    std::memcpy(&value, &bits, sizeof value);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST(HexText, ShortTextStopsAtItsEndAndLeavesTheRestUntouched)
{
    const char text[] = "1A2B";
    std::uint8_t bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Four bytes are asked for but the text holds two pairs. The returned position tells the
    // caller where the text ended.
    const char* end = hex_to_byte(4, text, bytes);
    EXPECT_EQ(end, text + 4);
    EXPECT_EQ(bytes[0], 0x1A);
    EXPECT_EQ(bytes[1], 0x2B);
    EXPECT_EQ(bytes[2], 0xEE);
    EXPECT_EQ(bytes[3], 0xEE);
}

TEST(WireNumber, FiniteNumbersOnly)
{
    // Four decimals in a width of eight, so one blank is put in front.
    EXPECT_EQ(wireNumber(-0.5, 4, 8), " -0.5000");
    EXPECT_EQ(wireNumber(0.0), "0.000000");
    // Infinities and NaN have no form on the wire, so the caller gets no text instead of "nan" or
    // "inf".
    for (const double noNumber : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_EQ(wireNumber(noNumber, 4, 8), std::nullopt) << noNumber;
    }
}

TEST(ClearBuf, FillsExactlyCountBytes)
{
    char buffer[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    clearBuf(buffer, 4, 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(buffer[3]), 0xFF);
    EXPECT_EQ(buffer[4], 'e');
}

class CheckOnline : public LinkTest {};

TEST_F(CheckOnline, OfflineShowsOnePopupUnderTheCallersTitle)
{
    unitOnline = 0;
    EXPECT_EQ(checkOnline("Log Request"), 1);
    // takeShown hands over the popups shown, so the test can check that there was exactly one.
    const auto shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.title, "Log Request");
    EXPECT_EQ(shown[0].request.text, "Unit not ONLINE");
}

TEST_F(CheckOnline, OnlineSaysNothing)
{
    unitOnline = 1;
    EXPECT_EQ(checkOnline("Log Request"), 0);
    EXPECT_TRUE(popups::takeShown().empty());
}

}  // namespace
}  // namespace linktest
