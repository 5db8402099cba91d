/*
 * Lays out reply blocks of the RX3PRO and the RX3 IS by byte position, runs the decoders on them
 * and checks the globals they fill. A decoder takes no arguments: the block must stand in rxBuffer
 * first, put there by fillBuffer or by the decodePro and decodeIs helpers. The globals outlive a
 * decode, so where a test decodes several replies, their order matters: later expectations often
 * rest on what an earlier reply left. The last two tests go through sendAndGet and the scripted
 * port instead, and also check which bytes were written and what input stays unread.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "morvetin/link/decoders.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/link/reply_fields.h"

namespace linktest {
namespace {

class Rx3Replies : public LinkTest {};

TEST_F(Rx3Replies, Rx3proConfiguration)
{
    // Starts from a value the reply does not hold, so the 1 expected below can only come from the
    // decoder.
    g_event_unit = 3;
    // The two intervals are hexadecimal: "01E" gives 30 and "00A" gives 10. Unit digits stand
    // right in front of them, so a number read from 15 without a width would run on into "100A".
    // The limits at 35 and 41 begin behind a two-character label.
    fillBuffer(rawBlock(51, {{8, "1"}, {9, "2 "}, {11, "01E"}, {15, "1"}, {16, "00A"}, {22, "23.5 "},
                             {29, "20.000"}, {35, "L:-1.0"}, {41, "O:30.0"}}));
    EXPECT_EQ(decodeRx3proConfiguration(), 0);
    EXPECT_EQ(g_leak_unit, 2);
    EXPECT_EQ(g_leak_duration, 0x1E);
    EXPECT_EQ(g_event_time, 0x00A);
    EXPECT_DOUBLE_EQ(g_temperature, 23.5);
    EXPECT_DOUBLE_EQ(g_higherPrRange, 20.0);
    EXPECT_DOUBLE_EQ(g_lowerPrRange, -1.0);
    EXPECT_DOUBLE_EQ(g_overLoadPr, 30.0);
    EXPECT_EQ(g_event_unit, 1) << "one digit, though the interval's digits follow it";
}

TEST_F(Rx3Replies, Rx3isConfiguration)
{
    // Unlike the RX3PRO block, this one has a blank between each unit digit and its interval, and
    // the fields start near position 0.
    fillBuffer(rawBlock(15, {{0, "0"}, {2, "1"}, {4, "005"}, {8, "2"}, {10, "03C"}}));
    EXPECT_EQ(decodeRx3isConfiguration(), 0);
    EXPECT_EQ(g_leak_unit, 1);
    EXPECT_EQ(g_leak_duration, 5);
    EXPECT_EQ(g_event_unit, 2);
    EXPECT_EQ(g_event_time, 0x3C);
}

TEST_F(Rx3Replies, IdentityOfBothRx3Instruments)
{
    // The serial number ends at the ';' and the x behind it is dropped. From 34 on nothing
    // separates the fields: "253" fills 34 to 36 and the single digits follow at 37, so they can
    // be told apart only by position. The last digit, 6, sets two globals, g_i_type and g_av_mode.
    fillBuffer(rawBlock(48, {{8, "RX3-004711;x"}, {21, "PM25-0815"}, {34, "253"}, {37, "412011236"}}));
    decodeRx3proIdentity();
    EXPECT_STREQ(g_instrumentserialno, "RX3-004711");
    EXPECT_STREQ(g_pmUnitNumber, "PM25-0815");
    EXPECT_STREQ(g_unitAccuracy, "253");
    EXPECT_EQ(g_resolution, 4);
    EXPECT_EQ(g_rs232Status, 1);
    EXPECT_EQ(g_logStatus, 2);
    EXPECT_EQ(g_autoLogStatus, 0);
    EXPECT_EQ(g_tempComp, 1);
    EXPECT_EQ(g_selectedPM, 1);
    EXPECT_EQ(g_unitTypeCal, 2);
    EXPECT_EQ(g_language, 3);
    EXPECT_EQ(g_i_type, 1) << "type 6 is the RX3PRO in its AV mode";
    EXPECT_EQ(g_av_mode, 1);
    EXPECT_EQ(g_talkingto, 1);

    // Fields are written in order and a later one wins: "MOD-1234567890" covers 13 to 26, then
    // "503" replaces its final 0 at 26. What is left is the full 13-character field, with no blank
    // or ';' to end it.
    fillBuffer(rawBlock(58, {{0, "IS-99 PLUS;"}, {13, "MOD-1234567890"}, {26, "503"}, {29, "51100"},
                             {34, "2:7.000"}, {41, "L:0.500"}, {47, "O:10.5"}, {57, "1"}}));
    decodeRx3isIdentity();
    EXPECT_STREQ(g_instrumentserialno, "IS-99 PLUS") << "blanks belong to a text up to ';'";
    EXPECT_STREQ(g_pmUnitNumber, "MOD-123456789") << "13 characters";
    EXPECT_STREQ(g_unitAccuracy, "503");
    EXPECT_EQ(g_resolution, 5);
    EXPECT_EQ(g_selectedPM, 2);
    EXPECT_EQ(g_unitTypeCal, 1);
    EXPECT_DOUBLE_EQ(g_higherPrRange, 7.0);
    EXPECT_DOUBLE_EQ(g_lowerPrRange, 0.5);
    EXPECT_DOUBLE_EQ(g_overLoadPr, 10.5);
}

// ---- the RX3PRO display reply ----

std::vector<Field> rx3proDisplay(std::vector<Field> fields)
{
    // A complete pressure display with no limit flag and a code that shows no bottom value. Tests
    // state only the fields in which they differ from it.
    std::vector<Field> base = {{9, "\xA0"}, {10, " 12.345"}, {19, "bar"}, {42, "0"}, {44, " "}, {45, "3"},
                               {46, "X"},   {48, "2"},       {49, "9"},   {50, "1.0"}, {56, "0"}};
    // The test's fields must come after the base ones, because rawBlock lets the later text
    // overwrite. A text shorter than the base text at the same position leaves the end of the base
    // text standing.
    base.insert(base.end(), fields.begin(), fields.end());
    return base;
}

// Every call builds the whole 60-byte block afresh, so no field of an earlier reply stays in these
// bytes; whatever survives between two calls survives in the decoder's globals.
void decodePro(const std::vector<Field>& fields)
{
    std::memcpy(rxBuffer, rawBlock(60, rx3proDisplay(fields)).data(), 60);
    decodeRx3proDisplay();
}

TEST_F(Rx3Replies, ProDisplayWithPressure)
{
    // The unit arrives with byte 3 in place of the raised 2 and has to come out as a plain
    // "kg/cm2".
    decodePro({{19, "kg/cm\x03"}});
    EXPECT_EQ(g_displayingPressure, 1);
    EXPECT_DOUBLE_EQ(g_topReading, 12.345);
    EXPECT_STREQ(g_topUnitText, "kg/cm2");
    EXPECT_EQ(topLineDecPlaces, 3);
    EXPECT_EQ(g_uomSelected, 0);
    // The two symbols are stored differently: '3' at 45 becomes the number 3, while 'X' at 46
    // stays a character. The line number below is kept as a character too.
    EXPECT_EQ(g_Symbols1, 3);
    EXPECT_EQ(g_Symbols2, 'X');
    EXPECT_EQ(g_portNo, 2);
    EXPECT_EQ(lineNumber, '0');
    EXPECT_STREQ(limitFlag, " ");
    EXPECT_EQ(g_displayBottomUnit, 0) << "code '9' has no bottom value";
    EXPECT_EQ(g_display2ndGraph, 0);
}

TEST_F(Rx3Replies, ConversionFactorIsKeptAsTheDisplayGivesIt)
{
    // Sets the factor the next reply is compared with. The flag is cleared afterwards, since this
    // first decode may itself count as a change.
    decodePro({{50, "1.0"}});
    g_unitschanged = 0;
    setMaximum(5.0);
    // The factors 1.0 and 1.0197 differ by less than two percent, so a coarse comparison would
    // miss the change. A new unit also clears the stored maximum of 5.0, which was measured in the
    // old one.
    decodePro({{50, "1.0197"}});
    EXPECT_DOUBLE_EQ(g_conversionFactor, 1.0197);
    EXPECT_EQ(g_unitschanged, 1) << "bar to kg/cm2 is a change of unit";
    EXPECT_DOUBLE_EQ(g_topMax, 0.0);
    g_unitschanged = 0;
    decodePro({{50, "1.0197"}});
    EXPECT_EQ(g_unitschanged, 0);

    // The maximum and minimum reply is scaled with the factor kept from the display: 2.0 becomes
    // 2.0394 and -0.5 becomes -0.50985. Rounding the factor to 1.02 would fail here.
    fillBuffer(rawBlock(34, {{8, "  2.0000"}, {16, "-0.5000"}}));
    decodeRx3proMaxMin();
    EXPECT_DOUBLE_EQ(g_topMax, 2.0 * 1.0197);
    EXPECT_DOUBLE_EQ(g_topMin, -0.5 * 1.0197);
}

TEST_F(Rx3Replies, ProDisplayWithoutPressureChangesOnlyTheFlags)
{
    decodePro({});
    const double top = g_topReading;
    // An 'N' at 9 replaces the pressure mark. The block still carries a readable 99.000, to show
    // that the value is ignored while the flag, line number and bottom code are taken.
    decodePro({{9, "N"}, {10, " 99.000"}, {42, "5"}, {44, ">"}, {49, "4"}});
    EXPECT_EQ(g_displayingPressure, 0);
    EXPECT_DOUBLE_EQ(g_topReading, top);
    EXPECT_STREQ(limitFlag, ">");
    EXPECT_STREQ(rangeFlag, ">");
    EXPECT_EQ(g_BottomLineDisplay, '4');
    EXPECT_EQ(lineNumber, '5');
    EXPECT_EQ(g_bottomUnit, '9') << "kept from the last pressure display";
}

TEST_F(Rx3Replies, OverRangeKeepsTheTopValue)
{
    decodePro({});
    // With '*' at 44 neither the new value nor the new unit is taken, so reading and unit text
    // stay a matching pair from the last good display.
    decodePro({{10, " 99.9"}, {19, "psi"}, {44, "*"}});
    EXPECT_DOUBLE_EQ(g_topReading, 12.345);
    EXPECT_STREQ(g_topUnitText, "bar");
    EXPECT_EQ(topLineDecPlaces, 3);
    EXPECT_STREQ(limitFlag, "*");
}

TEST_F(Rx3Replies, KnotsInAltitudeAndVelocityMode)
{
    // The mode has to be set before the display is decoded, because the unit number 14 expected
    // here depends on it.
    g_av_mode = 1;
    decodePro({{19, "knots"}, {50, "1.5"}});
    EXPECT_EQ(g_uomSelected, 14);
    // The display left a factor of 1.5, which would turn 120.0 into 180.0 if it were applied.
    fillBuffer(rawBlock(34, {{8, "   120.0"}, {16, "   80.0"}}));
    decodeRx3proMaxMin();
    EXPECT_DOUBLE_EQ(g_topMax, 120.0) << "not scaled by the factor";
}

TEST_F(Rx3Replies, FlaggedBottomValueKeepsTheLastOne)
{
    decodePro({{49, "4"}, {33, " 45.50"}, {39, "%"}});
    EXPECT_DOUBLE_EQ(g_bottomReading, 45.5);
    EXPECT_STREQ(g_bottomUnitText, "%");
    EXPECT_EQ(bottomLineDecPlaces, 2);
    // The '>' at 44 blocks the bottom value, its unit and its decimals together, so 45.5 never
    // appears beside "degC". Only the marker that a bottom unit is displayed is still set.
    decodePro({{49, ";"}, {44, ">"}, {27, "degC"}, {33, " 21.125"}});
    EXPECT_DOUBLE_EQ(g_bottomReading, 45.5);
    EXPECT_STREQ(g_bottomUnitText, "%");
    EXPECT_EQ(bottomLineDecPlaces, 2);
    EXPECT_EQ(g_displayBottomUnit, 1);
}

TEST_F(Rx3Replies, AltitudeBottomLineAndItsEnd)
{
    // The code at 49 chooses the length unit appended to the text: '?' gives metres with one
    // decimal, '>' gives feet with none.
    decodePro({{49, "?"}, {27, "Local"}, {33, "  125.3"}});
    EXPECT_EQ(g_altitude, 1);
    EXPECT_STREQ(g_bottomUnitText, "Local(m )");
    EXPECT_EQ(bottomLineDecPlaces, 1);
    // This '>' is the bottom-line code at 49, not the limit flag at 44, so the value is read
    // normally.
    decodePro({{49, ">"}, {27, "Sea"}, {33, "   4110"}});
    EXPECT_STREQ(g_bottomUnitText, "Sea(ft)");
    EXPECT_EQ(bottomLineDecPlaces, 0);

    decodePro({{49, ";"}, {27, "degC"}, {33, " 21.125"}});
    EXPECT_EQ(g_altitude, 0) << "the bottom line no longer shows an altitude";
    EXPECT_EQ(bottomLineDecPlaces, 3) << "so the decimals follow the value again";
}

TEST_F(Rx3Replies, ElectricalBottomLines)
{
    // The options digit at 56 works as bits: 5 is 4 + 1, so root and actual are set and source,
    // worth 2, is not. The 'P' at 27 puts "P->" in front of the unit.
    decodePro({{49, "7"}, {27, "P"}, {29, "mA 4"}, {32, "  12.34"}, {56, "5"}});
    EXPECT_EQ(g_displayingMvVMa, 1);
    EXPECT_DOUBLE_EQ(g_bottomReading, 12.34);
    EXPECT_STREQ(g_bottomUnitText, "P->mA");
    EXPECT_EQ(g_VIPtoV, 1);
    EXPECT_EQ(bottomLineDecPlaces, 2);
    EXPECT_EQ(g_VIActualorConverted, 1);
    EXPECT_EQ(g_VIMeasureorSource, 0);
    EXPECT_EQ(g_VIRootStatus, 1);

    // There is no 'P' at 27 now, so the arrow goes and g_VIPtoV has to fall back to 0.
    decodePro({{49, "8"}, {28, "mA   4.0025"}, {56, "1"}});
    EXPECT_DOUBLE_EQ(g_bottomReading, 4.0025) << "actual scaling: first number after the unit";
    EXPECT_STREQ(g_bottomUnitText, "mA");
    EXPECT_EQ(g_VIPtoV, 0);
    EXPECT_EQ(bottomLineDecPlaces, 4);

    decodePro({{49, "6"}, {28, "mV"}, {31, " 101.5"}, {56, "2"}});
    EXPECT_DOUBLE_EQ(g_bottomReading, 101.5);
    EXPECT_EQ(g_VIMeasureorSource, 1);

    // The '<' keeps 9.9 from being read, so 101.5 from the reply before remains.
    decodePro({{49, "6"}, {44, "<"}, {28, "V "}, {31, "   9.9"}});
    EXPECT_EQ(g_displayingMvVMa, 1) << "set even when the value is not read";
    EXPECT_DOUBLE_EQ(g_bottomReading, 101.5);
}

// ---- the RX3 IS display reply ----

void decodeIs(const std::vector<Field>& fields)
{
    // The RX3 IS layout differs from the RX3PRO one: the pressure mark is at 1, value and unit
    // form one text from 2, the flag is at 38, the factor follows "F:" at 42 and the bottom code
    // is at 53. The same overwriting order applies.
    std::vector<Field> base = {{1, "\xA0"}, {2, "  3.250 psi"}, {35, "1"}, {38, " "},
                               {39, "A"},   {40, "B"},          {42, "F:14.50377"}, {53, "9"}};
    base.insert(base.end(), fields.begin(), fields.end());
    std::memcpy(rxBuffer, rawBlock(55, base).data(), 55);
    decodeRx3isDisplay();
}

TEST_F(Rx3Replies, IsDisplayTopLine)
{
    // A leftover symbol, which a display without an electrical bottom line must clear.
    displayVoltSymbol = 'c';
    decodeIs({});
    EXPECT_EQ(g_displayingPressure, 1);
    EXPECT_EQ(displayVoltSymbol, 0);
    EXPECT_DOUBLE_EQ(g_topReading, 3.25);
    EXPECT_STREQ(g_topUnitText, "psi");
    EXPECT_EQ(topLineDecPlaces, 3);
    EXPECT_DOUBLE_EQ(g_conversionFactor, 14.50377);
    EXPECT_EQ(g_Symbols1, 'A');
    EXPECT_EQ(lineNumber, '1');
}

TEST_F(Rx3Replies, IsDisplayNotCalibrated)
{
    // The pressure mark at 1 is still in the block, so the text alone has to switch the pressure
    // display off.
    decodeIs({{2, "NOT CALIBRATED"}});
    EXPECT_EQ(g_displayingPressure, 0);
}

TEST_F(Rx3Replies, IsTimeBottomLinesShowNoValue)
{
    for (const char* text : {"Sec", "Min", "Hr ", "Day"}) {
        // Set again for each text, since the decode before has just cleared it.
        g_display2ndGraph = 1;
        decodeIs({{53, "5"}, {31, text}});
        EXPECT_EQ(g_bottomUnit, 'a') << text;
        EXPECT_EQ(g_BottomLineDisplay, 'a') << text;
        EXPECT_EQ(g_display2ndGraph, 0) << text;
    }
}

TEST_F(Rx3Replies, IsElectricalValueIsReadWhateverTheFlag)
{
    // The flag at 38 would stop an electrical value on the RX3PRO, but here 1.5 is read all the
    // same. The six decimals are those of "1.500000", not of the text received.
    decodeIs({{53, "7"}, {38, ">"}, {19, "mV"}, {23, "  1.5"}});
    EXPECT_DOUBLE_EQ(g_bottomReading, 1.5);
    EXPECT_STREQ(g_bottomUnitText, "mV");
    EXPECT_EQ(displayVoltSymbol, '7');
    EXPECT_EQ(g_displayingMvVMa, 1);
    EXPECT_EQ(bottomLineDecPlaces, 6) << "counted in the default format";

    decodeIs({{53, "4"}, {38, ">"}, {28, "%"}, {19, " 50.0"}});
    EXPECT_DOUBLE_EQ(g_bottomReading, 1.5) << "percent is read only without a flag";
    decodeIs({{53, "4"}, {28, "%"}, {19, " 50.0"}});
    EXPECT_DOUBLE_EQ(g_bottomReading, 50.0);
    EXPECT_EQ(bottomLineDecPlaces, 6) << "percent leaves the decimals";
}

// An RX3 IS's raw replies as it sends them: a record it logs on its own,
// the display and the settings.
const Bytes kOwnRecord = rawBlock(55, {{1, "12:34:56"}, {10, "171226"}, {17, "   0.000"}, {26, "bar"}});
// It has the same 55 bytes as the record above, so length cannot tell them apart. The layout does:
// the pressure mark stands at 1, where the record has the first digit of its time.
const Bytes kDisplayReply =
    rawBlock(55, {{1, "\xA0  3.125 bar"}, {35, "9"}, {38, " "}, {42, "0:1.0"}, {53, "9"}});
const Bytes kSettingsReply = rawBlock(15, {{0, "0"}, {2, "1"}, {4, "005"}, {8, "0"}, {10, "00A"}});

// The RX3 IS answers raw: a block of another kind (a record it sends on its
// own, another letter's reply) is told by its length and its layout, and the
// letter is asked again.
TEST_F(Rx3Replies, Rx3isReplyOfAnotherKindIsAskedAgain)
{
    const Bytes identity = rawBlock(58, {{0, "RX3IS-00815;"}, {13, "IS25-4711"}, {26, "253"}, {29, "110110"},
                                         {35, ":20.0"}, {41, ":-1.0"}, {47, ":30.0"}, {57, "0"}});
    const Bytes temperature = rawBlock(10, {{2, "22.5"}});
    // Here `first` answers the first request and `good` the second. The `filled` check is a lambda
    // without captures, so it fits a plain function pointer and reads only global state.
    struct Case {
        const char* name;
        char letter;
        Bytes first;
        Bytes good;
        bool (*filled)();
    };
    // In the cases "in front" the wanted reply is already there behind the stray block, as in 55 +
    // 58 = 113 bytes, yet the letter must still be sent again. The 'F' case checks the number at
    // position 2 of the reply rather than a decoded global.
    const Case cases[] = {
        {"its own record in front", 'B', kOwnRecord + identity, identity,
         [] { return std::string(g_instrumentserialno) == "RX3IS-00815"; }},
        {"a late display in front", 'B', kDisplayReply + identity, identity,
         [] { return std::string(g_instrumentserialno) == "RX3IS-00815"; }},
        {"a late identity in its place", 'A', identity, kSettingsReply, [] { return g_leak_duration == 5; }},
        {"its own record in its place", 'O', kOwnRecord, kDisplayReply, [] { return g_topReading == 3.125; }},
        {"a late temperature in front", 'O', temperature + kDisplayReply, kDisplayReply,
         [] { return g_topReading == 3.125; }},
        {"a late settings reply in its place", 'F', kSettingsReply, temperature,
         [] { return reply::numberIn(2, 7) == 22.5; }},
    };
    g_morvefor = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLinkState();
        g_morvefor = 8;
        port->clearWritten();
        // Both rules wait for the same letter. The port tries them in order and drops a rule after
        // its single use, so the first request gets `first` and the second gets `good`.
        port->answer(Bytes{static_cast<std::uint8_t>(c.letter)}, c.first);
        port->answer(Bytes{static_cast<std::uint8_t>(c.letter)}, c.good);
        EXPECT_EQ(sendAndGet(c.letter), 0);
        // Round brackets matter: this is two copies of the letter, exactly one repeat. Braces
        // would make a list of the byte 2 and the letter.
        EXPECT_EQ(port->written(), Bytes(2, static_cast<std::uint8_t>(c.letter)));
        EXPECT_TRUE(c.filled());
    }
}

// What follows a reply: a reply of the same kind shows the first was a
// late one and is taken in its place; a record the instrument sends on its
// own stays waiting for the acquisition; line ends (CR, LF, NUL) are
// dropped, and with them whatever else follows them.
TEST_F(Rx3Replies, Rx3isReplyFollowedByMoreIsAnsweredOnce)
{
    // It differs from kSettingsReply in both intervals, 9 and 0x00B against 5 and 0x00A, so the
    // check shows which of the two replies was taken.
    const Bytes lateSettings = rawBlock(15, {{0, "0"}, {2, "2"}, {4, "009"}, {8, "0"}, {10, "00B"}});
    // Twenty of the record's 55 bytes: even an incomplete record has to stay, or its remainder
    // would arrive without a beginning.
    const Bytes recordStart(kOwnRecord.begin(), kOwnRecord.begin() + 20);
    const Bytes crLf = bytes("\r\n");
    struct Case {
        const char* name;
        char letter;
        Bytes sent;
        Bytes leftWaiting;
        bool (*filled)();
    };
    // In the case of two displays both are identical, so the reading cannot show which was used;
    // the bytes left waiting prove that both were consumed. Behind CR LF a record is kept, but
    // bytes that form no record are dropped.
    const Case cases[] = {
        {"a late reply of its own kind, its own after it", 'A', lateSettings + kSettingsReply, {},
         [] { return g_event_time == 0x00A && g_leak_duration == 5; }},
        {"its own record after it", 'O', kDisplayReply + kOwnRecord, kOwnRecord,
         [] { return g_topReading == 3.125; }},
        {"a late display, its own and a record", 'O', kDisplayReply + kDisplayReply + kOwnRecord, kOwnRecord,
         [] { return g_topReading == 3.125; }},
        {"the start of a record after it", 'O', kDisplayReply + recordStart, recordStart,
         [] { return g_topReading == 3.125; }},
        {"CR LF after it", 'O', kDisplayReply + crLf, {}, [] { return g_topReading == 3.125; }},
        {"a NUL after it", 'A', kSettingsReply + Bytes{0}, {}, [] { return g_leak_duration == 5; }},
        {"a late reply and its own, each ended by CR LF", 'A', lateSettings + crLf + kSettingsReply + crLf, {},
         [] { return g_event_time == 0x00A && g_leak_duration == 5; }},
        {"its own record behind CR LF", 'O', kDisplayReply + crLf + kOwnRecord, kOwnRecord,
         [] { return g_topReading == 3.125; }},
        {"other bytes behind CR LF", 'O', kDisplayReply + crLf + bytes("?? 12"), {},
         [] { return g_topReading == 3.125; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLinkState();
        g_morvefor = 8;
        port->clearWritten();
        port->answer(Bytes{static_cast<std::uint8_t>(c.letter)}, c.sent);
        EXPECT_EQ(sendAndGet(c.letter), 0);
        EXPECT_EQ(port->written(), Bytes(1, static_cast<std::uint8_t>(c.letter)));
        EXPECT_TRUE(c.filled());
        // One byte more than expected, so that a surplus byte shows up in the count. It also keeps
        // the buffer from being empty when nothing should be left.
        Bytes waiting(c.leftWaiting.size() + 1);
        EXPECT_EQ(serial::peekInput(comsport, waiting.data(), static_cast<int>(waiting.size())),
                  static_cast<int>(c.leftWaiting.size()));
        waiting.pop_back();
        EXPECT_EQ(waiting, c.leftWaiting);
        // The peek leaves the bytes in the input, and they would otherwise stand in front of the
        // next case's reply.
        serial::flushInput(comsport);
    }
}

}  // namespace
}  // namespace linktest
