/*
 * Plays a pressure module that answers ASCII command lines. onLine looks a line up by text and
 * operation in one table; the handler found there reads or changes the unit and returns an answer,
 * which is transmitted if it has any bytes. Range and reading are held in bar and turned into mbar
 * as answers are built. The overload bit is kept up to date by show, not worked out when the error
 * word is asked for.
 */
#include "sim/almo.h"

#include <bit>
#include <cstdio>
#include <string_view>

#include "sim/framed_instrument.h"

namespace sim {

namespace {

using Operation = CommandLine::Operation;

constexpr double kMbarPerBar = 1000.0;
constexpr std::string_view kAlmoModel = "ALMO";
constexpr std::string_view kTb736Model = "TB736";
constexpr int kNumberWidth = 10;
constexpr int kZeroResetRefused = 0x20;
constexpr int kOverloadBit = 0x200;
// Readings go out in tenths of a thousandth of a bar.
constexpr int kReadingDecimals = 4;

// The header answer, positions counted from its start character. The first
// line ends with its checksum at 51; further lines run on to the '}'.
constexpr std::string_view kHeaderOpening = "!mu=HEADER";
constexpr int kHeaderFirstLineLength = 51;
constexpr int kHeaderSecondLinePos = kHeaderFirstLineLength + 4;  // after checksum, CR, LF
constexpr int kHeaderSerialPos = 19;
constexpr int kHeaderDatePos = 37;
constexpr int kHeaderTimePos = 45;
constexpr int kHeaderFieldWidth = 6;
constexpr int kHeaderTypePos = 239;
constexpr int kHeaderUpperRangePos = 295;
constexpr int kHeaderLowerRangePos = 303;
constexpr int kHeaderHighTempPos = 327;
constexpr int kHeaderLowTempPos = 335;
constexpr int kHeaderRangeCountPos = 343;
constexpr int kHeaderRangesPos = 347;
constexpr int kHex32Width = 8;
constexpr int kStoredRanges = 1;
// Line breaks between groups of fields.
constexpr int kHeaderBreaks[] = {235, 291, 323};
// 347 + 2 * 1 * 8 = 363 characters: a stored range takes two floats of 8 digits each, upper then
// lower.
constexpr int kHeaderLength = kHeaderRangesPos + 2 * kStoredRanges * kHex32Width;

std::string hexOf(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string hexOfFloat(double value) { return hexOf(std::bit_cast<std::uint32_t>(static_cast<float>(value)), kHex32Width); }

// Two digits a character: "ALMO A" gives "414C4D4F2041". Without the step through unsigned char, a
// character above 0x7F would be widened to eight digits where char is signed, and would overrun
// its field.
std::string hexOfText(std::string_view text) {
    std::string hex;
    for (char c : text) hex += hexOf(static_cast<unsigned char>(c), 2);
    return hex;
}

std::string padded(std::string_view text, std::size_t width) {
    std::string result(text.substr(0, width));
    result.resize(width, ' ');
    return result;
}

// Overwrites exactly as many characters as it writes, so the image keeps its length and the fixed
// positions stay true. Texts must therefore come in at their field's width.
void put(std::string& image, int position, std::string_view text) { image.replace(position, text.size(), text); }

// Starts from blanks, so the gaps between fields go out as blanks. The one stored range at the end
// repeats the unit's own range.
std::string headerImage(const Almo& unit) {
    const AlmoModule& m = unit.module;
    const double upper = unit.state.upperRange * kMbarPerBar;
    const double lower = unit.state.lowerRange * kMbarPerBar;
    std::string image(kHeaderLength, ' ');
    put(image, 0, kHeaderOpening);
    put(image, kHeaderSerialPos, hexOf(m.serial, kHex32Width));
    put(image, kHeaderDatePos, padded(m.calDate, kHeaderFieldWidth));
    put(image, kHeaderTimePos, padded(m.calTime, kHeaderFieldWidth));
    put(image, kHeaderTypePos, hexOfText(padded(m.type, kHeaderFieldWidth)));
    put(image, kHeaderUpperRangePos, hexOfFloat(upper));
    put(image, kHeaderLowerRangePos, hexOfFloat(lower));
    put(image, kHeaderHighTempPos, hexOfFloat(m.highTemperatureLimit));
    put(image, kHeaderLowTempPos, hexOfFloat(m.lowTemperatureLimit));
    char count[8];
    std::snprintf(count, sizeof count, "%04d", kStoredRanges);
    put(image, kHeaderRangeCountPos, count);
    put(image, kHeaderRangesPos, hexOfFloat(upper) + hexOfFloat(lower));
    for (int position : kHeaderBreaks) put(image, position, "\r\n");
    return image;
}

// The image is sent in two parts: characters 0 to 50 through encodeLine, with the checksum fault
// applied, and those from 55 on as they are. The four left out are the room the checksum and line
// end take in the finished answer, so the later positions still count from its start.
LineAnswer header(Almo& unit, const CommandLine&) {
    const std::string image = headerImage(unit);
    Bytes wire = encodeLine(std::string_view(image).substr(0, kHeaderFirstLineLength), checksumOffset(unit.faults()));
    const Bytes rest = toBytes(std::string_view(image).substr(kHeaderSecondLinePos));
    wire.insert(wire.end(), rest.begin(), rest.end());
    for (char c : std::string_view("\r\n}")) wire.push_back(static_cast<std::uint8_t>(c));
    return LineAnswer::prepared(std::move(wire));
}

// The type's letter is not part of the answer: "ALMO A" and "ALMO B" both give "ALMO 2.10.005"
// with the default version.
LineAnswer identity(Almo& unit, const CommandLine& line) {
    const std::string_view model = unit.module.type.starts_with(kTb736Model) ? kTb736Model : kAlmoModel;
    return LineAnswer::valueOf(line, std::string(model) + " " + unit.module.version);
}

LineAnswer reading(Almo& unit, const CommandLine& line) {
    return LineAnswer::valueOf(line, fitNumber(unit.state.reading * kMbarPerBar, kNumberWidth, 1));
}

LineAnswer temperature(Almo& unit, const CommandLine& line) {
    return LineAnswer::valueOf(line, fitNumber(unit.state.temperature, kNumberWidth, 2));
}

LineAnswer errorWord(Almo& unit, const CommandLine& line) {
    return LineAnswer::valueOf(line, hexOf(static_cast<std::uint32_t>(unit.module.errorWord), 4));
}

// The upper range in mbar, a blank and the kind, closed by ':' so that the
// kind is the last character but one.
LineAnswer rangeAndKind(Almo& unit, const CommandLine& line) {
    // With the default 2.0 bar and 'g' the text is "2000.0 g:".
    const std::string range = fitNumber(unit.state.upperRange * kMbarPerBar, kNumberWidth, 1);
    return LineAnswer::valueOf(line, range + " " + unit.module.pressureKind + ":");
}

LineAnswer status(Almo&, const CommandLine& line) { return LineAnswer::valueOf(line, "0"); }

LineAnswer spanDate(Almo& unit, const CommandLine& line) { return LineAnswer::valueOf(line, unit.module.spanDate); }

LineAnswer setSpanDate(Almo& unit, const CommandLine& line) {
    unit.module.spanDate = line.data;
    return LineAnswer::valueOf(line, line.data);
}

LineAnswer calibrationMode(Almo& unit, const CommandLine& line) {
    return LineAnswer::valueOf(line, unit.module.calibrationMode ? "1" : "0");
}

// The answer tells the mode after the attempt, not whether the code matched: a wrong code gets "0"
// outside the mode but "1" when the mode is already on.
LineAnswer enterCalibrationMode(Almo& unit, const CommandLine& line) {
    if (line.data == unit.module.accessCode) unit.module.calibrationMode = true;
    return calibrationMode(unit, line);
}

LineAnswer point(Almo& unit, const CommandLine& line) {
    unit.module.points.push_back(line.extra + line.data);
    return LineAnswer::valueOf(line, line.data);
}

LineAnswer acceptCalibration(Almo&, const CommandLine&) { return LineAnswer::shortAnswer(); }

LineAnswer leaveCalibrationMode(Almo& unit, const CommandLine&) {
    unit.module.calibrationMode = false;
    return LineAnswer::shortAnswer();
}

// The module takes the present pressure as its zero, unless the request is
// too large.
LineAnswer zeroReset(Almo& unit, const CommandLine&) {
    // A refused reset gets the same short answer as one carried out. The next value shown replaces
    // this zero.
    if (!(unit.module.errorWord & kZeroResetRefused)) unit.state.reading = 0.0;
    return LineAnswer::shortAnswer();
}

LineAnswer zeroRequest(Almo& unit, const CommandLine& line) {
    return LineAnswer::valueOf(line, fitNumber(unit.module.zeroRequest, kNumberWidth, 1));
}

constexpr LineCommand<Almo> kCommands[] = {
    {"RI", Operation::Query, identity},
    {"RP", Operation::Query, reading},
    {"RC", Operation::Query, temperature},
    {"RE", Operation::Query, errorWord},
    {"RF", Operation::Query, rangeAndKind},
    {"RS", Operation::Query, status},
    {"CD", Operation::Query, spanDate},
    {"CD", Operation::Set, setSpanDate},
    {"MU", Operation::Set, header},
    {"PP", Operation::Query, calibrationMode},
    {"PP", Operation::Set, enterCalibrationMode},
    {"CP", Operation::Set, point},
    {"CA", Operation::Plain, acceptCalibration},
    {"CX", Operation::Plain, leaveCalibrationMode},
    {"IZ", Operation::Plain, zeroReset},
    {"IZ", Operation::Query, zeroRequest},
};

}  // namespace

Almo::Almo() {
    state.upperRange = 2.0;
    state.lowerRange = 0.0;
    state.overload = 2.3;
    state.decimals = kReadingDecimals;
}

void Almo::show(double value, bool restart) {
    showReading(state, value, restart);
    if (state.reading > state.overload) module.errorWord |= kOverloadBit;
    else module.errorWord &= ~kOverloadBit;
}

void Almo::onLine(const CommandLine& line) {
    if (line.start != '*' || line.addressed()) return;
    const Bytes wire = answerBytes(answerFrom(kCommands, *this, line));
    // An empty answer must not reach transmit: it would use up one of the counted faulty
    // transmissions and could send line noise on its own.
    if (!wire.empty()) transmit(wire);
}

}  // namespace sim
