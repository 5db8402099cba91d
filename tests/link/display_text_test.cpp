/*
 * Checks how control codes in display text are replaced in place. striptopUnit turns superscript
 * codes of a unit into the digit 2, while extractSDis cleans a range of a display line and notes
 * in displayVoltSymbol and g_displayingMvVMa which symbol code it met. What extractSDis does
 * depends on the loaded or identified family, so the tests set those globals first.
 */
#include <gtest/gtest.h>

#include <string>

#include "link_fixture.h"
#include "morvetin/link/display_text.h"

namespace linktest {
namespace {

TEST(StripTopUnit, CodesTwoToFourBecomeTheDigitTwo)
{
    char unit[] = "kg/cm\x03";
    striptopUnit(unit);
    EXPECT_STREQ(unit, "kg/cm2");
    // Code 5 lies just outside the range 2 to 4 and stays as it is.
    char other[] = "\x02\x04\x05x";
    striptopUnit(other);
    EXPECT_STREQ(other, "22\x05x");
}

class ExtractSDis : public LinkTest {};

TEST_F(ExtractSDis, VISymbolCodesBecomeBlanksAndAreNoted)
{
    struct Case {
        char code;
        char symbol;
    };
    // Codes 8 and 9 are blanked and set the flag like the others, but leave the symbol at the 'z'
    // put in before.
    const Case cases[] = {{6, '6'}, {7, '7'}, {10, 'a'}, {11, 'b'}, {12, 'c'}, {13, 'd'}, {8, 'z'}, {9, 'z'}};
    g_morvefor = 1;
    for (const Case& c : cases) {
        displayVoltSymbol = 'z';
        g_displayingMvVMa = 0;
        std::string line = "1.0 mA ";
        line[6] = c.code;
        extractSDis(0, 7, line.data());
        EXPECT_EQ(line, "1.0 mA ") << int{c.code};
        EXPECT_EQ(displayVoltSymbol, c.symbol) << int{c.code};
        EXPECT_EQ(g_displayingMvVMa, 1) << int{c.code};
    }
}

TEST_F(ExtractSDis, SuperscriptAndBlankCodes)
{
    g_morvefor = 1;
    std::string line = "cm\x03 in\x04 \x05";
    extractSDis(0, static_cast<int>(line.size()), line.data());
    EXPECT_EQ(line, "cm2 in2  ");
}

TEST_F(ExtractSDis, LineWithoutSymbolClearsTheFlagAndKeepsTheSymbol)
{
    g_morvefor = 1;
    displayVoltSymbol = 'c';
    g_displayingMvVMa = 1;
    std::string line = "12.5 bar";
    extractSDis(0, 8, line.data());
    EXPECT_EQ(g_displayingMvVMa, 0);
    EXPECT_EQ(displayVoltSymbol, 'c');
    g_displayingMvVMa = 1;
    extractSDis(3, 3, line.data());
    EXPECT_EQ(g_displayingMvVMa, 0) << "an empty range still clears the flag";
}

TEST_F(ExtractSDis, OnlyTheRangeIsCleaned)
{
    g_morvefor = 1;
    std::string line = "\x0c\x0c\x0c";
    // The end is exclusive: from 1 to 2 is the middle byte alone.
    extractSDis(1, 2, line.data());
    EXPECT_EQ(line, "\x0c \x0c");
}

TEST_F(ExtractSDis, Rx3IsFormOnlyBlanks)
{
    for (const bool loaded : {true, false}) {
        // Either global alone is enough to choose this form: first the loaded family is 8, then
        // the identified one. The code 12 is blanked, but symbol and flag keep their values.
        g_morvefor = loaded ? 8 : 1;
        f_instrumentID = loaded ? 0 : 8;
        displayVoltSymbol = 'z';
        g_displayingMvVMa = 1;
        std::string line = "5.0 mA\x0c";
        extractSDis(0, 7, line.data());
        EXPECT_EQ(line, "5.0 mA ");
        EXPECT_EQ(displayVoltSymbol, 'z');
        EXPECT_EQ(g_displayingMvVMa, 1);
    }
}

}  // namespace
}  // namespace linktest
