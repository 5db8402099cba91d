/*
 * Checks textfmt in both directions: numbers and text written into fields of a set width, and
 * numbers or words read back from text that may hold more than the value. The writing tests
 * compare whole strings, so padding, rounding and sign placement all count. The reading tests and
 * the one for format texts compare optionals, which keeps "nothing usable here" apart from a zero
 * or an empty result. Most cases sit in tables, one row per rule or edge. The calls share no
 * state, so rows and tests can be added or reordered freely.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

using namespace std::string_view_literals;

namespace {

// The width is a minimum that pads on the left and never cuts. 20.0 with 4 decimals is "20.0000",
// 7 characters, so width 8 adds one blank, while -10.4321 fills the 8 exactly because its sign
// counts. Decimals are rounded rather than dropped: 1.23456 with 4 gives 1.2346, and 1234.6 with 0
// gives 1235 without a point.
TEST(FormatWrite, RealsWithDecimalsAndWidth)
{
    struct Case {
        double value;
        int decimals;
        std::size_t width;
        const char* expected;
    };
    const Case cases[] = {
        {0.0, textfmt::kDefaultDecimals, 0, "0.000000"},  // "%s<%f": 8 characters for a zero
        {1013.25, textfmt::kDefaultDecimals, 0, "1013.250000"},
        {0.05, 3, 0, "0.050"},  // "%s<%f[p3]"
        {1.23456, 4, 0, "1.2346"},
        {20.0, 4, 8, " 20.0000"},  // "%s<%f[w8p4]"
        {-10.4321, 4, 8, "-10.4321"},
        {1234.6, 0, 8, "    1235"},  // "%s<%f[w8p0]"
        {5.0, 1, 4, " 5.0"},  // "%s<%f[w4p1]"
        {2.0, 6, 6, "2.000000"},  // "%s<%f[w6]" widens; the caller keeps its first 6
        {123456.789, 2, 8, "123456.79"},
        {-0.25, 2, 0, "-0.25"},
    };
    for (const Case& c : cases) {
        // The rows share one expectation line, so the trace is what tells which row failed.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(textfmt::real(c.value, c.decimals, c.width), c.expected);
    }
}

TEST(FormatWrite, IntegersBlankAndZeroPadded)
{
    struct Case {
        long long value;
        std::size_t width;
        bool zeroPad;
        const char* expected;
    };
    // A sign takes up width and stands before the padding zeros: -5 in 3 characters is "-05", not
    // "0-5". The smallest long long is written as a subtraction because its magnitude does not fit
    // the type as a literal. It is also the value that a conversion working by plain negation
    // would overflow on.
    const Case cases[] = {
        {85, 0, false, "85"},  // "%s<%i", also "%s<%i[p0]"
        {5, 3, false, "  5"},  // "%s<%i[w3]"
        {123, 3, false, "123"},
        {1234, 3, false, "1234"},  // too wide: widened
        {-7, 3, false, " -7"},
        {7, 2, true, "07"},  // "%s<%i[w2p0]"
        {253, 4, true, "0253"},  // "%s<%i[w4p0]"
        {0, 4, true, "0000"},
        {123, 2, true, "123"},
        {-5, 3, true, "-05"},
        {-9223372036854775807LL - 1, 2, true, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.zeroPad ? textfmt::zeroPadded(c.value, c.width) : textfmt::integer(c.value, c.width),
                  c.expected);
    }
}

TEST(FormatWrite, TextFieldIsCutOrPaddedOnTheRight)
{
    // Unlike the number fields, a text field has exactly its width: "bar" gets four blanks to
    // reach 7, and "2024" in 2 keeps its first two characters, "20". An empty text still fills its
    // field, so columns after it stay in place.
    EXPECT_EQ(textfmt::field("bar", 7), "bar    ");  // "%s[w7]" of a unit text
    EXPECT_EQ(textfmt::field("12", 2), "12");
    EXPECT_EQ(textfmt::field("2024", 2), "20");
    EXPECT_EQ(textfmt::field("", 3), "   ");
    EXPECT_EQ(textfmt::field("TEST1", 9) + ".imp", "TEST1    .imp");  // "%s<%s[w9].imp"
}

TEST(FormatWrite, JoinComposesLiteralTextAndValues)
{
    // The pieces may be literals, single characters or strings, and they are set side by side with
    // nothing between them. Blanks must therefore be part of a piece, as in "number ".
    EXPECT_EQ(textfmt::join("RS232 error number ", textfmt::integer(-1)), "RS232 error number -1");
    EXPECT_EQ(textfmt::join(textfmt::real(0.05, 3), " % FS"), "0.050 % FS");  // "%s<%f[p3] %% FS"
    EXPECT_EQ(textfmt::join(textfmt::zeroPadded(9, 2), ':', textfmt::zeroPadded(5, 2), ':', std::string("07")),
              "09:05:07");
    EXPECT_EQ(textfmt::join(), "");
}

TEST(FormatWrite, AppliesTheFormatTextsTheProgramKeeps)
{
    struct Case {
        const char* format;
        double value;
        std::optional<std::string> expected;
    };
    // The width and precision letters may come in either order, and either may be left out: "p2w8"
    // turns 3.0 into "3.00" with four blanks before it. A text is accepted only as a whole, so
    // trailing words, an integer conversion, an unknown letter or an absurd size give no value
    // instead of a partly formatted one.
    const Case cases[] = {
        {"%s<%f[w8p4]", 1.23456, "  1.2346"},
        {"%s<%f[w8p0]", 2000.4, "    2000"},
        {"%s<%f[p4]", 1.5, "1.5000"},
        {"%s<%f[p2w8]", 3.0, "    3.00"},
        {"%s<%f[w10p5]", -1.0, "  -1.00000"},
        {"%s<%f", 1.0, "1.000000"},
        {"%6.2f", 3.14159, "  3.14"},
        {"%6.0f", 12.0, "    12"},
        {"%.3f", 2.0, "2.000"},
        {"", 1.0, std::nullopt},  // not built yet
        {"%s<%i", 1.0, std::nullopt},
        {"%s<%f[w p ]", 1.0, std::nullopt},  // the template before its digits are set
        {"%s<%f[x3]", 1.0, std::nullopt},
        {"%s<%f[w8p4] bar", 1.0, std::nullopt},
        {"%6.2d", 1.0, std::nullopt},
        {"%333633531f", 5.0, std::nullopt},  // no field is that wide
        {"%.99999f", 5.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(textfmt::applyRealFormat(c.format, c.value), c.expected);
    }
}

TEST(FormatScan, RealsUpToTheFirstCharacterThatCannotContinue)
{
    struct Case {
        std::string_view text;
        std::size_t width;
        std::optional<double> expected;
    };
    // A number is taken as far as it makes sense: "2e" gives 2 because the exponent has no digits,
    // while "-." has no digit at all and gives nothing. The width limits the characters looked at,
    // leading blanks included: 4 characters of "    12" are all blank, and 3 of "1.5e3" leave 1.5.
    // The sv suffix keeps the length of the text that holds a NUL; as a plain C string it would
    // end at "12" and the row would prove nothing.
    const Case cases[] = {
        {"  12.5", textfmt::kWhole, 12.5},
        {"-3.25abc", textfmt::kWhole, -3.25},
        {"+.5", textfmt::kWhole, 0.5},
        {"7.", textfmt::kWhole, 7.0},
        {"1e3x", textfmt::kWhole, 1000.0},
        {"2E-2", textfmt::kWhole, 0.02},
        {"2e", textfmt::kWhole, 2.0},  // an 'e' without digits is not part of the number
        {"4e+", textfmt::kWhole, 4.0},
        {"\n\t 4", textfmt::kWhole, 4.0},
        {"12\0" "99"sv, textfmt::kWhole, 12.0},  // a NUL ends the field
        {"10000.00bar", textfmt::kWhole, 10000.0},
        {"", textfmt::kWhole, std::nullopt},
        {"    ", textfmt::kWhole, std::nullopt},
        {"abc", textfmt::kWhole, std::nullopt},
        {"-.", textfmt::kWhole, std::nullopt},
        {"-x1", textfmt::kWhole, std::nullopt},
        {"12345678", 5, 12345.0},  // "%s>%f[w5]": within the first 5 characters
        {" 23.45xx", 6, 23.45},
        {"    12", 4, std::nullopt},  // blanks count towards the width
        {"1.5e3", 3, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // The comparison is exact, so a scan of "2E-2" must yield the very double that the literal
        // 0.02 stands for.
        EXPECT_EQ(textfmt::scanReal(c.text, c.width), c.expected);
    }
}

TEST(FormatScan, IntegersAndHex)
{
    struct IntCase {
        std::string_view text;
        std::size_t width;
        std::optional<int> expected;
    };
    // Reading is decimal even after a leading zero, so "0123" is 123 and not octal 83. It stops at
    // the first character that is no digit, which makes "1.5" a 1. A value too large for an int
    // gives nothing instead of a clamped or wrapped number.
    const IntCase integers[] = {
        {" 42abc", textfmt::kWhole, 42},
        {"0123", textfmt::kWhole, 123},
        {"-7", textfmt::kWhole, -7},
        {"+8", textfmt::kWhole, 8},
        {"1.5", textfmt::kWhole, 1},
        {"12345", 3, 123},  // "%s>%i[w3]"
        {"7x", 1, 7},  // "%s>%i[w1]"
        {"x1", textfmt::kWhole, std::nullopt},
        {"-", textfmt::kWhole, std::nullopt},
        {"   ", 3, std::nullopt},
        {"99999999999", textfmt::kWhole, std::nullopt},
    };
    for (const IntCase& c : integers) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(textfmt::scanInteger(c.text, c.width), c.expected);
    }

    struct HexCase {
        std::string_view text;
        std::size_t width;
        std::optional<unsigned> expected;
    };
    // Both letter cases count as digits, and the width cuts "12345" to 0x1234. "0G" is a real zero
    // because one digit came before the stop; "g" has none and gives no value.
    const HexCase hexes[] = {
        {"00FF", 4, 255u},  // "%s>%x[w4]"
        {"1a2B", 4, 0x1a2bu},
        {"12345", 4, 0x1234u},
        {"  7", 4, 7u},
        {"0G", 4, 0u},
        {"g", 4, std::nullopt},
        {"", 4, std::nullopt},
    };
    for (const HexCase& c : hexes) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(textfmt::scanHex(c.text, c.width), c.expected);
    }
}

TEST(FormatScan, WordsAndTheNumberAfterAWord)
{
    // Leading blanks are skipped, then the word ends at the next blank, at a NUL or at the width,
    // whichever comes first. Text of blanks alone has no word, which differs from an empty one.
    EXPECT_EQ(textfmt::scanWord("  bar  x", 6), "bar");  // "%s>%s[w6]"
    EXPECT_EQ(textfmt::scanWord("abcdefgh", 6), "abcdef");
    EXPECT_EQ(textfmt::scanWord("ab\0cd"sv, 6), "ab");
    EXPECT_EQ(textfmt::scanWord("   ", 6), std::nullopt);

    // The first word is passed over whatever it says, and the number must follow directly: "word
    // text" fails because the second word is no number.
    EXPECT_EQ(textfmt::scanRealAfterWord("Source  12.345"), 12.345);  // "%s>%s[dt#]%f"
    EXPECT_EQ(textfmt::scanRealAfterWord(" mV -1.5"), -1.5);
    EXPECT_EQ(textfmt::scanRealAfterWord("word"), std::nullopt);
    EXPECT_EQ(textfmt::scanRealAfterWord("word text"), std::nullopt);
}

}  // namespace
