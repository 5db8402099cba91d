/*
 * Decodes fixed-position VLM replies and checks the globals they fill, including what happens to
 * digits the decoders refuse. The selected unit is input as well as output: with a built-in unit
 * the reply's digit selects it, while with the user units 12 and 13 that digit is ignored and
 * values are scaled by the user's factor. Tests therefore set the unit and its factor or table
 * entry before they decode. The reading decoder may also write converted values back into
 * rxBuffer, so some checks look at the buffer itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link_fixture.h"
#include "morvetin/link/decoders.h"

namespace linktest {
namespace {

class VlmReplies : public FamilyTest<2> {};

// Only the unit digit at 47 and the bottom-line digit at 53 vary. The two dates and the unit stand
// without a gap, as in "0105241506244", so they can be separated only by their width of six.
Bytes configuration(const std::string& unit, const std::string& bottom)
{
    return rawBlock(56, {{8, "-1.0000"}, {17, "20.000"}, {26, "30.000"}, {35, "010524"}, {41, "150624"},
                         {47, unit}, {48, "3"}, {49, "1"}, {50, "0"}, {51, "2"}, {52, "0"}, {53, bottom}});
}

TEST_F(VlmReplies, Configuration)
{
    // Digit 4 picks an entry of the unit tables, which supplies both the factor and the text,
    // padded to six characters.
    fillBuffer(configuration("4", "3"));
    EXPECT_EQ(decodeVlmConfiguration(), 0);
    EXPECT_DOUBLE_EQ(g_lowerPrRange, -1.0);
    EXPECT_DOUBLE_EQ(g_higherPrRange, 20.0);
    EXPECT_DOUBLE_EQ(g_overLoadPr, 30.0);
    EXPECT_STREQ(g_dateCaled, "010524");
    EXPECT_STREQ(g_dateLastSpaned, "150624");
    EXPECT_EQ(g_uomSelected, 4);
    EXPECT_DOUBLE_EQ(g_conversionFactor, 14.50377);
    EXPECT_STREQ(g_topUnitText, "psi   ");
    EXPECT_EQ(g_resolution, 3);
    EXPECT_EQ(g_tempComp, 1);
    EXPECT_EQ(g_calType, 0);
    EXPECT_EQ(g_i_type, 2);
    EXPECT_EQ(g_talkingto, 2);
    EXPECT_EQ(g_bottomUnit, 3);
}

TEST_F(VlmReplies, UserUnitIgnoresTheUnitDigit)
{
    g_uomSelected = 12;
    unittextConv[12] = 2.5;
    // Seven bytes are copied so that the terminating NUL goes along with the six characters.
    std::memcpy(unittext[12], "kPa*10", 7);
    fillBuffer(configuration("4", "0"));
    decodeVlmConfiguration();
    EXPECT_EQ(g_uomSelected, 12);
    EXPECT_DOUBLE_EQ(g_conversionFactor, 2.5);
    EXPECT_STREQ(g_topUnitText, "kPa*10");
}

TEST_F(VlmReplies, DigitsOutsideTheTablesAreRefused)
{
    // Valid earlier choices, which have to survive the refused digits. The factor of 1000.0
    // expected below belongs to the kept unit 1.
    g_uomSelected = 1;
    g_bottomUnit = 2;
    fillBuffer(configuration("E", "9"));
    decodeVlmConfiguration();
    EXPECT_EQ(g_uomSelected, 1);
    EXPECT_DOUBLE_EQ(g_conversionFactor, 1000.0);
    EXPECT_EQ(g_bottomUnit, 2);

    g_event_unit = 1;
    g_leak_unit = 2;
    // Everything but these two digits is blank; 7 and 5 are beyond the accepted units and leave
    // the earlier 1 and 2 alone.
    fillBuffer(rawBlock(56, {{27, "7"}, {33, "5"}}));
    decodeVlmIdentity();
    EXPECT_EQ(g_event_unit, 1);
    EXPECT_EQ(g_leak_unit, 2);
}

TEST_F(VlmReplies, Identity)
{
    // One stretch of text is used three ways: up to the ';' it is the serial number, its 13
    // characters from 8 to 20 are the unit number, and with the accuracy at 21 to 23 it makes the
    // 16-character configuration text. The intervals are hexadecimal, so "00F" is 15.
    fillBuffer(rawBlock(56, {{8, "VLM1234567;AB"}, {21, "253"}, {24, "3"}, {25, "2"}, {26, "1"}, {27, "1"},
                             {28, "00F"}, {32, "4"}, {33, "2"}, {34, "001"}, {38, "  18.500"}, {46, "  -0.500"}}));
    EXPECT_EQ(decodeVlmIdentity(), 0);
    EXPECT_STREQ(g_instrumentserialno, "VLM1234567");
    EXPECT_STREQ(g_pmUnitNumber, "VLM1234567;AB");
    EXPECT_STREQ(g_pmUnitNumberconfig, "VLM1234567;AB253");
    EXPECT_STREQ(g_unitAccuracy, "253");
    EXPECT_EQ(g_baudRate, 3);
    EXPECT_EQ(g_noOfStopBits, 1) << "stop-bit digit '2' is stored as 1";
    EXPECT_EQ(g_autoLogStatus, 1);
    EXPECT_EQ(g_event_unit, 1);
    EXPECT_EQ(g_event_time, 15);
    EXPECT_EQ(g_ADCSampleCounts, 4);
    EXPECT_EQ(g_leak_unit, 2);
    EXPECT_EQ(g_leak_duration, 1);
    EXPECT_DOUBLE_EQ(g_highAlarmLimit, 18.5);
    EXPECT_DOUBLE_EQ(g_lowerAlarmLimit, -0.5);
}

TEST_F(VlmReplies, MaxMinTareAndVersion)
{
    // Maximum, minimum and tare are seven characters wide and touch each other, so each must be
    // cut at its width.
    fillBuffer(rawBlock(46, {{8, " 12.500"}, {15, " -0.250"}, {22, "  1.000"}, {30, "VLM V3.01 2024"}}));
    decodeVlmMaxMin();
    EXPECT_DOUBLE_EQ(g_topMax, 12.5);
    EXPECT_DOUBLE_EQ(g_topMin, -0.25);
    EXPECT_DOUBLE_EQ(g_tare, 1.0);
    EXPECT_STREQ(g_softwareversion, "VLM V3.01 2024");

    // The same block is decoded again with a user unit, and each number doubles: 12.5 becomes
    // 25.0.
    g_uomSelected = 13;
    g_conversionFactor = 2.0;
    decodeVlmMaxMin();
    EXPECT_DOUBLE_EQ(g_topMax, 25.0);
    EXPECT_DOUBLE_EQ(g_topMin, -0.5);
    EXPECT_DOUBLE_EQ(g_tare, 2.0);
}

TEST_F(VlmReplies, Temperature)
{
    fillBuffer(rawBlock(17, {{8, "22.75"}, {14, "2"}}));
    decodeVlmTemperature();
    EXPECT_DOUBLE_EQ(g_temperature, 22.75);
    EXPECT_EQ(g_batteryStatus, 2);
}

// Values are passed with all eight characters, blanks included, because they are compared with the
// buffer text at the same positions later.
Bytes reading(const std::string& value, const std::string& bottomText, const std::string& bottomValue,
              const std::string& flag, const std::string& unit, const std::string& bottom)
{
    return rawBlock(51, {{8, value}, {17, "bar   "}, {25, bottomText}, {31, bottomValue}, {43, flag},
                         {45, unit}, {46, bottom}, {47, "1"}});
}

TEST_F(VlmReplies, ReadingInABuiltInUnit)
{
    // Both extremes start equal to the first reading, so neither may move on it; the second
    // reading, 9.5, then lowers only the minimum.
    setMaximum(10.0);
    setMinimum(10.0);
    fillBuffer(reading("  10.000", "Max   ", "  11.000", ">", "0", "0"));
    EXPECT_EQ(decodeVlmReading(), 0);
    EXPECT_DOUBLE_EQ(g_topReading, 10.0);
    EXPECT_STREQ(limitFlag, ">");
    EXPECT_EQ(g_uomSelected, 0);
    EXPECT_EQ(g_bottomUnit, 0);
    EXPECT_STREQ(g_bottomUnitText, "Max");
    EXPECT_DOUBLE_EQ(g_bottomReading, 11.0);
    EXPECT_EQ(g_batteryStatus, 1);
    EXPECT_EQ(g_displayingPressure, 1);
    EXPECT_EQ(topLineDecPlaces, 3);
    EXPECT_DOUBLE_EQ(g_topMax, 10.0) << "only a higher reading replaces the maximum";
    EXPECT_DOUBLE_EQ(g_topMin, 10.0);

    // For bottom code 3 the "xx" in the reply is ignored and the text comes from the table.
    fillBuffer(reading("   9.500", "xx", "  55.000", " ", "0", "3"));
    decodeVlmReading();
    EXPECT_STREQ(g_bottomUnitText, " %    ") << "the percent text of the table";
    EXPECT_DOUBLE_EQ(g_topMin, 9.5);
}

TEST_F(VlmReplies, ReadingInAUserUnitRewritesTheReply)
{
    g_uomSelected = 12;
    g_conversionFactor = 2.0;
    g_overLoadPr = 10.0;
    std::memcpy(unittext[12], "UNIT1 ", 7);
    // The unit digit 5 disagrees with the selected unit 12 on purpose. Reading and maximum are
    // both doubled, 1.5 to 3.0 and 1.75 to 3.5.
    fillBuffer(reading("   1.500", "Max   ", "   1.750", " ", "5", "0"));
    decodeVlmReading();
    EXPECT_EQ(g_uomSelected, 12) << "the unit digit is ignored";
    EXPECT_DOUBLE_EQ(g_topReading, 3.0);
    EXPECT_DOUBLE_EQ(g_bottomReading, 3.5);
    EXPECT_STREQ(g_vlm_format_string, "%s<%f[w8p4]");
    // Fifteen characters from 8: the value in eight places with four decimals, the blank at 16 and
    // the six-character user unit over the former "bar   ".
    EXPECT_EQ(std::string(rxBuffer + 8, 15), "  3.0000 UNIT1 ");
    EXPECT_EQ(std::string(rxBuffer + 31, 8), "  3.5000");
    EXPECT_EQ(topLineDecPlaces, 4);
}

TEST_F(VlmReplies, UserUnitBottomLineOtherThanMaxMinTareIsNotScaled)
{
    g_uomSelected = 13;
    g_conversionFactor = 2.0;
    g_overLoadPr = 10.0;
    // Bottom code 4 carries a temperature, which has nothing to do with the pressure unit: 21.0
    // must not become 42.0, and its text in the buffer keeps its three decimals.
    fillBuffer(reading("   1.500", "deg.C ", "  21.000", " ", "0", "4"));
    decodeVlmReading();
    EXPECT_DOUBLE_EQ(g_bottomReading, 21.0);
    EXPECT_EQ(std::string(rxBuffer + 31, 8), "  21.000");
}

}  // namespace
}  // namespace linktest
