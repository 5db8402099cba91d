/*
 * Simulates the instrument's half of a framed protocol by building replies from the unit's
 * settings and instrument state. A request with data is looked up in kPackets, whose handlers
 * store the sent values and fill in result bytes. A letter alone is either a status command or an
 * entry of kCommands, whose fill functions only read. afterAnswer relies on what answer has
 * already stored when it starts or stops the log timer, and runDue then pushes a reading for each
 * due time. show sets the range flag that the reading line carries.
 */
#include "sim/vlm.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "sim/letter_table.h"

namespace sim {

namespace {

// One display unit: the text shown beside a value and how many of that unit make one bar. 2 bar is
// therefore 2 * 14.50377 = 29.00754 psi.
struct Unit {
    std::string_view text;
    double perBar;
};

// The position in this table is the unit code used by packets, settings and replies, so the order
// must not change: code 4 is psi and code 11 is mmHg.
constexpr Unit kUnits[] = {
    {"bar", 1.0},      {"mbar", 1000.0},    {"MPa", 0.1},       {"kPa", 100.0},
    {"psi", 14.50377}, {"kg/cm2", 1.01972}, {"atm", 0.98692},   {"inH2O", 401.463},
    {"mH2O", 10.19716}, {"mmH2O", 10197.16}, {"inHg", 29.52997}, {"mmHg", 750.06376},
};
constexpr int kUnitCount = static_cast<int>(std::size(kUnits));

// Indexed by the bottom selection, in step with the cases of bottomValue, so that text and number
// on the bottom line belong together. Each text must fit the 6 characters of kUnitWidth.
constexpr std::string_view kBottomTexts[] = {"Max", "Min", "Tare", " %", "deg.C"};
constexpr int kBottomCount = static_cast<int>(std::size(kBottomTexts));
constexpr int kBottomMax = 0;
constexpr int kBottomMin = 1;
constexpr int kBottomTare = 2;
constexpr int kBottomPercent = 3;

// The resolution digit of the 'A' reply is 5 plus the index the 'S' packet
// sends (0 low, 1 normal, 2 high).
constexpr int kResolutionDigitBase = 5;

// Commands answered with the status digit.
constexpr std::string_view kStatusCommands = "234ETZ";
constexpr char kTareCommand = 'T';
constexpr char kResetMaxMinCommand = 'Z';
constexpr char kAbortCommand = '4';
constexpr char kAbortedStatus = '1';
constexpr int kStatusAnswerLength = 2;

constexpr int kNumberWidth = 8;

constexpr char kEventCommand = 'E';
constexpr char kLoggingPacket = 'P';
constexpr char kLogLetter = 'L';

// '0'.
constexpr int kIdentityLength = 12;
// Positions count from the start of the whole frame. Data begins at byte 8 and a frame without
// data is 10 bytes long, so two bytes follow the data: here 8 + 2 + 2 = 12.
constexpr int kIdTypePos = 8;

// 'A': range (a blank ends each number), dates and setting digits.
constexpr int kRangeLength = 56;
constexpr int kLowerRangePos = 8;
// Each number takes 8 bytes and its blank one more: 8 + 9 = 17, then 26, then 35 for the first
// date.
constexpr int kUpperRangePos = 17;
constexpr int kOverloadPos = 26;
constexpr int kCalDatePos = 35;
constexpr int kSpanDatePos = 41;
constexpr int kDateWidth = 6;
constexpr int kUnitHexPos = 47;
constexpr int kResolutionPos = 48;
constexpr int kTempCompPos = 49;
constexpr int kCalTypePos = 50;
constexpr int kTypePos = 51;
constexpr int kLanguagePos = 52;
constexpr int kBottomSelectionPos = 53;

// 'B': serial, accuracy and settings.
constexpr int kIdentityAndSettingsLength = 56;
constexpr int kSerialPos = 8;
constexpr int kSerialWidth = 13;
constexpr int kAccuracyPos = 21;
constexpr int kAccuracyWidth = 3;
constexpr int kBaudPos = 24;
constexpr int kStopBitsPos = 25;
constexpr int kAutoLogPos = 26;
constexpr int kEventUnitPos = 27;
constexpr int kEventTimePos = 28;
constexpr int kAdcPos = 32;
constexpr int kLeakUnitPos = 33;
constexpr int kLeakDurationPos = 34;
// The high limit comes first here, while the 'H' packet sends the low limit first.
constexpr int kHighAlarmPos = 38;
constexpr int kLowAlarmPos = 46;

// 'N': maximum, minimum, tare and version.
constexpr int kMaxMinLength = 46;
constexpr int kMaxPos = 8;
constexpr int kMinPos = 15;
constexpr int kTarePos = 22;
// The three numbers follow each other without a blank: 8 + 7 = 15 and 15 + 7 = 22.
constexpr int kMaxMinWidth = 7;
constexpr int kVersionPos = 30;
constexpr int kVersionWidth = 14;

// 'W': temperature and battery.
constexpr int kTemperatureLength = 17;
constexpr int kTemperaturePos = 8;
constexpr int kTemperatureWidth = 5;
constexpr int kBatteryPos = 14;

// 'R': the reading, laid out as the display line of the records.
constexpr int kReadingLength = 51;
// The data fills bytes 8 to 48. Those 41 bytes are also what pushReading sends in an 'L' packet.
constexpr int kTopValuePos = 8;
constexpr int kTopUnitPos = 17;
constexpr int kUnitWidth = 6;
constexpr int kLineFeedPos = 24;
constexpr int kBottomTextPos = 25;
constexpr int kBottomValuePos = 31;
constexpr int kLimitFlagPos = 43;
constexpr int kReadingUnitPos = 45;
constexpr int kReadingBottomPos = 46;
constexpr int kReadingBatteryPos = 47;

// '1': "done" and the status character, or a progress text.
constexpr int kCalibrationStatusLength = 29;
constexpr int kDonePos = 8;
constexpr int kStatusCharPos = 12;
constexpr int kProgressLength = 17;
constexpr char kCalibrationStatusCommand = '1';

// 'G' and 'O' as commands: nothing the program reads.
constexpr int kBlankDisplayLength = 60;

// Data packets.
constexpr int kFirstResultPos = 8;
constexpr int kResultDigits = 2;
constexpr int kEepromWidth = 4;
constexpr int kHexTextWidth = 6;  // three characters as hex pairs
// Eight characters as hex pairs, two hex digits for each character.
constexpr int kAlarmHexWidth = 16;

// Picks the number for the bottom line. Selection 4, like any value outside 0 to 3, gives the
// temperature.
double bottomValue(const Vlm& unit) {
    const InstrumentState& s = unit.state;
    switch (unit.settings.bottomSelection) {
    case kBottomMax: return s.maxReading;
    case kBottomMin: return s.minReading;
    case kBottomTare: return s.tare;
    case kBottomPercent: return percentOfRange(s);
    default: return s.temperature;
    }
}

// A selection outside the table gives an empty text instead of reading past its end. The selection
// can be out of range because packetUnit stores the sent character without a range check.
std::string_view bottomText(int selection) {
    return selection >= 0 && selection < kBottomCount ? kBottomTexts[selection] : std::string_view{};
}

// Writes the low four bits of the value as one upper-case hex digit, so 11 becomes 'B'.
void hex1(ReplyFields& reply, int position, int value) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    reply.byte(position, static_cast<std::uint8_t>(kHexDigits[value & 0xF]));
}

void fillIdentity(const Vlm&, ReplyFields& reply) { reply.digit(kIdTypePos, kVlmFamily); }

void fillRange(const Vlm& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
    const VlmSettings& v = unit.settings;
    reply.number(kLowerRangePos, kNumberWidth, s.lowerRange);
    reply.number(kUpperRangePos, kNumberWidth, s.upperRange);
    reply.number(kOverloadPos, kNumberWidth, s.overload);
    reply.text(kCalDatePos, kDateWidth, v.calDate);
    reply.text(kSpanDatePos, kDateWidth, v.spanDate);
    // Unit codes run to 11, which one decimal digit cannot hold, so inHg (10) is sent as 'A' and
    // mmHg (11) as 'B'.
    hex1(reply, kUnitHexPos, v.unit);
    reply.digit(kResolutionPos, s.resolution);
    reply.digit(kTempCompPos, s.tempComp);
    reply.digit(kCalTypePos, v.calType);
    reply.digit(kTypePos, kVlmFamily);
    reply.digit(kLanguagePos, v.displayLanguage);
    reply.digit(kBottomSelectionPos, v.bottomSelection);
}

void fillIdentityAndSettings(const Vlm& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
    const VlmSettings& v = unit.settings;
    reply.textToSemicolon(kSerialPos, kSerialWidth, s.serialNumber);
    reply.text(kAccuracyPos, kAccuracyWidth, s.accuracyCode);
    reply.digit(kBaudPos, v.baudIndex);
    reply.digit(kStopBitsPos, v.stopBits);
    reply.digit(kAutoLogPos, s.autoLogStatus);
    reply.digit(kEventUnitPos, s.eventUnit);
    reply.hex3(kEventTimePos, s.eventTime);
    reply.digit(kAdcPos, v.adcSamples);
    reply.digit(kLeakUnitPos, s.leakUnit);
    reply.hex3(kLeakDurationPos, s.leakDuration);
    reply.number(kHighAlarmPos, kNumberWidth, v.highAlarm);
    reply.number(kLowAlarmPos, kNumberWidth, v.lowAlarm);
}

void fillMaxMin(const Vlm& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
    reply.number(kMaxPos, kMaxMinWidth, s.maxReading);
    reply.number(kMinPos, kMaxMinWidth, s.minReading);
    reply.number(kTarePos, kMaxMinWidth, s.tare);
    reply.text(kVersionPos, kVersionWidth, unit.settings.version);
}

void fillTemperature(const Vlm& unit, ReplyFields& reply) {
    reply.number(kTemperaturePos, kTemperatureWidth, unit.state.temperature, 1);
    reply.digit(kBatteryPos, unit.settings.battery);
}

// Serves both the 'R' command and the pushed 'L' packets, so a change of layout here alters both.
void fillReading(const Vlm& unit, ReplyFields& reply) {
    const InstrumentState& s = unit.state;
    const VlmSettings& v = unit.settings;
    // A negative decimals count is raised to 0 before the number is formatted.
    reply.number(kTopValuePos, kNumberWidth, s.reading, std::max(s.decimals, 0));
    reply.text(kTopUnitPos, kUnitWidth, s.unitText);
    reply.byte(kLineFeedPos, '\n');
    reply.text(kBottomTextPos, kUnitWidth, bottomText(v.bottomSelection));
    reply.number(kBottomValuePos, kNumberWidth, bottomValue(unit), std::max(s.decimals, 0));
    reply.byte(kLimitFlagPos, s.limitFlag);
    hex1(reply, kReadingUnitPos, v.unit);
    hex1(reply, kReadingBottomPos, v.bottomSelection);
    reply.digit(kReadingBatteryPos, v.battery);
}

// Reached through kCommands only while progressPolls is 0; until then answer sends the progress
// text instead.
void fillCalibrationStatus(const Vlm& unit, ReplyFields& reply) {
    reply.text(kDonePos, "done");
    reply.byte(kStatusCharPos, unit.settings.calibrationStatus);
}

void fillProgress(ReplyFields& reply, int pollsLeft) {
    std::string progress = "adjusting " + std::to_string(pollsLeft);
    // Pads or cuts to 17 characters, so the text has the same width whatever the count. With 3
    // polls left, "adjusting 3" gets six blanks.
    progress.resize(kProgressLength, ' ');
    reply.text(kDonePos, progress);
}

void fillNothing(const Vlm&, ReplyFields&) {}

// The second column is the length of the whole frame and has to cover the last position its fill
// function writes. replyLength reports the same number.
constexpr LetterReply<Vlm> kCommands[] = {
    {'0', kIdentityLength, fillIdentity},
    {'1', kCalibrationStatusLength, fillCalibrationStatus},
    {'A', kRangeLength, fillRange},
    {'B', kIdentityAndSettingsLength, fillIdentityAndSettings},
    {'G', kBlankDisplayLength, fillNothing},
    {'N', kMaxMinLength, fillMaxMin},
    {'O', kBlankDisplayLength, fillNothing},
    {'R', kReadingLength, fillReading},
    {'W', kTemperatureLength, fillTemperature},
};

// The digit at `index` of the data, as a number; nothing when missing.
std::optional<int> digitAt(std::string_view data, std::size_t index) {
    if (index >= data.size()) return std::nullopt;
    // The character is not checked to be a digit, so the result can lie outside 0 to 9. A caller
    // that uses it as an index must check the range, as packetUnit does.
    return data[index] - '0';
}

// Text sent as upper-case hex pairs, back to its characters; nothing when a
// pair is not hex.
std::optional<std::string> fromHexPairs(std::string_view hex) {
    std::string text;
    // Steps by whole pairs, so a single character left at the end is ignored. "312E35" gives
    // "1.5".
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        char* end = nullptr;
        // strtol needs a terminated string, which a view into the data is not.
        const std::string pair(hex.substr(i, 2));
        const long value = std::strtol(pair.c_str(), &end, 16);
        // strtol stops at the first character that is not hex; anything left over rejects the
        // whole text, not just this pair.
        if (*end != '\0') return std::nullopt;
        text.push_back(static_cast<char>(value));
    }
    return text;
}

std::optional<double> numberIn(std::string_view text) {
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // No digits were read, which is also the case for an empty text. Characters after a valid
    // number are ignored, so "60 " gives 60.
    if (end == copy.c_str()) return std::nullopt;
    return value;
}

std::optional<double> hexNumber(std::string_view data, std::size_t position, std::size_t width) {
    // A field that is cut short counts as missing, so its setting keeps the old value.
    if (data.size() < position + width) return std::nullopt;
    const std::optional<std::string> text = fromHexPairs(data.substr(position, width));
    return text ? numberIn(*text) : std::nullopt;
}

// Lets a short or unreadable packet change just the fields it does carry; the others stay as they
// were.
void setIfPresent(int& target, std::optional<int> value) {
    if (value) target = *value;
}

void setIfPresent(double& target, std::optional<double> value) {
    if (value) target = *value;
}

void packetUnit(Vlm& unit, std::string_view data, ReplyFields&) {
    // The range check protects the table access in selectUnit, which does none of its own. An
    // unknown code leaves the unit alone, but the bottom selection is still taken.
    if (const std::optional<int> code = digitAt(data, 0); code && *code >= 0 && *code < kUnitCount)
        unit.selectUnit(*code);
    setIfPresent(unit.settings.bottomSelection, digitAt(data, 1));
}

// Characters 0 to 15 hold the low limit and 16 to 31 the high one. The limits are stored without
// touching limitFlag, which show works out when it next runs.
void packetAlarms(Vlm& unit, std::string_view data, ReplyFields& reply) {
    setIfPresent(unit.settings.lowAlarm, hexNumber(data, 0, kAlarmHexWidth));
    setIfPresent(unit.settings.highAlarm, hexNumber(data, kAlarmHexWidth, kAlarmHexWidth));
    reply.text(kFirstResultPos, kResultDigits, unit.settings.alarmAnswer);
}

void packetAdcSamples(Vlm& unit, std::string_view data, ReplyFields&) {
    setIfPresent(unit.settings.adcSamples, digitAt(data, 0));
}

void packetLogging(Vlm& unit, std::string_view data, ReplyFields&) {
    setIfPresent(unit.state.logStatus, digitAt(data, 0));
}

void packetResolution(Vlm& unit, std::string_view data, ReplyFields&) {
    // Index '1' is stored as 5 + 1 = 6, the digit the 'A' reply reports.
    if (const std::optional<int> index = digitAt(data, 0)) unit.state.resolution = kResolutionDigitBase + *index;
}

void packetSerialSettings(Vlm& unit, std::string_view data, ReplyFields& reply) {
    setIfPresent(unit.settings.baudIndex, digitAt(data, 0));
    // The packet sends an index from 0, while the setting holds the number of stop bits: '0' means
    // 1.
    if (const std::optional<int> stopIndex = digitAt(data, 1)) unit.settings.stopBits = *stopIndex + 1;
    reply.text(kFirstResultPos, kResultDigits, unit.settings.serialAnswer);
}

// Mode digit, interval as hex text, its unit, duration as hex text, its unit.
void packetIntervals(Vlm& unit, std::string_view data, ReplyFields&) {
    // The fields start at characters 0, 1, 7, 8 and 14. An interval sent as "303630" decodes to
    // "060" and is stored as 60.
    InstrumentState& s = unit.state;
    setIfPresent(s.autoLogStatus, digitAt(data, 0));
    if (const std::optional<double> interval = hexNumber(data, 1, kHexTextWidth)) s.eventTime = static_cast<int>(*interval);
    setIfPresent(s.eventUnit, digitAt(data, 1 + kHexTextWidth));
    if (const std::optional<double> duration = hexNumber(data, 2 + kHexTextWidth, kHexTextWidth))
        s.leakDuration = static_cast<int>(*duration);
    setIfPresent(s.leakUnit, digitAt(data, 2 + 2 * kHexTextWidth));
}

void packetZero(Vlm& unit, std::string_view data, ReplyFields&) { unit.settings.lastZero = data; }

void packetSpan(Vlm& unit, std::string_view data, ReplyFields& reply) {
    unit.settings.lastSpan = data;
    reply.byte(kFirstResultPos, unit.settings.spanAnswer);
}

// '1', the address and count as 4 digits each, then the date.
void packetMemoryWrite(Vlm& unit, std::string_view data, ReplyFields&) {
    constexpr std::size_t kDatePos = 9;
    unit.settings.lastMemoryWrite = data;
    // The date takes characters 9 to 14, so data shorter than 15 characters leaves spanDate as it
    // was.
    if (data.size() >= kDatePos + kDateWidth) unit.settings.spanDate = data.substr(kDatePos, kDateWidth);
}

void packetEepromRead(Vlm& unit, std::string_view, ReplyFields& reply) {
    reply.text(kFirstResultPos, kEepromWidth, unit.settings.eeprom);
}

void packetZeroReset(Vlm& unit, std::string_view, ReplyFields& reply) {
    reply.byte(kFirstResultPos, unit.settings.zeroResetAnswer);
}

// A data packet: its letter, the length of the whole reply frame, and the handler that stores the
// data and fills in any result bytes.
struct PacketReply {
    char letter;
    int length;
    void (*apply)(Vlm&, std::string_view, ReplyFields&);
};

// The memory write's reply is framed without data (10 bytes); the program
// asks for 8 and does not look at it.
constexpr PacketReply kPackets[] = {
    {'2', 11, packetZero},       {'3', 11, packetSpan},          {'5', 10, packetMemoryWrite},
    {'6', 18, packetEepromRead}, {'D', 11, packetZeroReset},     {'G', 12, packetUnit},
    {'H', 12, packetAlarms},     {'K', 11, packetAdcSamples},    {'P', 11, packetLogging},
    {'S', 11, packetResolution}, {'V', 12, packetSerialSettings}, {'X', 12, packetIntervals},
};

bool isStatusCommand(char letter) { return isOneOf(kStatusCommands, letter); }

// Acts on 'T', 'Z' and '4' only. The other status commands change nothing here; the reading that
// 'E' asks for is pushed by afterAnswer.
void applyStatusCommand(Vlm& unit, char letter) {
    InstrumentState& s = unit.state;
    if (letter == kTareCommand) s.tare = s.reading;
    if (letter == kResetMaxMinCommand) s.maxReading = s.minReading = s.reading;
    // An abort counts only while an adjustment is running, which includes the endless -1. The next
    // '1' poll then gets "done" followed by '1'.
    if (letter == kAbortCommand && unit.settings.progressPolls != 0) {
        unit.settings.progressPolls = 0;
        unit.settings.calibrationStatus = kAbortedStatus;
    }
}

}  // namespace

Vlm::Vlm() {
    state.serialNumber = "VLM2-00004711";
    state.resolution = kResolutionDigitBase + 1;
    // Brings the unit text and conversion factor in the state into line with the default in
    // settings.
    selectUnit(settings.unit);
}

// The index must lie within kUnits. Changing settings.unit directly would leave the text and
// factor in the state behind.
void Vlm::selectUnit(int unit) {
    settings.unit = unit;
    changeDisplayUnit(state, kUnits[unit].text, kUnits[unit].perBar);
}

void Vlm::show(double value, bool restart) {
    // Has to come first, because the flag below is worked out from state.reading.
    showReading(state, value, restart);
    // The limits are in bar, so the shown value is converted back: 29.00754 psi / 14.50377 = 2
    // bar. A factor of 0 gives 0 bar instead of a division by zero.
    const double bar = state.conversionFactor == 0.0 ? 0.0 : state.reading / state.conversionFactor;
    // The overload is tested first, so a reading above both it and the high alarm shows '*'. A
    // reading exactly on a limit does not count as beyond it.
    if (bar > state.overload) state.limitFlag = '*';
    else if (bar > settings.highAlarm) state.limitFlag = '>';
    else if (bar < settings.lowAlarm) state.limitFlag = '<';
    else state.limitFlag = ' ';
}

void Vlm::afterAnswer(const Request& request) {
    const double now = clk::now();
    if (request.letter == kEventCommand && request.data.empty()) pushReading(now);
    if (request.letter != kLoggingPacket || request.data.empty()) return;
    // packetLogging has stored the digit by now; a value other than 1 stops the timer. The
    // interval is worked out at this point, and an 'X' packet changes just the state, not the
    // timer.
    if (state.logStatus == 1) logTimer_.start(now, logInterval(state));
    else logTimer_.stop();
}

void Vlm::runDue(double now) {
    // Takes the due times one by one, so a late call still pushes one reading for each of them,
    // followed and stamped with its own time rather than with now.
    while (const std::optional<double> at = logTimer_.takeDue(now)) {
        followProfile(*at, true);
        pushReading(*at);
    }
}

void Vlm::pushReading(double at) {
    ReplyFields fields(kReadingLength);
    fillReading(*this, fields);
    // The counter is raised before use, so the first packet carries number 1. The send time is
    // based on the time of the reading plus the latency.
    pushPacket(kLogLetter, ++readingsPushed_, fields.data(), at + latency);
}

// Uses the same tables and the same order of tests as answer, so the two agree. The letter alone
// is not enough: '2' gives 11 bytes with data and 2 without.
int Vlm::replyLength(char letter, bool withData) {
    if (withData) {
        const PacketReply* packet = findLetter(kPackets, letter);
        return packet ? packet->length : 0;
    }
    if (isStatusCommand(letter)) return kStatusAnswerLength;
    const LetterReply<Vlm>* command = findLetter(kCommands, letter);
    return command ? command->length : 0;
}

FramedInstrument::Reply Vlm::answer(const Request& request) {
    if (!request.data.empty()) {
        const PacketReply* packet = findLetter(kPackets, request.letter);
        if (!packet) return Reply::none();
        ReplyFields fields(packet->length);
        // Handlers see only a view of this local copy, so whatever they keep must be copied into a
        // string of their own, as lastZero is.
        const std::string data(request.data.begin(), request.data.end());
        packet->apply(*this, data, fields);
        return Reply::frame(request.letter, fields.data());
    }
    if (isStatusCommand(request.letter)) {
        // Applied before the status digit is read, so the reply reflects the state after the
        // command.
        applyStatusCommand(*this, request.letter);
        return Reply::statusDigit(state.statusDigit);
    }
    if (request.letter == kCalibrationStatusCommand && settings.progressPolls != 0) {
        // Counts down before the text is built: with 2 polls set, the replies are "adjusting 1",
        // "adjusting 0" and then "done". The value -1 is never lowered and keeps the adjustment
        // running.
        if (settings.progressPolls > 0) --settings.progressPolls;
        ReplyFields fields(kCalibrationStatusLength);
        fillProgress(fields, settings.progressPolls);
        return Reply::frame(request.letter, fields.data());
    }
    const LetterReply<Vlm>* command = findLetter(kCommands, request.letter);
    if (!command) return Reply::none();
    ReplyFields fields(command->length);
    command->fill(*this, fields);
    return Reply::frame(request.letter, fields.data());
}

}  // namespace sim
