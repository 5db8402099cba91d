/*
 * Answers framed requests and pushes packets of its own. The reply is settled in answer: keys get
 * a status digit, procedure records and memory reads have their own handlers, and other letters go
 * through a table of lengths and fill functions. What a key sets going is left to afterAnswer,
 * which passes the key to the logging object or starts an export. Due readings go out through
 * runDue and pushReading, while an export is queued whole and sent one packet at a time, the next
 * one on each onAck.
 */
#include "sim/rx3pro.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/clock.h"
#include "sim/letter_table.h"

namespace sim {

namespace {

// Reply lengths, ACK and checksum included.
constexpr int kIdentityLength = 12;
constexpr int kSettingsLength = 51;
constexpr int kIdentityAndSettingsLength = 48;
constexpr int kScalingLength = 60;
constexpr int kMaxMinLength = 34;
constexpr int kDisplayLength = 60;
constexpr int kKeyAnswerLength = 2;

constexpr std::string_view kKeyLetters = "MeUDPQ";

// '0': the family digit.
constexpr int kIdTypePos = 8;

// 'A': leak test, logging interval, temperature and range.
constexpr int kLeakFlagPos = 8;
constexpr int kLeakUnitPos = 9;
constexpr int kLeakDurationPos = 11;
constexpr int kEventUnitPos = 15;
constexpr int kEventTimePos = 16;
constexpr int kTemperaturePos = 22;
constexpr int kTemperatureWidth = 5;
constexpr int kUpperRangePos = 29;
constexpr int kUpperRangeWidth = 6;
constexpr int kLowerRangeColonPos = 35;
constexpr int kLowerRangePos = 36;
constexpr int kLowerRangeWidth = 5;
constexpr int kOverloadColonPos = 41;
constexpr int kOverloadPos = 42;
constexpr int kOverloadWidth = 7;

// 'B': serials, accuracy and the setting digits.
constexpr int kSerialPos = 8;
constexpr int kSerialWidth = 13;
constexpr int kModuleSerialPos = 21;
constexpr int kModuleSerialWidth = 13;
constexpr int kAccuracyPos = 34;
constexpr int kAccuracyWidth = 3;
constexpr int kResolutionPos = 37;
constexpr int kRs232StatusPos = 38;
constexpr int kLogStatusPos = 39;
constexpr int kAutoLogStatusPos = 40;
constexpr int kTempCompPos = 41;
constexpr int kSelectedPortPos = 42;
constexpr int kCalUnitTypePos = 43;
constexpr int kLanguagePos = 44;
constexpr int kTypePos = 45;

// 'G': the V/I scaling.
constexpr int kScalingKindPos = 8;
constexpr int kActualZeroPos = 11;
// One place narrower than the other five scale numbers, because the full value follows directly at
// 18.
constexpr int kActualZeroWidth = 7;
constexpr int kActualFullPos = 18;
constexpr int kConvertedZeroPos = 26;
constexpr int kConvertedFullPos = 34;
constexpr int kPressureZeroPos = 42;
constexpr int kPressureFullPos = 50;
constexpr int kScaleWidth = 8;

// 'N': maximum, minimum (in bar) and the switch pressure.
constexpr int kMaxPos = 8;
constexpr int kMaxWidth = 8;
constexpr int kMinPos = 16;
constexpr int kMinWidth = 7;
constexpr int kSwitchPos = 24;
constexpr int kSwitchWidth = 8;

// 'O': the two display lines (9..24 and 26..41) and the status bytes.
constexpr int kTopLinePos = 9;
constexpr int kTopLineWidth = 16;
constexpr int kScreenWidth = 33;  // both lines, 9..41
constexpr int kPressureMarkerPos = 9;
constexpr std::uint8_t kPressureMarker = 0xA0;
constexpr int kTopValuePos = 10;
constexpr int kTopValueWidth = 8;
constexpr int kTopUnitPos = 19;
constexpr int kUnitWidth = 6;
constexpr int kCursorCodePos = 42;
constexpr int kCursorDigitPos = 43;
constexpr int kLimitFlagPos = 44;
constexpr int kSymbols1Pos = 45;
constexpr int kSymbols2Pos = 46;
constexpr int kPortDigitPos = 48;
constexpr int kBottomCodePos = 49;
constexpr int kConversionPos = 50;
constexpr int kConversionWidth = 6;
constexpr int kViDigitPos = 56;
constexpr int kLogModePos = 57;

// Where the bottom line puts its unit and value, by bottom-line code.
struct BottomLayout {
    std::string_view codes;  // empty: every code not listed before
    int unitPos;
    int unitWidth;
    int valuePos;
    int valueWidth;
};

// The row with empty codes takes whatever is left and must stay last. Code '4' puts the value at
// 33..38, ahead of its unit at 39..41. Codes '6', '7' and '8' put the unit at 28..30 and the value
// right behind it at 31..38.
constexpr BottomLayout kBottomLayouts[] = {
    {"9:<", 0, 0, 0, 0},  // no value
    {"4", 39, 3, 33, 6},
    {"678", 28, 3, 31, 8},
    {"", 27, kUnitWidth, 33, 8},
};

// Position 10 of the screen text is byte 19 of the reply, as the text goes out from byte 9; the
// live top line has its unit at the same byte.
constexpr Rx3ScreenWords kScreenWords = {"File:  Export", "File: Import", "Leak:", 10};

// The screen shown in place of the live lines, or "" for the live lines.
std::string shownScreen(const Rx3Pro& unit) {
    // A text set in `display` wins over the chosen screen. On the live screen it is returned even
    // when empty, and fillDisplay takes the empty text as the sign to fill the two lines itself.
    if (!unit.display.screenText.empty() || unit.screen == Rx3Screen::Live) return unit.display.screenText;
    return screenText(unit.screen, kScreenWords, unit.storedLog, unit.state);
}

// Both conditions are needed: with avMode off the unit text alone does not count. Only the start
// of the text is compared, so blanks or more letters may follow.
bool showsKnots(const Rx3Pro& unit) { return unit.avMode && unit.state.unitText.starts_with("knots"); }

void fillIdentity(const Rx3Pro& unit, ReplyFields& reply) { reply.digit(kIdTypePos, unit.familyDigit()); }

void fillSettings(const Rx3Pro& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
    reply.digit(kLeakFlagPos, s.leakTestFlag);
    reply.digit(kLeakUnitPos, s.leakUnit);
    reply.hex3(kLeakDurationPos, s.leakDuration);
    reply.digit(kEventUnitPos, s.eventUnit);
    reply.hex3(kEventTimePos, s.eventTime);
    reply.number(kTemperaturePos, kTemperatureWidth, s.temperature, 1);
    // The three numbers run on from byte 29 with colons at 35 and 41 between them; the first has
    // no colon ahead of it.
    reply.number(kUpperRangePos, kUpperRangeWidth, s.upperRange);
    reply.byte(kLowerRangeColonPos, ':');
    reply.number(kLowerRangePos, kLowerRangeWidth, s.lowerRange);
    reply.byte(kOverloadColonPos, ':');
    reply.number(kOverloadPos, kOverloadWidth, s.overload);
}

void fillIdentityAndSettings(const Rx3Pro& unit, ReplyFields& reply) {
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
    reply.digit(kCalUnitTypePos, s.calUnitType);
    reply.digit(kLanguagePos, s.language);
    reply.digit(kTypePos, unit.familyDigit());
}

void fillScaling(const Rx3Pro& unit, ReplyFields& reply) {
    const Rx3ProScaling& g = unit.scaling;
    reply.digit(kScalingKindPos, g.actual ? 0 : 1);
    reply.number(kActualZeroPos, kActualZeroWidth, g.actualZero);
    reply.number(kActualFullPos, kScaleWidth, g.actualFull);
    reply.number(kConvertedZeroPos, kScaleWidth, g.convertedZero);
    reply.number(kConvertedFullPos, kScaleWidth, g.convertedFull);
    // With `actual` set the kind digit is 0 and the pressure pair at 42 and 50 stays unfilled.
    if (g.actual) return;
    reply.number(kPressureZeroPos, kScaleWidth, g.pressureZero);
    reply.number(kPressureFullPos, kScaleWidth, g.pressureFull);
}

void fillMaxMin(const Rx3Pro& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
    // The instrument keeps them in bar; knots are sent as shown.
    const double perBar = showsKnots(unit) || s.conversionFactor == 0.0 ? 1.0 : s.conversionFactor;
    // With 14.5 units to the bar, a shown maximum of 29 goes out as 2. A factor of 0 is replaced
    // by 1, which avoids a division by zero. The switch pressure below is sent without this
    // conversion.
    reply.number(kMaxPos, kMaxWidth, s.maxReading / perBar);
    reply.number(kMinPos, kMinWidth, s.minReading / perBar);
    reply.number(kSwitchPos, kSwitchWidth, unit.display.switchPressure);
}

void fillTopLine(const Rx3Pro& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
    // This text starts at byte 9, the marker's own place, so the marker is written only along with
    // a pressure value.
    if (!unit.display.topLineText.empty()) {
        reply.text(kTopLinePos, kTopLineWidth, unit.display.topLineText);
        return;
    }
    reply.byte(kPressureMarkerPos, kPressureMarker);
    reply.number(kTopValuePos, kTopValueWidth, s.reading, std::max(s.decimals, 0));
    reply.text(kTopUnitPos, kUnitWidth, s.unitText);
}

void fillBottomLine(const Rx3Pro& unit, ReplyFields& reply) {
    const Rx3ProDisplay& d = unit.display;
    const BottomLayout& layout = rowForCode(kBottomLayouts, d.bottomCode);
    // The row for '9', ':' and '<' has a unit width of 0, which leaves the line unfilled.
    if (layout.unitWidth == 0) return;
    reply.text(layout.unitPos, layout.unitWidth, d.bottomUnit);
    reply.number(layout.valuePos, layout.valueWidth, d.bottomValue, std::max(unit.state.decimals, 0));
}

void fillDisplay(const Rx3Pro& unit, ReplyFields& reply) {
    const Rx3ProDisplay& d = unit.display;
    const std::string screen = shownScreen(unit);
    if (screen.empty()) {
        fillTopLine(unit, reply);
        fillBottomLine(unit, reply);
    } else {
        // The 33 characters reach from 9 to 41, so both lines are replaced at once and the cursor
        // code at 42 stays clear.
        reply.text(kTopLinePos, kScreenWidth, screen);
    }
    reply.byte(kCursorCodePos, d.cursorCode);
    reply.byte(kCursorDigitPos, d.cursorDigit);
    reply.byte(kLimitFlagPos, unit.state.limitFlag);
    reply.byte(kSymbols1Pos, d.symbols1);
    reply.byte(kSymbols2Pos, d.symbols2);
    reply.digit(kPortDigitPos, unit.state.port);
    reply.byte(kBottomCodePos, d.bottomCode);
    reply.number(kConversionPos, kConversionWidth, unit.state.conversionFactor);
    reply.byte(kViDigitPos, d.viDigit);
    reply.byte(kLogModePos, d.logMode);
}

// A row's length sizes the reply and is also what replyLength reports, so it must cover every
// position the function fills. 'H' and 'I' have no row: answer hands them to their own functions
// before it searches here.
constexpr LetterReply<Rx3Pro> kReplies[] = {
    {'0', kIdentityLength, fillIdentity},
    {'A', kSettingsLength, fillSettings},
    {'B', kIdentityAndSettingsLength, fillIdentityAndSettings},
    {'G', kScalingLength, fillScaling},
    {'N', kMaxMinLength, fillMaxMin},
    {'O', kDisplayLength, fillDisplay},
};

bool isKey(char letter) { return isOneOf(kKeyLetters, letter); }

// 'H': procedure records.
constexpr char kProcedureLetter = 'H';
// The size alone tells a header from a record: data of exactly 47 bytes is taken as a header, even
// in the middle of a transfer.
constexpr std::size_t kProcedureHeaderSize = 47;
constexpr std::size_t kProcedureNameWidth = 8;
constexpr std::size_t kProcedureCountAt = 8;
constexpr std::size_t kProcedureCountWidth = 2;
constexpr char kDirectoryFull = '1';
constexpr char kDuplicateName = '2';
constexpr char kNoSpace = '3';

// 'I': memory read of '0', a 5-digit address and a 5-digit length.
constexpr char kMemoryLetter = 'I';
constexpr int kMemoryReplyLength = 26;
// Made up of '0', the address 00842 and the length 00008; memoryRead answers this one request.
constexpr std::string_view kVersionRequest = "00084200008";
constexpr std::size_t kMemoryBytes = 8;

// Log packets: 'L' with the reading's fields (positions from the data's
// first byte).
constexpr char kLogLetter = 'L';
constexpr int kLogDataLength = 51;
constexpr int kLogTimePos = 0;
constexpr int kLogDatePos = 6;
constexpr int kStampWidth = 6;
constexpr int kLogValuePos = 13;
constexpr int kLogUnitPos = 22;
constexpr int kLogBottomUnitPos = 30;
constexpr int kLogBottomValuePos = 37;
constexpr int kLogValueWidth = 8;
// The leak fields reuse the space of the live ones. The change at 14..20 lies inside the live
// value's 13..20, and the start value at 31..37 runs across both bottom fields, so a packet must
// be filled by one of the two functions and not by both.
constexpr int kLogChangePos = 14;
constexpr int kLogStartPos = 31;
constexpr int kLeakValueWidth = 7;
constexpr int kLogDurationPos = 39;
constexpr int kLogTimeBasePos = 42;
constexpr int kLogFlagPos = 47;
constexpr int kLogCodePos = 48;
constexpr int kLogViPos = 50;
constexpr char kLeakCode = ':';
// The same codes as in the first row of kBottomLayouts. The two must agree, or a log packet would
// carry a bottom value that the display reply leaves out.
constexpr std::string_view kNoBottomValue = "9:<";

// Export packets: 'I', three header packets, then the records.
constexpr char kExportLetter = 'I';
constexpr int kExportDataLength = 50;
// Must equal the number of packets exportHeader returns, because startExport works out the number
// of the last packet from it.
constexpr int kExportHeaderPackets = 3;
constexpr int kExportViPos = 11;
constexpr int kExportKindPos = 12;
constexpr char kPlainExport = 'N';
constexpr int kExportVersionPos = 10;
constexpr int kExportVersionWidth = 7;  // "Ver" and the number
constexpr int kExportAccuracyPos = 18;
constexpr int kExportAccuracyWidth = 5;
constexpr int kExportSerialPos = 25;
constexpr int kExportSerialWidth = 13;
constexpr int kExportTopCodePos = 42;
constexpr int kExportBottomCodePos = 43;
constexpr char kExportBottomCode = '<';  // no bottom value
constexpr int kExportModuleSerialPos = 0;
constexpr int kExportModuleSerialWidth = 12;
constexpr int kExportAccuracyCodePos = 13;
constexpr int kExportRangePos = 16;
constexpr int kExportRangeWidth = 8;
constexpr int kExportRecordTimePos = 0;
constexpr int kExportRecordDatePos = 6;
constexpr int kExportRecordFlagPos = 12;
constexpr int kExportRecordValuePos = 14;
constexpr int kExportRecordUnitPos = 23;

constexpr char kExportKey = 'e';
constexpr int kWordWidth = 3;
constexpr char kPercentCode = '4';

int decimalsOf(const Rx3Pro& unit) { return std::max(unit.state.decimals, 0); }

void fillStamp(ReplyFields& fields, int timePos, int datePos, const Stamp& stamp) {
    fields.text(timePos, kStampWidth, stamp.hhmmss);
    fields.text(datePos, kStampWidth, stamp.ddmmyy);
}

void fillLiveReading(const Rx3Pro& unit, ReplyFields& fields) {
    const InstrumentState& s = unit.state;
    fields.number(kLogValuePos, kLogValueWidth, s.reading, decimalsOf(unit));
    fields.text(kLogUnitPos, kUnitWidth, s.unitText);
    // Without a bottom value the fields at 30 and 37 stay unfilled.
    if (isOneOf(kNoBottomValue, unit.display.bottomCode)) return;
    fields.text(kLogBottomUnitPos, kUnitWidth, unit.display.bottomUnit);
    fields.number(kLogBottomValuePos, kLogValueWidth, unit.display.bottomValue, decimalsOf(unit));
}

// The leak screen: the change since the start, the start value, the
// test's duration and time base.
void fillLeakReading(const Rx3Pro& unit, double start, ReplyFields& fields) {
    const InstrumentState& s = unit.state;
    // The change is signed: a start of 5.0 and a reading of 4.8 give -0.2.
    fields.number(kLogChangePos, kLeakValueWidth, s.reading - start, decimalsOf(unit));
    fields.text(kLogUnitPos, kUnitWidth, s.unitText);
    fields.number(kLogStartPos, kLeakValueWidth, start, decimalsOf(unit));
    fields.text(kLogDurationPos, kWordWidth, std::to_string(s.leakDuration));
    fields.text(kLogTimeBasePos, kWordWidth, timeBaseWord(s.leakUnit));
}

// Two digits of mantissa and one of exponent: mantissa / 10^exponent.
double accuracyPercent(std::string_view code) {
    // A code too short to hold all three digits counts as 0 and is not read past its end.
    if (code.size() < 3) return 0.0;
    // "253" gives 25 / 10^3 = 0.025. The two digits are copied into a string because atoi needs a
    // terminated text, which a string_view does not promise.
    return std::atoi(std::string(code.substr(0, 2)).c_str()) / std::pow(10.0, code[2] - '0');
}

// The stored log's header packets: V/I digit and kind; version, accuracy,
// serial and display codes; module serial, accuracy code and ranges.
std::vector<Bytes> exportHeader(const Rx3Pro& unit) {
    const InstrumentState& s = unit.state;
    ReplyFields first = ReplyFields::rawBlock(kExportDataLength);
    first.byte(kExportViPos, unit.display.viDigit);
    first.byte(kExportKindPos, kPlainExport);
    ReplyFields second = ReplyFields::rawBlock(kExportDataLength);
    second.text(kExportVersionPos, kExportVersionWidth, unit.versionMemory);
    // The accuracy goes out twice: here worked out in percent, and in the third packet as the code
    // itself.
    second.number(kExportAccuracyPos, kExportAccuracyWidth, accuracyPercent(s.accuracyCode));
    second.text(kExportSerialPos, kExportSerialWidth, s.serialNumber);
    second.byte(kExportTopCodePos, '0');
    second.byte(kExportBottomCodePos, kExportBottomCode);
    ReplyFields third = ReplyFields::rawBlock(kExportDataLength);
    third.text(kExportModuleSerialPos, kExportModuleSerialWidth, s.moduleSerial);
    third.text(kExportAccuracyCodePos, kWordWidth, s.accuracyCode);
    // The pressure range, then the (unused) bottom range.
    const double ranges[] = {s.lowerRange, s.upperRange, 0.0, 0.0};
    int at = kExportRangePos;
    // The four numbers start at 16, 24, 32 and 40, so the last ends at 47, inside the 50 bytes of
    // the packet.
    for (double range : ranges) {
        third.number(at, kExportRangeWidth, range);
        at += kExportRangeWidth;
    }
    return {first.data(), second.data(), third.data()};
}

std::string textOf(const Bytes& data, std::size_t at, std::size_t width) {
    // Short data gives a short text and no read past the end: a width of 2 at position 8 of 9
    // bytes yields one character, and a start at or beyond the end yields none.
    if (at >= data.size()) return {};
    return std::string(data.begin() + static_cast<long>(at),
                       data.begin() + static_cast<long>(std::min(data.size(), at + width)));
}

}  // namespace

// Keys count 2 bytes, as answer gives them a status digit. 'H' and 'I' give 0 although answer
// handles them, since they are neither keys nor in the table.
int Rx3Pro::replyLength(char letter) {
    if (isKey(letter)) return kKeyAnswerLength;
    const LetterReply<Rx3Pro>* reply = findLetter(kReplies, letter);
    return reply ? reply->length : 0;
}

FramedInstrument::Reply Rx3Pro::answer(const Request& request) {
    if (isKey(request.letter)) {
        // The key is only noted here; its effect on logging or export comes in afterAnswer.
        state.keysPressed.push_back(request.letter);
        return Reply::statusDigit(state.statusDigit);
    }
    if (request.letter == kProcedureLetter) return procedureRecord(request);
    if (request.letter == kMemoryLetter) return memoryRead(request);
    const LetterReply<Rx3Pro>* letterReply = findLetter(kReplies, request.letter);
    if (!letterReply) return Reply::none();
    ReplyFields fields(letterReply->length);
    letterReply->fill(*this, fields);
    return Reply::frame(request.letter, fields.data());
}

void Rx3Pro::afterAnswer(const Request& request) {
    // Requests other than keys are finished with their reply and leave nothing to do here.
    if (!isKey(request.letter)) return;
    const double now = clk::now();
    // A single reading asked for with 'P' is pushed at once, marked as no leak reading even while
    // a leak test runs.
    if (logging_.key(request.letter, now, state, screen)) pushReading({now, false, false});
    // 'e' has two uses. The logging object heeds it on the leak screen alone, and here it starts
    // the export on the export screen, so one press cannot do both.
    if (request.letter == kExportKey && screen == Rx3Screen::Export) startExport(now);
}

void Rx3Pro::runDue(double now) {
    while (const std::optional<Rx3Reading> reading = logging_.takeDue(now)) {
        // Goes by the time the reading was due and not by `now`, so that readings caught up in one
        // call keep their own moments.
        followProfile(reading->at, true);
        // Has to come before pushReading, which takes the change from this start value; the first
        // packet of a test thus shows 0.
        if (reading->leak && reading->first) logging_.leakStart = state.reading;
        pushReading(*reading);
    }
}

void Rx3Pro::show(double value, bool restart) {
    showReading(state, value, restart);
    // Worked out after showReading, because the percentage depends on the state it has just
    // changed. Under other bottom codes the bottom value is left alone.
    if (display.bottomCode == kPercentCode) display.bottomValue = percentOfRange(state);
}

void Rx3Pro::pushReading(const Rx3Reading& reading) {
    ReplyFields fields = ReplyFields::rawBlock(kLogDataLength);
    fillStamp(fields, kLogTimePos, kLogDatePos, stampAt(reading.at));
    if (reading.leak) fillLeakReading(*this, logging_.leakStart, fields);
    else fillLiveReading(*this, fields);
    fields.byte(kLogFlagPos, state.limitFlag);
    // A leak packet carries ':' whatever bottom code the display has at the time.
    fields.byte(kLogCodePos, reading.leak ? kLeakCode : display.bottomCode);
    fields.byte(kLogViPos, display.viDigit);
    // The number goes up by one before each use, for live and leak readings in one common count.
    // The send time follows the reading's own time, so a late call does not shift it.
    pushPacket(kLogLetter, ++readingsPushed_, fields.data(), reading.at + latency);
}

// The stored records were taken one logging interval apart, the last just
// now.
void Rx3Pro::startExport(double now) {
    const int records = std::max(storedLog.records, 0);
    const int lastPacket = records + kExportHeaderPackets;
    // A second 'e' during an export drops the packets still waiting and starts again from the
    // first.
    exportPackets_.clear();
    for (Bytes& data : exportHeader(*this)) exportPackets_.push_back({0, std::move(data)});
    for (int record = 0; record < records; ++record) {
        // Counts back from the last record: with 5 records 10 s apart, the first lies 40 s before
        // `now` and the last at `now`.
        const double at = now - (records - 1 - record) * logInterval(state);
        const double value = readingAt(at);
        ReplyFields fields = ReplyFields::rawBlock(kExportDataLength);
        fillStamp(fields, kExportRecordTimePos, kExportRecordDatePos, stampAt(at));
        fields.byte(kExportRecordFlagPos, ' ');
        fields.number(kExportRecordValuePos, kLogValueWidth, value, decimalsOf(*this));
        fields.text(kExportRecordUnitPos, kUnitWidth, state.unitText);
        exportPackets_.push_back({0, fields.data()});
    }
    // Replaces the 0 that each packet was queued with by its place in the queue, counted from 1.
    for (std::size_t i = 0; i < exportPackets_.size(); ++i) exportPackets_[i].number = static_cast<int>(i) + 1;
    // The first packet carries the number of the last in place of its own 1: with 10 records the
    // 13 packets are numbered 13, 2, 3 and so on up to 13. The header packets are always queued,
    // so front() is valid even without records.
    exportPackets_.front().number = lastPacket;
    // Only the first packet is sent here; the others wait in the queue for onAck.
    pushPacket(kExportLetter, exportPackets_.front().number, exportPackets_.front().data);
}

void Rx3Pro::onAck() {
    // With no export in progress an acknowledgement has no effect.
    if (exportPackets_.empty()) return;
    // The packet sent last stays at the front until it is acknowledged. Removing it brings up the
    // next one, and after the last the queue is empty and the export over.
    exportPackets_.pop_front();
    if (!exportPackets_.empty()) pushPacket(kExportLetter, exportPackets_.front().number, exportPackets_.front().data);
}

FramedInstrument::Reply Rx3Pro::procedureHeader(const Bytes& data) {
    Rx3ProProcedures& p = procedures;
    const std::string name = textOf(data, 0, kProcedureNameWidth);
    // The order of the tests decides which refusal is sent when several apply: a full directory
    // comes before a duplicate name, and that before missing space.
    if (p.stored.size() >= p.capacity) return Reply::refusal(kDirectoryFull);
    if (p.holdsEveryName) return Reply::refusal(kDuplicateName);
    for (const Rx3ProProcedure& stored : p.stored)
        if (stored.name == name) return Reply::refusal(kDuplicateName);
    if (p.noSpace) return Reply::refusal(kNoSpace);
    // Reached only when no test has refused, so a refused header leaves a transfer in progress as
    // it was, while an accepted one discards the records received so far.
    p.receiving = {name, {}};
    // One more record than the header's count is awaited: "05" makes 6. Text that is not a number
    // counts as 0 and still leaves one record to come.
    p.recordsAwaited = 1 + std::atoi(textOf(data, kProcedureCountAt, kProcedureCountWidth).c_str());
    return Reply::statusDigit('0');
}

FramedInstrument::Reply Rx3Pro::procedureRecord(const Request& request) {
    Rx3ProProcedures& p = procedures;
    // Tested before the kind of data is looked at, so a header with this number is refused too.
    // The count of awaited records does not change.
    if (request.number == p.refusedRecord) return Reply::refusal(kNoSpace);
    if (request.data.size() == kProcedureHeaderSize) return procedureHeader(request.data);
    // A record outside a transfer, before a header was accepted or after the last awaited record,
    // is refused.
    if (p.recordsAwaited <= 0) return Reply::refusal(kNoSpace);
    p.receiving.records.push_back(request.data);
    // The procedure joins the stored ones only with its last record, so a broken-off transfer
    // takes up no place and its name stays free.
    if (--p.recordsAwaited == 0) p.stored.push_back(p.receiving);
    return Reply::statusDigit('0');
}

FramedInstrument::Reply Rx3Pro::memoryRead(const Request& request) const {
    // Only the first 11 characters are compared. Another address or length gets no reply, and
    // neither does the right request while there is no version text.
    if (versionMemory.empty() || textOf(request.data, 0, kVersionRequest.size()) != kVersionRequest)
        return Reply::none();
    ReplyFields fields(kMemoryReplyLength);
    char hex[3];
    // Takes eight bytes at most, which makes 16 digits; a shorter version text leaves the
    // remaining places unfilled.
    for (std::size_t i = 0; i < std::min(versionMemory.size(), kMemoryBytes); ++i) {
        // Goes through unsigned char because a byte above 0x7F may be negative as a char. It would
        // widen to FFFFFFxx, and the buffer, with room for two digits and the null, would hold
        // "FF" for each such byte.
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(versionMemory[i]));
        fields.text(kReplyDataStart + 2 * static_cast<int>(i), hex);
    }
    return Reply::frame(kMemoryLetter, fields.data());
}

}  // namespace sim
