#include "sim/rx3pro.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

constexpr BottomLayout kBottomLayouts[] = {
    {"9:<", 0, 0, 0, 0},  // no value
    {"4", 39, 3, 33, 6},
    {"678", 28, 3, 31, 8},
    {"", 27, kUnitWidth, 33, 8},
};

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
    if (g.actual) return;
    reply.number(kPressureZeroPos, kScaleWidth, g.pressureZero);
    reply.number(kPressureFullPos, kScaleWidth, g.pressureFull);
}

void fillMaxMin(const Rx3Pro& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
    // The instrument keeps them in bar; knots are sent as shown.
    const double perBar = showsKnots(unit) || s.conversionFactor == 0.0 ? 1.0 : s.conversionFactor;
    reply.number(kMaxPos, kMaxWidth, s.maxReading / perBar);
    reply.number(kMinPos, kMinWidth, s.minReading / perBar);
    reply.number(kSwitchPos, kSwitchWidth, unit.display.switchPressure);
}

void fillTopLine(const Rx3Pro& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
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
    if (layout.unitWidth == 0) return;
    reply.text(layout.unitPos, layout.unitWidth, d.bottomUnit);
    reply.number(layout.valuePos, layout.valueWidth, d.bottomValue, std::max(unit.state.decimals, 0));
}

void fillDisplay(const Rx3Pro& unit, ReplyFields& reply) {
    const Rx3ProDisplay& d = unit.display;
    if (d.screenText.empty()) {
        fillTopLine(unit, reply);
        fillBottomLine(unit, reply);
    } else {
        reply.text(kTopLinePos, kScreenWidth, d.screenText);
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
constexpr std::string_view kVersionRequest = "00084200008";
constexpr std::size_t kMemoryBytes = 8;

std::string textOf(const Bytes& data, std::size_t at, std::size_t width) {
    if (at >= data.size()) return {};
    return std::string(data.begin() + static_cast<long>(at),
                       data.begin() + static_cast<long>(std::min(data.size(), at + width)));
}

}  // namespace

int Rx3Pro::replyLength(char letter) {
    if (isKey(letter)) return kKeyAnswerLength;
    const LetterReply<Rx3Pro>* reply = findLetter(kReplies, letter);
    return reply ? reply->length : 0;
}

FramedInstrument::Reply Rx3Pro::answer(const Request& request) {
    if (isKey(request.letter)) {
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

FramedInstrument::Reply Rx3Pro::procedureHeader(const Bytes& data) {
    Rx3ProProcedures& p = procedures;
    const std::string name = textOf(data, 0, kProcedureNameWidth);
    if (p.stored.size() >= p.capacity) return Reply::refusal(kDirectoryFull);
    for (const Rx3ProProcedure& stored : p.stored)
        if (stored.name == name) return Reply::refusal(kDuplicateName);
    if (p.noSpace) return Reply::refusal(kNoSpace);
    p.receiving = {name, {}};
    p.recordsAwaited = 1 + std::atoi(textOf(data, kProcedureCountAt, kProcedureCountWidth).c_str());
    return Reply::statusDigit('0');
}

FramedInstrument::Reply Rx3Pro::procedureRecord(const Request& request) {
    Rx3ProProcedures& p = procedures;
    if (request.number == p.refusedRecord) return Reply::refusal(kNoSpace);
    if (request.data.size() == kProcedureHeaderSize) return procedureHeader(request.data);
    if (p.recordsAwaited <= 0) return Reply::refusal(kNoSpace);
    p.receiving.records.push_back(request.data);
    if (--p.recordsAwaited == 0) p.stored.push_back(p.receiving);
    return Reply::statusDigit('0');
}

FramedInstrument::Reply Rx3Pro::memoryRead(const Request& request) const {
    if (versionMemory.empty() || textOf(request.data, 0, kVersionRequest.size()) != kVersionRequest)
        return Reply::none();
    ReplyFields fields(kMemoryReplyLength);
    char hex[3];
    for (std::size_t i = 0; i < std::min(versionMemory.size(), kMemoryBytes); ++i) {
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(versionMemory[i]));
        fields.text(kReplyDataStart + 2 * static_cast<int>(i), hex);
    }
    return Reply::frame(kMemoryLetter, fields.data());
}

}  // namespace sim
