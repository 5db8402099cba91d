// Replies of the RX3PRO (framed, data from byte 8) and the RX3 IS (raw
// blocks, positions from the first byte).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "morvetin/link/decoders.h"
#include "morvetin/link/display_text.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/format.h"

namespace {

using reply::Field;
using reply::Rule;
using reply::textSlot;

// The type digit that noteRx3Type replaces with the rx3pro family while it sets g_av_mode; any
// other digit clears that flag.
constexpr int kAvType = 6;
// Value of g_uomSelected while the top unit is knots; decodeRx3proMaxMin then leaves maximum and
// minimum unscaled.
constexpr int kKnots = 14;
constexpr unsigned char kPressureMarker = 0xA0;
constexpr int kNotPressureCompared = 8;
constexpr int kRx3isDisplayLength = 55;

constexpr char ATSEA[] = "Sea";
constexpr char Ptotext[] = "P->";

const Field kRx3proConfiguration[] = {
    {Rule::Integer, 9, 0, &g_leak_unit, isTimeUnit},
    {Rule::Hex3, 11, 0, &g_leak_duration},
    // One digit: the interval's hexadecimal digits follow it directly.
    {Rule::Digit, 15, 0, &g_event_unit, isTimeUnit},
    {Rule::Hex3, 16, 0, &g_event_time},
    {Rule::NumberIn, 22, 5, &g_temperature},
    {Rule::Number, 29, 0, &g_higherPrRange},
    {Rule::NumberAfterColon, 35, 0, &g_lowerPrRange},
    {Rule::NumberAfterColon, 41, 0, &g_overLoadPr},
};

// Byte 9 lies between the event unit and its interval, so Integer can read the unit here as long
// as that byte is no digit. Where the two touch, unit 2 before 01E would be read as 201.
const Field kRx3isConfiguration[] = {
    {Rule::Integer, 2, 0, &g_leak_unit, isTimeUnit},
    {Rule::Hex3, 4, 0, &g_leak_duration},
    {Rule::Integer, 8, 0, &g_event_unit, isTimeUnit},
    {Rule::Hex3, 10, 0, &g_event_time},
};

// The fields fill bytes 8 to 44 without a gap, so changing one width moves everything behind it.
// The type digit at 45 is left to noteRx3Type, because it sets several globals.
const Field kRx3proIdentity[] = {
    {Rule::TextToSemicolon, 8, 13, textSlot(g_instrumentserialno)},
    {Rule::Text, 21, 13, textSlot(g_pmUnitNumber)},
    {Rule::Text, 34, 3, textSlot(g_unitAccuracy)},
    {Rule::Digit, 37, 0, &g_resolution},
    {Rule::Digit, 38, 0, &g_rs232Status},
    {Rule::Digit, 39, 0, &g_logStatus},
    {Rule::Digit, 40, 0, &g_autoLogStatus},
    {Rule::Digit, 41, 0, &g_tempComp},
    {Rule::Digit, 42, 0, &g_selectedPM},
    {Rule::Digit, 43, 0, &g_unitTypeCal},
    {Rule::Digit, 44, 0, &g_language},
};

// Up to g_selectedPM the fields lie 8 bytes lower than in the RX3PRO table. The first colon search
// starts on the g_selectedPM digit at 34 and passes over it; g_unitTypeCal is the reply's last
// byte.
const Field kRx3isIdentity[] = {
    {Rule::TextToSemicolon, 0, 13, textSlot(g_instrumentserialno)},
    {Rule::Text, 13, 13, textSlot(g_pmUnitNumber)},
    {Rule::Text, 26, 3, textSlot(g_unitAccuracy)},
    {Rule::Digit, 29, 0, &g_resolution},
    {Rule::Digit, 30, 0, &g_rs232Status},
    {Rule::Digit, 31, 0, &g_logStatus},
    {Rule::Digit, 32, 0, &g_autoLogStatus},
    {Rule::Digit, 33, 0, &g_tempComp},
    {Rule::Digit, 34, 0, &g_selectedPM},
    {Rule::Digit, 57, 0, &g_unitTypeCal},
    {Rule::NumberAfterColon, 34, 0, &g_higherPrRange},
    {Rule::NumberAfterColon, 41, 0, &g_lowerPrRange},
    {Rule::NumberAfterColon, 47, 0, &g_overLoadPr},
};

// ---- the RX3 IS's raw replies: what each must look like ----

// The RX3 IS answers without letters or framing, so a reply is told from
// another reply (or from a record the instrument sends on its own) only by
// its length and by what its layout puts where.
enum class Mark : std::uint8_t {
    digits,            // every byte of the span is a decimal digit
    hexDigits,         // every byte of the span is a hexadecimal digit
    number,            // a number within the span
    numberAfterColon,  // a ':' at or after the span's start, a number after it
    colons,            // every byte of the span is a ':'
};

// One check on the half-open span from..to. Bytes that no entry of a layout covers may hold
// anything.
struct Expected {
    Mark mark;
    int from;
    int to;  // one past the span's last byte; the reply's end for a number after ':'
};

constexpr int kRx3isIdentityLength = 58;
constexpr int kRx3isTemperatureLength = 10;
// Covers the bytes that kRx3isConfiguration reads (2, 4 to 6, 8, 10 to 12) and a digit at 0, so
// the two tables have to change together.
constexpr Expected kRx3isSettingsLayout[] = {
    {Mark::digits, 0, 1}, {Mark::digits, 2, 3}, {Mark::hexDigits, 4, 7}, {Mark::digits, 8, 9}, {Mark::hexDigits, 10, 13},
};
// The span 29 to 34 takes in the six one-digit fields. Rule::Digit subtracts '0' from whatever
// byte it finds and cannot report a bad one, so this layout is where a wrong byte shows.
constexpr Expected kRx3isIdentityLayout[] = {
    {Mark::digits, 29, 35},
    {Mark::numberAfterColon, 34, kRx3isIdentityLength},
    {Mark::numberAfterColon, 41, kRx3isIdentityLength},
    {Mark::numberAfterColon, 47, kRx3isIdentityLength},
    {Mark::digits, 57, 58},
};
// The temperature as it is read: a number in 6 characters at 2.
constexpr Expected kRx3isTemperatureLayout[] = {{Mark::number, 2, 8}};
// The same number after ':' from 42 that decodeRx3isDisplay takes as the conversion factor.
constexpr Expected kRx3isDisplayLayout[] = {{Mark::numberAfterColon, 42, kRx3isDisplayLength}};
// A log record's time hh:mm:ss at 1 and date at 10.
constexpr Expected kRx3isRecordStart[] = {
    {Mark::digits, 1, 3}, {Mark::colons, 3, 4}, {Mark::digits, 4, 6}, {Mark::colons, 6, 7},
    {Mark::digits, 7, 9}, {Mark::digits, 10, 16},
};
// One past the last date byte checked above, so a shorter reply is turned down before its bytes
// are looked at.
constexpr int kRx3isRecordStartLength = 16;

struct RawLayout {
    char letter;
    int length;
    std::span<const Expected> expected;
};

constexpr RawLayout kRx3isLayouts[] = {
    {'A', 15, kRx3isSettingsLayout},
    {'B', kRx3isIdentityLength, kRx3isIdentityLayout},
    {'F', kRx3isTemperatureLength, kRx3isTemperatureLayout},
    {'O', kRx3isDisplayLength, kRx3isDisplayLayout},
};

// std::isdigit and std::isxdigit accept only unsigned char values and EOF; byteAt gives 0..255,
// whereas a plain char could be negative.
bool isDecimal(int c) { return std::isdigit(c) != 0; }
bool isHexadecimal(int c) { return std::isxdigit(c) != 0; }
bool isColon(int c) { return c == ':'; }

bool everyByte(int from, int to, bool (*is)(int))
{
    for (int pos = from; pos < to; ++pos) {
        if (!is(reply::byteAt(pos))) {
            return false;
        }
    }
    return true;
}

bool numberAfterColonWithin(int from, int to)
{
    // The search is cut at the span's end, so a ':' left behind the reply does not count.
    // reply::numberAfterColon has no such limit and searches up to a NUL.
    const std::string_view span = reply::from(from).substr(0, static_cast<std::size_t>(to - from));
    const std::size_t colon = span.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    // Back from an index in the span to a buffer position: from 34 with the ':' at index 2 gives
    // 37, and the number must then lie within the to - 37 bytes that remain.
    const int after = from + static_cast<int>(colon) + 1;
    return reply::numberIn(after, to - after).has_value();
}

bool holds(const Expected& expected)
{
    switch (expected.mark) {
    case Mark::digits:
        return everyByte(expected.from, expected.to, isDecimal);
    case Mark::hexDigits:
        return everyByte(expected.from, expected.to, isHexadecimal);
    case Mark::number:
        return reply::numberIn(expected.from, expected.to - expected.from).has_value();
    case Mark::numberAfterColon:
        return numberAfterColonWithin(expected.from, expected.to);
    case Mark::colons:
        return everyByte(expected.from, expected.to, isColon);
    }
    return false;
}

// ---- the display reply, common steps ----

// The factor is taken as the display states it: rounding it would make
// kg/cm2 and atm look like bar, hide those unit changes and scale the
// maximum and minimum wrongly.
void readConversionFactor(std::optional<double> factor)
{
    // Without a readable factor the previous one stays in force and no unit change is noted.
    if (!factor) {
        return;
    }
    g_conversionFactor = *factor;
    // The old factor is replaced at once, so a run of replies with the same new factor resets
    // maximum and minimum a single time.
    if (*factor != oldConversionFactor) {
        oldConversionFactor = *factor;
        g_unitschanged = 1;
        resetMaxMin(0.0);
    }
}

// Has to run before the bottom line is read, since the bottom readers test g_lowerLineAlarm to
// decide whether to take the new value.
void noteLimitFlag(char flag)
{
    setLiveLimitFlag(flag);
    setLowerLineAlarm(flag);
}

bool beginsWithMessage(int pos, int message)
{
    // At most the first 8 characters count, and a shorter message is compared over its own length.
    // An empty message would match any reply.
    const std::string_view text = std::string_view(msgs[message]).substr(0, kNotPressureCompared);
    return reply::rawText(pos, static_cast<int>(text.size())) == text;
}

bool showsPressure(int markerPos, int textPos)
{
    // byteAt gives 0..255, so the marker 0xA0 compares correctly even where char is signed.
    return reply::byteAt(markerPos) == kPressureMarker && !beginsWithMessage(textPos, 256) &&
           !beginsWithMessage(textPos, 257);
}

void readTopValue(int valuePos, const std::optional<std::string>& unit)
{
    reply::keep(g_topReading, reply::numberAt(valuePos));
    if (unit) {
        reply::copyText(g_topUnitText, unit->substr(0, 6));
        striptopUnit(g_topUnitText);
    }
    // Counted in the reply's own text, so trailing zeros count: "12.50" gives 2. A value without a
    // point gives 0.
    topLineDecPlaces = static_cast<std::int8_t>(reply::decimalsInWord(valuePos));
}

// Clears the display flags only; the last bottom reading and its unit text stay stored.
void noBottomValue()
{
    g_displayBottomUnit = 0;
    g_display2ndGraph = 0;
    g_displayingMvVMa = 0;
}

void readBottom(int unitPos, int valuePos)
{
    reply::keep(g_bottomUnitText, reply::textAt(unitPos, 6));
    reply::keep(g_bottomReading, reply::numberAt(valuePos));
}

bool isElectrical(char code) { return code == '6' || code == '7' || code == '8'; }

void finishDisplay(int cursorPos, char flag)
{
    lineNumber = rxBuffer[cursorPos];
    setLiveRangeFlag(flag);
}

// ---- RX3PRO display ----

// Decimals of a value as the reply wrote it: from its '.' to its last digit.
int decimalsAsWritten(int pos, int width)
{
    // The width has to end before any later digits, because the last digit in it marks the end of
    // the value. For "12.50 V" the last digit is at 4 and the point at 2, which gives 2 decimals.
    const std::string text = reply::rawText(pos, width);
    const std::size_t lastDigit = text.find_last_of("0123456789");
    if (lastDigit == std::string::npos) {
        return 0;
    }
    // Searching backwards from the last digit ignores a point with no digit after it, so "125."
    // gives 0.
    const std::size_t point = text.rfind('.', lastDigit);
    return point == std::string::npos ? 0 : static_cast<int>(lastDigit - point);
}

void setBottomDecimals(int value) { bottomLineDecPlaces = static_cast<std::int8_t>(value); }

void rx3proElectricalBottom()
{
    // The status digit is used as three bits: '5' is binary 101, which sets g_VIActualorConverted
    // and g_VIRootStatus and clears g_VIMeasureorSource.
    const int status = rxBuffer[56] - '0';
    if (rxBuffer[27] == 'P') {
        reply::keep(g_bottomReading, reply::numberAt(32));
        // An unreadable unit still replaces the old text, leaving just "P->".
        reply::copyText(g_bottomUnitText, Ptotext + reply::textAt(29, 3).value_or(""));
        g_VIPtoV = 1;
        setBottomDecimals(decimalsAsWritten(32, 7));
    } else {
        // True when bit 0 is set and bits 1 and 2 are clear: '1' qualifies, '3' and '5' do not.
        // The value is then searched for anywhere in bytes 28 to 41 instead of being read at 31.
        const bool actualScaling = (status & 1) != 0 && (status & 6) == 0;
        if (actualScaling) {
            reply::keep(g_bottomReading, reply::firstNumberIn(28, 14));
        } else {
            reply::keep(g_bottomReading, reply::numberAt(31));
        }
        setBottomDecimals(decimalsAsWritten(actualScaling ? 34 : 31, 8));
        g_VIPtoV = 0;
        reply::keep(g_bottomUnitText, reply::textAt(28, 6));
    }
    g_VIActualorConverted = (status & 1) != 0 ? 1 : 0;
    g_VIMeasureorSource = (status & 2) != 0 ? 1 : 0;
    g_VIRootStatus = (status & 4) != 0 ? 1 : 0;
}

void rx3proOtherBottom(char code)
{
    g_displayingMvVMa = 0;
    const bool altitude = code == '>' || code == '?';
    const std::optional<std::string> unit = reply::textAt(27, 6);
    reply::keep(g_bottomReading, reply::numberAt(33));
    g_altitude = altitude ? 1 : 0;
    if (!altitude) {
        reply::keep(g_bottomUnitText, unit);
        setBottomDecimals(decimalsAsWritten(33, 8));
        return;
    }
    g_velocity = 0;
    // The reply's word only chooses the label; an unreadable one counts as sea level. Code '>'
    // with "Local" gives "Local(ft)", code '?' without it gives "Sea(m )".
    const bool local = unit && unit->starts_with("Local");
    reply::copyText(g_bottomUnitText, std::string(local ? "Local" : ATSEA) + (code == '>' ? "(ft)" : "(m )"));
    setBottomDecimals(code == '>' ? 0 : 1);
}

// A bottom line with a value. It is read only while no limit or alarm flag
// stands, so a flagged value keeps the last one shown.
void rx3proBottomValue(char code)
{
    // Set before the alarm test, so a flagged bottom line stays on display with its last value.
    g_displayBottomUnit = 1;
    g_display2ndGraph = 1;
    if (isElectrical(code)) {
        g_displayingMvVMa = 1;
    }
    if (g_lowerLineAlarm[0] != ' ') {
        return;
    }
    if (code == '4') {
        g_altitude = 0;
        // The unit ends the second display line (39..41); the cursor code
        // follows it directly.
        reply::keep(g_bottomUnitText, reply::textAt(39, 3));
        reply::keep(g_bottomReading, reply::numberAt(33));
        setBottomDecimals(decimalsAsWritten(33, 7));
    } else if (isElectrical(code)) {
        g_altitude = 0;
        rx3proElectricalBottom();
    } else {
        rx3proOtherBottom(code);
    }
}

void rx3proBottomLine()
{
    const char code = rxBuffer[49];
    g_bottomUnit = code;
    // These codes stand for a bottom line without a value; g_bottomUnit still records which one
    // came.
    if (code == '9' || code == ':' || code == '<') {
        g_altitude = 0;
        noBottomValue();
    } else {
        rx3proBottomValue(code);
    }
}

void rx3proTopLine(char flag)
{
    // With '*' the top reading, its unit and g_uomSelected all stay as the last reply left them.
    if (flag == '*') {
        return;
    }
    readTopValue(10, reply::textAt(19, 6));
    // Tests the unit text that readTopValue has just stored, so it must follow that call.
    // g_av_mode comes from noteRx3Type, so the type must have been noted earlier for knots to be
    // recognised.
    const bool knots = std::string_view(g_topUnitText).starts_with("knots") && g_av_mode == 1;
    g_uomSelected = knots ? kKnots : 0;
}

// ---- RX3 IS display ----

// The top unit: the word after the first blank at or after byte 7.
std::optional<std::string> rx3isTopUnit()
{
    // The search stops at the reply's length, so older bytes behind it cannot supply a unit. A
    // blank at byte 9 has index 2, and the unit is read from 7 + 2 + 1 = 10.
    const std::size_t blank = reply::from(7).substr(0, kRx3isDisplayLength - 7).find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    return reply::textAt(7 + static_cast<int>(blank) + 1, 6);
}

bool showsTimeText()
{
    // Each word is three characters long, "Hr " with its blank, because it is compared with
    // exactly three raw bytes.
    for (const char* text : {"Sec", "Min", "Hr ", "Day"}) {
        if (reply::rawText(31, 3) == text) {
            return true;
        }
    }
    return false;
}

// Counts the decimals that textfmt::real writes for the value, not those in the reply as
// decimalsAsWritten does.
int defaultFormatDecimals(double value) { return reply::decimalsOf(textfmt::real(value)); }

// The code decides the layout: '4' has its value at 19 and unit at 28, 'b' its unit at 19 and
// value at 24, the others their unit at 19 and value at 23 or 26. Only '4' and 'b' wait for a
// clear alarm flag.
void rx3isBottomValue(char code)
{
    g_displayBottomUnit = 1;
    g_display2ndGraph = 1;
    const bool clear = g_lowerLineAlarm[0] == ' ';
    if (code == '4') {
        if (clear) {
            readBottom(28, 19);
        }
        return;
    }
    if (code == 'b') {
        if (clear) {
            readBottom(19, 24);
        }
        return;
    }
    const bool electrical = isElectrical(code);
    g_displayingMvVMa = electrical ? 1 : 0;
    displayVoltSymbol = electrical ? '7' : 0;
    readBottom(19, electrical ? 23 : 26);
    // Must follow readBottom, as it works on the stored reading; if no number could be read, the
    // decimals are those of the kept value.
    setBottomDecimals(defaultFormatDecimals(g_bottomReading));
}

void rx3isBottomLine()
{
    char code = rxBuffer[53];
    const bool timeText = showsTimeText();
    // A time word overrides the reply's code, so both globals below hold 'a' and the line is shown
    // without a value. A code byte 'a' without such a word is read as a value.
    if (timeText) {
        code = 'a';
    }
    g_bottomUnit = code;
    g_BottomLineDisplay = code;
    if (code == '9' || code == 'c' || timeText) {
        noBottomValue();
    } else {
        rx3isBottomValue(code);
    }
}

}  // namespace

// Digit '6' gives g_av_mode 1 and the rx3pro family; other characters are stored as their distance
// from '0', without a range check.
void noteRx3Type(int typePos)
{
    int type = rxBuffer[typePos] - '0';
    g_av_mode = type == kAvType ? 1 : 0;
    if (type == kAvType) {
        type = families::rx3pro;
    }
    g_i_type = type;
    g_talkingto = static_cast<std::uint8_t>(type);
}

int decodeRx3proConfiguration()
{
    reply::readFields(kRx3proConfiguration);
    return 0;
}

int decodeRx3isConfiguration()
{
    reply::readFields(kRx3isConfiguration);
    return 0;
}

int decodeRx3proIdentity()
{
    reply::readFields(kRx3proIdentity);
    noteRx3Type(45);
    return 0;
}

// Reads no type digit, so g_i_type, g_talkingto and g_av_mode stay as they were.
int decodeRx3isIdentity()
{
    reply::readFields(kRx3isIdentity);
    return 0;
}

int decodeRx3proMaxMin()
{
    // Both inputs come from the display reply decoded last, so a display reply in the current unit
    // has to precede this one.
    const double factor = g_uomSelected == kKnots ? 1.0 : g_conversionFactor;
    if (const auto maximum = reply::numberIn(8, 8)) {
        setMaximum(*maximum * factor);
    }
    if (const auto minimum = reply::numberIn(16, 7)) {
        setMinimum(*minimum * factor);
    }
    return 0;
}

int decodeRx3proDisplay()
{
    // Cut to bytes 50 to 55 before it is scanned, because the electrical status digit follows at
    // 56: "1.0197" before '5' would otherwise be read as 1.01975.
    const auto factorText = reply::textAt(50, 6);
    readConversionFactor(factorText ? textfmt::scanReal(*factorText) : std::nullopt);
    const char flag = rxBuffer[44];
    noteLimitFlag(flag);
    g_BottomLineDisplay = rxBuffer[49];
    g_displayingPressure = showsPressure(9, 9) ? 1 : 0;
    if (g_displayingPressure == 1) {
        rx3proTopLine(flag);
        rx3proBottomLine();
        g_Symbols1 = static_cast<std::int8_t>(rxBuffer[45] - '0');
        g_Symbols2 = static_cast<std::int8_t>(rxBuffer[46]);
        g_portNo = static_cast<std::uint8_t>(rxBuffer[48] - '0');
    }
    finishDisplay(42, flag);
    return 0;
}

bool rx3isReplyFits(char letter)
{
    for (const RawLayout& layout : kRx3isLayouts) {
        if (layout.letter == letter) {
            // The length is tested first and must match exactly, so the layout is never checked
            // against bytes that an earlier, longer reply left behind.
            return bytesRead == layout.length && std::all_of(layout.expected.begin(), layout.expected.end(), holds);
        }
    }
    // Letters without a layout cannot be checked here and are let through.
    return true;
}

bool rx3isRecordStarts()
{
    // At least, not exactly, this length: only the start of the record is examined.
    return bytesRead >= kRx3isRecordStartLength && std::all_of(std::begin(kRx3isRecordStart), std::end(kRx3isRecordStart), holds);
}

int decodeRx3isDisplay()
{
    readConversionFactor(reply::numberAfterColon(42));
    const char flag = rxBuffer[38];
    noteLimitFlag(flag);
    g_displayingPressure = showsPressure(1, 2) ? 1 : 0;
    if (g_displayingPressure == 1) {
        // Cleared first because only the last branch of rx3isBottomValue sets it; with codes '4'
        // and 'b' or no bottom value an old symbol would remain.
        displayVoltSymbol = 0;
        if (flag != '*') {
            readTopValue(2, rx3isTopUnit());
        }
        rx3isBottomLine();
        g_Symbols1 = static_cast<std::int8_t>(rxBuffer[39]);
        g_Symbols2 = static_cast<std::int8_t>(rxBuffer[40]);
    }
    // Runs for messages as well as pressure, so the cursor line and range flag follow every
    // display reply.
    finishDisplay(35, flag);
    return 0;
}
