/*
 * Answers single command bytes with raw blocks and sends readings unasked while it logs. onByte
 * sorts a byte in a fixed order: a carriage return that has something to send, then a key, then a
 * letter of the reply table, whose row gives the length of the block and the function that fills
 * it. Keys drive the logging object, and runDue later collects the readings that have come due and
 * sends a block for each. The shared `state` feeds the replies, the logged readings and the export
 * alike, so it has to be brought up to date before a block is made.
 */
#include "sim/rx3is.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "sim/framed_instrument.h"
#include "sim/letter_table.h"

namespace sim {

namespace {

constexpr std::string_view kKeyLetters = "MeUDPQ";
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kEtx = 0x03;

// '0': the family digit.
constexpr int kIdentityLength = 15;
constexpr int kIdTypePos = 8;

// 'A': leak test and logging interval.
constexpr int kSettingsLength = 15;
constexpr int kLeakFlagPos = 0;
constexpr int kLeakUnitPos = 2;
constexpr int kLeakDurationPos = 4;
constexpr int kEventUnitPos = 8;
constexpr int kEventTimePos = 10;

// 'B': serials, accuracy, setting digits and the range, each range value
// behind a ':'.
constexpr int kIdentityAndSettingsLength = 58;
// The serial (0..12), the module serial (13..25) and the accuracy (26..28) touch without a blank
// between them, so a field wider than its place would run into the next.
constexpr int kSerialPos = 0;
constexpr int kSerialWidth = 13;
constexpr int kModuleSerialPos = 13;
constexpr int kModuleSerialWidth = 13;
constexpr int kAccuracyPos = 26;
constexpr int kAccuracyWidth = 3;
constexpr int kResolutionPos = 29;
constexpr int kRs232StatusPos = 30;
constexpr int kLogStatusPos = 31;
constexpr int kAutoLogStatusPos = 32;
constexpr int kTempCompPos = 33;
constexpr int kSelectedPortPos = 34;
// The colons at 35, 41 and 47 stand directly before their numbers, which take 36..40, 42..46 and
// 48..54.
constexpr int kUpperRangeColonPos = 35;
constexpr int kUpperRangePos = 36;
constexpr int kUpperRangeWidth = 5;
constexpr int kLowerRangeColonPos = 41;
constexpr int kLowerRangePos = 42;
constexpr int kLowerRangeWidth = 5;
constexpr int kOverloadColonPos = 47;
constexpr int kOverloadPos = 48;
// Bytes 55 and 56 stay blank, so the number ends before the digit at 57.
constexpr int kOverloadWidth = 7;
constexpr int kCalUnitTypePos = 57;

// 'F': the temperature.
constexpr int kTemperatureLength = 10;
constexpr int kTemperaturePos = 2;
constexpr int kTemperatureWidth = 7;

// 'O': the top line (0..15), the bottom line (17..33) and the status bytes.
constexpr int kDisplayLength = 55;
constexpr int kPressureMarkerPos = 1;
constexpr std::uint8_t kPressureMarker = 0xA0;
// The top line: the value right-aligned in 2..8, a blank at 9, the unit
// from 10; so the text from byte 8 holds the value's end, then the unit.
constexpr int kTopValuePos = 2;
constexpr int kTopValueWidth = 7;
constexpr int kTopUnitPos = 10;
constexpr int kUnitWidth = 6;
constexpr int kTopLineTextPos = 2;
constexpr int kTopLineTextWidth = 14;
constexpr int kBottomLinePos = 17;
constexpr int kBottomLineWidth = 17;
constexpr int kScreenPos = 1;
constexpr int kScreenWidth = 33;  // both lines, 1..33
constexpr int kCursorCodePos = 35;
constexpr int kCursorDigitPos = 36;
constexpr int kLimitFlagPos = 38;
constexpr int kSymbols1Pos = 39;
constexpr int kSymbols2Pos = 40;
constexpr int kPortDigitPos = 42;
constexpr int kConversionColonPos = 43;
constexpr int kConversionPos = 44;
constexpr int kConversionWidth = 6;
constexpr int kBottomCodePos = 53;
constexpr int kBottomValueWidth = 8;

// Where the bottom line puts its unit and value, by bottom-line code. A
// blank follows every unit, so a unit text ends before the value.
struct BottomLayout {
    std::string_view codes;  // empty: every code not listed before
    int unitPos;
    int unitWidth;
    int valuePos;
};

// The row with empty codes takes whatever is left and must stay last. With a value 8 wide, code
// '4' puts it at 19..26, ahead of its unit at 28, while the last row puts it at 26..33, up to the
// very end of the line.
constexpr BottomLayout kBottomLayouts[] = {
    {"9c", 0, 0, 0},  // no value
    {"4", 28, kUnitWidth, 19},
    {"b", 19, 4, 24},
    {"678", 19, 3, 23},
    {"", 19, kUnitWidth, 26},
};

// The unit position counts from the start of the screen text, which goes out from byte 1, so 12
// here is byte 13 of the reply.
constexpr Rx3ScreenWords kScreenWords = {"File: Export", "File: Import", "Leak: Start", 12};
constexpr char kPercentCode = '4';

// An empty result stands for the live lines. A text set in `display` wins over the chosen screen.
// On the live screen that text is returned even when empty, because screenText would give 33
// blanks there and fillDisplay would take them for a screen to show.
std::string shownScreen(const Rx3Is& unit) {
    if (!unit.display.screenText.empty() || unit.screen == Rx3Screen::Live) return unit.display.screenText;
    return screenText(unit.screen, kScreenWords, unit.storedLog, unit.state);
}

// A logged reading, positions from the block's first byte.
constexpr int kLogLength = 55;
constexpr int kLogTimePos = 1;
constexpr int kLogDatePos = 10;
constexpr int kLogValuePos = 17;
constexpr int kLogUnitPos = 26;
constexpr int kLogIntervalPos = 37;
constexpr int kLogStartPos = 34;
constexpr int kLogDurationPos = 43;
constexpr int kLogTimeBasePos = 46;
constexpr int kLogFlagPos = 50;
constexpr int kLogFlagCopyPos = 51;

// The exported log: a preamble (name, record count, serial), then records.
constexpr int kPreambleLength = 41;
constexpr int kPreambleNamePos = 0;
constexpr int kPreambleNameWidth = 9;
constexpr int kPreambleCountPos = 10;
constexpr int kPreambleCountWidth = 5;
constexpr int kPreambleSerialPos = 16;
constexpr int kPreambleSerialWidth = 13;
// Records follow the preamble without a gap, so record n, counted from 0, starts at 41 + 52 n of
// the exported block: the third one at 145.
constexpr int kRecordLength = 52;
constexpr int kRecordTimePos = 0;
constexpr int kRecordDatePos = 9;
constexpr int kRecordValuePos = 16;
constexpr int kRecordUnitPos = 25;
constexpr int kRecordIntervalPos = 34;
constexpr int kRecordTimeBasePos = 45;
constexpr int kRecordFlagPos = 50;
constexpr int kRecordFlagCopyPos = 51;

constexpr int kValueWidth = 8;
constexpr int kStampWidth = 8;
constexpr int kDateWidth = 6;
constexpr int kWordWidth = 3;

// A negative number of decimals is taken as none.
int decimalsOf(const Rx3Is& unit) { return std::max(unit.state.decimals, 0); }

// A reading taken at its interval: the interval's count and time base.
void fillInterval(const InstrumentState& s, ReplyFields& fields, int countPos, int basePos) {
    fields.text(countPos, kValueWidth, std::to_string(s.eventTime));
    fields.text(basePos, kWordWidth, timeBaseWord(s.eventUnit));
}

// Text as wide as the field or wider comes back unchanged, since the padding is held at 0 or more:
// "1.234" in a width of 7 gets two blanks in front.
std::string rightAligned(const std::string& text, int width) {
    return std::string(std::max(0, width - static_cast<int>(text.size())), ' ') + text;
}

void fillIdentity(const Rx3Is&, ReplyFields& reply) { reply.digit(kIdTypePos, kRx3IsFamily); }

void fillSettings(const Rx3Is& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
    reply.digit(kLeakFlagPos, s.leakTestFlag);
    reply.digit(kLeakUnitPos, s.leakUnit);
    reply.hex3(kLeakDurationPos, s.leakDuration);
    reply.digit(kEventUnitPos, s.eventUnit);
    reply.hex3(kEventTimePos, s.eventTime);
}

void fillIdentityAndSettings(const Rx3Is& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
    reply.textToSemicolon(kSerialPos, kSerialWidth, s.serialNumber);
    reply.text(kModuleSerialPos, kModuleSerialWidth, s.moduleSerial);
    reply.text(kAccuracyPos, kAccuracyWidth, s.accuracyCode);
    reply.digit(kResolutionPos, s.resolution);
    reply.digit(kRs232StatusPos, s.rs232Status);
    reply.digit(kLogStatusPos, s.logStatus);
    reply.digit(kAutoLogStatusPos, s.autoLogStatus);
    reply.digit(kTempCompPos, s.tempComp);
    reply.digit(kSelectedPortPos, s.port);
    reply.byte(kUpperRangeColonPos, ':');
    reply.number(kUpperRangePos, kUpperRangeWidth, s.upperRange);
    reply.byte(kLowerRangeColonPos, ':');
    reply.number(kLowerRangePos, kLowerRangeWidth, s.lowerRange);
    reply.byte(kOverloadColonPos, ':');
    reply.number(kOverloadPos, kOverloadWidth, s.overload);
    reply.digit(kCalUnitTypePos, s.calUnitType);
}

void fillTemperature(const Rx3Is& unit, ReplyFields& reply) {
    reply.number(kTemperaturePos, kTemperatureWidth, unit.state.temperature, 1);
}

void fillTopLine(const Rx3Is& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
    // A replacement text starts at byte 2 and returns early, so the marker at byte 1 is written
    // only along with a pressure.
    if (!unit.display.topLineText.empty()) {
        reply.text(kTopLineTextPos, kTopLineTextWidth, unit.display.topLineText);
        return;
    }
    reply.byte(kPressureMarkerPos, kPressureMarker);
    const std::string value = fitNumber(s.reading, kTopValueWidth, std::max(s.decimals, 0));
    reply.text(kTopValuePos, kTopValueWidth, rightAligned(value, kTopValueWidth));
    reply.text(kTopUnitPos, kUnitWidth, s.unitText);
}

void fillBottomLine(const Rx3Is& unit, ReplyFields& reply) {
    const Rx3IsDisplay& d = unit.display;
    if (!d.bottomLineText.empty()) {
        reply.text(kBottomLinePos, kBottomLineWidth, d.bottomLineText);
        return;
    }
    const BottomLayout& layout = rowForCode(kBottomLayouts, d.bottomCode);
    // The row for '9' and 'c' has a unit width of 0, which leaves the line unfilled.
    if (layout.unitWidth == 0) return;
    reply.text(layout.unitPos, layout.unitWidth, d.bottomUnit);
    reply.number(layout.valuePos, kBottomValueWidth, d.bottomValue, std::max(unit.state.decimals, 0));
}

void fillDisplay(const Rx3Is& unit, ReplyFields& reply) {
    const Rx3IsDisplay& d = unit.display;
    const std::string screen = shownScreen(unit);
    if (screen.empty()) {
        fillTopLine(unit, reply);
        fillBottomLine(unit, reply);
    } else {
        reply.text(kScreenPos, kScreenWidth, screen);
    }
    // The status bytes are filled for live lines and whole screens alike. They start at 35, clear
    // of the display text that ends at 33.
    reply.byte(kCursorCodePos, d.cursorCode);
    reply.byte(kCursorDigitPos, d.cursorDigit);
    reply.byte(kLimitFlagPos, unit.state.limitFlag);
    reply.byte(kSymbols1Pos, d.symbols1);
    reply.byte(kSymbols2Pos, d.symbols2);
    reply.digit(kPortDigitPos, unit.state.port);
    reply.byte(kConversionColonPos, ':');
    reply.number(kConversionPos, kConversionWidth, unit.state.conversionFactor);
    reply.byte(kBottomCodePos, d.bottomCode);
}

// onByte sizes the block by the length given here and replyLength reports the same number. A
// length must therefore cover the highest position its function fills: 'B' fills up to 57 and
// needs its 58 bytes.
constexpr LetterReply<Rx3Is> kReplies[] = {
    {'0', kIdentityLength, fillIdentity},
    {'A', kSettingsLength, fillSettings},
    {'B', kIdentityAndSettingsLength, fillIdentityAndSettings},
    {'F', kTemperatureLength, fillTemperature},
    {'O', kDisplayLength, fillDisplay},
};

bool isKey(char letter) { return isOneOf(kKeyLetters, letter); }

}  // namespace

void Rx3Is::show(double value, bool restart) {
    // The state has to take the new value first, because the percentage is worked out from it.
    // Under other bottom codes the bottom value stays as it was set.
    showReading(state, value, restart);
    if (display.bottomCode == kPercentCode) display.bottomValue = percentOfRange(state);
}

void Rx3Is::runDue(double now) {
    // One call may find several readings due; the loop sends them one by one until none is left.
    while (const std::optional<Rx3Reading> reading = logging_.takeDue(now)) {
        // Goes by the time the reading was due and not by `now`, so that a late call does not give
        // several readings the same moment.
        followProfile(reading->at, true);
        // The start value must be in place before the block is made, as sendReading subtracts it;
        // the first reading of a test thus shows a change of 0.
        if (reading->leak && reading->first) logging_.leakStart = state.reading;
        sendReading(*reading);
    }
}

void Rx3Is::sendReading(const Rx3Reading& reading) {
    ReplyFields fields = ReplyFields::rawBlock(kLogLength);
    const Stamp stamp = stampAt(reading.at);
    fields.text(kLogTimePos, kStampWidth, stamp.colonTime);
    fields.text(kLogDatePos, kDateWidth, stamp.ddmmyy);
    fields.text(kLogUnitPos, kUnitWidth, state.unitText);
    if (reading.leak) {
        // The value field holds the change since the start here: a start of 5.0 and a reading of
        // 4.8 give -0.2.
        fields.number(kLogValuePos, kValueWidth, state.reading - logging_.leakStart, decimalsOf(*this));
        fields.number(kLogStartPos, kValueWidth, logging_.leakStart, decimalsOf(*this));
        fields.text(kLogDurationPos, kWordWidth, std::to_string(state.leakDuration));
        fields.text(kLogTimeBasePos, kWordWidth, timeBaseWord(state.leakUnit));
    } else {
        fields.number(kLogValuePos, kValueWidth, state.reading, decimalsOf(*this));
        // A single reading asked for with 'P' comes while auto-logging is off, so its block has no
        // interval.
        if (state.autoLogStatus == 1) fillInterval(state, fields, kLogIntervalPos, kLogTimeBasePos);
    }
    fields.byte(kLogFlagPos, state.limitFlag);
    fields.byte(kLogFlagCopyPos, state.limitFlag);
    // Timed from the reading and not from the call, so that the spacing of the blocks follows the
    // logging interval.
    transmitAt(fields.data(), reading.at + latency);
}

// The stored readings were taken one logging interval apart, the last just
// now.
Bytes Rx3Is::exportBlock(double now) {
    // A negative count is taken as 0, which leaves the preamble without records.
    const int records = std::max(storedLog.records, 0);
    ReplyFields preamble = ReplyFields::rawBlock(kPreambleLength);
    preamble.text(kPreambleNamePos, kPreambleNameWidth, storedLog.name);
    preamble.text(kPreambleCountPos, kPreambleCountWidth, std::to_string(records));
    preamble.text(kPreambleSerialPos, kPreambleSerialWidth, state.serialNumber);
    Bytes block = preamble.data();
    for (int record = 0; record < records; ++record) {
        // Counts back from the last record: with 10 records 60 s apart, record 0 lies 540 s before
        // `now` and record 9 at `now` itself.
        const double at = now - (records - 1 - record) * logInterval(state);
        const double value = readingAt(at);
        const Stamp stamp = stampAt(at);
        ReplyFields fields = ReplyFields::rawBlock(kRecordLength);
        fields.text(kRecordTimePos, kStampWidth, stamp.colonTime);
        fields.text(kRecordDatePos, kDateWidth, stamp.ddmmyy);
        fields.number(kRecordValuePos, kValueWidth, value, decimalsOf(*this));
        fields.text(kRecordUnitPos, kUnitWidth, state.unitText);
        // Written whatever autoLogStatus says, unlike in sendReading, since stored records are by
        // definition one interval apart.
        fillInterval(state, fields, kRecordIntervalPos, kRecordTimeBasePos);
        fields.byte(kRecordFlagPos, ' ');
        fields.byte(kRecordFlagCopyPos, ' ');
        block.insert(block.end(), fields.data().begin(), fields.data().end());
    }
    return block;
}

int Rx3Is::replyLength(char letter) {
    // Keys give 0 before the table is searched, the same order of tests as in onByte.
    const LetterReply<Rx3Is>* reply = isKey(letter) ? nullptr : findLetter(kReplies, letter);
    return reply ? reply->length : 0;
}

void Rx3Is::onByte(std::uint8_t byte) {
    const double now = clk::now();
    // With no stored file and another screen, a carriage return falls through: it is neither a key
    // nor in the table, so nothing is sent.
    if (byte == kCarriageReturn && (!storedFile.empty() || screen == Rx3Screen::Export)) {
        // A stored file goes first, whatever the screen. It is copied, so the ETX is added to the
        // copy and the file can be sent again unchanged.
        Bytes block = storedFile.empty() ? exportBlock(now) : storedFile;
        block.push_back(kEtx);
        transmit(std::move(block));
        return;
    }
    const char letter = static_cast<char>(byte);
    if (isKey(letter)) {
        state.keysPressed.push_back(letter);
        // Marked as no leak reading even while a leak test runs, so it shows the full value and
        // not the change. It takes state.reading as it stands.
        if (logging_.key(letter, now, state, screen)) sendReading({now, false, false});
        return;
    }
    const LetterReply<Rx3Is>* letterReply = findLetter(kReplies, letter);
    if (!letterReply) return;
    ReplyFields fields = ReplyFields::rawBlock(letterReply->length);
    letterReply->fill(*this, fields);
    transmit(fields.data());
}

}  // namespace sim
