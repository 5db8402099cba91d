/*
 * Plays one indicator, or a ring of them, on the line. Each good command line reaches onLine,
 * which numbers the units on an "AA" set line, picks the unit that is spoken to, and looks the
 * command up by letters and form in kCommands. The handlers read or change that unit's own state
 * and settings and give back an answer, which onLine encodes. On a chain the command's own bytes
 * go ahead of the answer, and both leave as one transmission.
 */
#include "sim/krt581.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "sim/framed_instrument.h"

namespace sim {

namespace {

using Operation = CommandLine::Operation;

struct Unit {
    int code;
    std::string_view text;
    // Display units in one bar: with 100 for kPa, 2.5 bar shows as 250.
    double perBar;
};

// The codes have gaps, so a row is found by comparing its code, not by its index.
constexpr Unit kUnits[] = {
    {0, "mbar", 1000.0},   {1, "bar", 1.0},          {4, "kPa", 100.0},      {5, "MPa", 0.1},
    {6, "Kg/cm\xB2", 1.01972}, {8, "mmHg", 750.06376}, {11, "mmH2O", 10197.16}, {13, "mH2O", 10.19716},
    {16, "psi", 14.50377}, {18, "inHg", 29.52997},   {19, "inH2O", 401.463},
};

constexpr std::string_view kModel = "KRT581";
constexpr std::string_view kVariantModel = "KRT581IS";
// Between the model text and the version: the version stands at 12 after
// "KRT581" and at 14 after "KRT581IS".
constexpr std::string_view kModelSeparator = "  ";

// The "IR" sub-command that reads the pressure.
constexpr int kPressureItem = 1;
constexpr int kPressureWidth = 6;
constexpr int kValueWidth = 8;
constexpr int kMaxDecimals = 3;

constexpr std::string_view kSerialBase = "58147";

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Only lengthens: text already wider than the field stays whole and pushes the later fields back.
std::string padded(std::string text, std::size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// The item or sub-command number the extra characters give; -1 when they
// are not a number.
int numberOf(std::string_view text) {
    // Four digits always fit an int, so std::stoi cannot throw. A sign, a blank or a decimal point
    // also gives -1, while leading zeros are accepted: "01" is 1.
    constexpr std::size_t kMostDigits = 4;
    if (text.empty() || text.size() > kMostDigits || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::stoi(std::string(text));
}

LineAnswer identity(Krt581Unit& unit, const CommandLine& line) {
    const std::string_view model = unit.isVariant ? kVariantModel : kModel;
    // '!', the two letters and '=' take 4 bytes, the model 6 and the separator 2, which puts the
    // version at 12; the longer model moves it to 14.
    return LineAnswer::valueOf(line, std::string(model).append(kModelSeparator).append(unit.settings.version));
}

LineAnswer battery(Krt581Unit& unit, const CommandLine& line) {
    return LineAnswer::valueOf(line, fitNumber(unit.settings.batteryVoltage, kValueWidth, 2));
}

LineAnswer errorCode(Krt581Unit& unit, const CommandLine& line) {
    return LineAnswer::valueOf(line, unit.settings.errorCode);
}

LineAnswer serialNumber(Krt581Unit& unit, const CommandLine& line) {
    return LineAnswer::valueOf(line, unit.state.serialNumber + ":");
}

// The upper range in bar in 8 characters, then "bar", a blank and the kind.
LineAnswer range(Krt581Unit& unit, const CommandLine& line) {
    // The padding keeps the fields behind the value in place: on an answer without addresses "bar"
    // starts at 12 and the kind stands at 16, however short the number is.
    const std::string value = padded(fitNumber(unit.state.upperRange, kValueWidth, kMaxDecimals), kValueWidth);
    return LineAnswer::valueOf(line, value + "bar " + unit.settings.pressureKind + ":");
}

std::string valueText(double value, int width, int decimals) { return padded(fitNumber(value, width, decimals), width); }

// Sub-commands 1 to 8: pressure, switch, (none), maximum, minimum, supply
// voltage, percent, tare.
LineAnswer reading(Krt581Unit& unit, const CommandLine& line) {
    const InstrumentState& s = unit.state;
    // The state's count of decimals can be set freely, so it is held to 0 to 3 before it shapes a
    // field. The voltage and the percentage have two decimals whatever the display shows.
    const int decimals = std::clamp(s.decimals, 0, kMaxDecimals);
    // An empty or non-numeric sub-command becomes -1 and ends in the default, which gives no
    // answer.
    switch (numberOf(line.extra)) {
    case kPressureItem: return LineAnswer::valueOf(line, valueText(s.reading, kPressureWidth, decimals));
    case 2: return LineAnswer::valueOf(line, unit.settings.switchClosed ? "1" : "0");
    case 3: return LineAnswer::valueOf(line, "0");
    case 4: return LineAnswer::valueOf(line, valueText(s.maxReading, kValueWidth, decimals));
    case 5: return LineAnswer::valueOf(line, valueText(s.minReading, kValueWidth, decimals));
    case 6: return LineAnswer::valueOf(line, valueText(unit.settings.supplyVoltage, kValueWidth, 2));
    case 7: return LineAnswer::valueOf(line, valueText(percentOfRange(s), kValueWidth, 2));
    case 8: return LineAnswer::valueOf(line, valueText(s.tare, kValueWidth, decimals));
    default: return LineAnswer::none();
    }
}

LineAnswer unitCode(Krt581Unit& unit, const CommandLine& line) {
    return LineAnswer::valueOf(line, twoDigits(unit.settings.unitCode));
}

// The code stands in the data, or, with an empty value, in the extra
// characters.
LineAnswer setUnit(Krt581Unit& unit, const CommandLine& line) {
    // "IU=4:" carries the code in the data, "IU4=:" in the extra characters; both select kPa. A
    // code that is not in the table changes nothing and still gets the short answer.
    const int code = numberOf(line.data.empty() ? line.extra : line.data);
    unit.selectUnit(code);
    return LineAnswer::shortAnswer();
}

LineAnswer function(Krt581Unit& unit, const CommandLine& line) {
    const int item = numberOf(line.extra);
    // This also keeps the -1 of a malformed item number from being used as an index.
    if (item < 0 || item >= kKrt581Functions) return LineAnswer::none();
    return LineAnswer::valueOf(line, unit.settings.functions[item]);
}

LineAnswer setFunction(Krt581Unit& unit, const CommandLine& line) {
    const int item = numberOf(line.extra);
    // The value is kept as text, without a check of its form, and a later query returns it
    // character for character. A bad item number or an empty value stores nothing, yet the short
    // answer goes out.
    if (item >= 0 && item < kKrt581Functions && !line.data.empty()) unit.settings.functions[item] = line.data;
    return LineAnswer::shortAnswer();
}

// The chain numbers its units before the first unit answers.
LineAnswer autoAddress(Krt581Unit&, const CommandLine&) { return LineAnswer::shortAnswer(); }

LineAnswer address(Krt581Unit& unit, const CommandLine& line) {
    return LineAnswer::valueOf(line, twoDigits(unit.settings.address));
}

// A row matches on letters and form together, so "IU" and "SF" can stand here twice. A known
// command in a form without a row, such as "SA" with '=', gets no answer.
constexpr LineCommand<Krt581Unit> kCommands[] = {
    {"RI", Operation::Query, identity},
    {"RB", Operation::Query, battery},
    {"RE", Operation::Query, errorCode},
    {"SN", Operation::Query, serialNumber},
    {"RF", Operation::Query, range},
    {"IR", Operation::Query, reading},
    {"IU", Operation::Query, unitCode},
    {"IU", Operation::Set, setUnit},
    {"SF", Operation::Query, function},
    {"SF", Operation::Set, setFunction},
    {"AA", Operation::Set, autoAddress},
    {"SA", Operation::Query, address},
};

}  // namespace

Krt581Unit::Krt581Unit(bool isVariant, int address) : isVariant(isVariant) {
    settings.address = address;
    // Unit 3 gets "5814703". Numbering the chain later changes the address only, so the serial
    // number still tells the units apart.
    state.serialNumber = std::string(kSerialBase) + twoDigits(address);
    state.upperRange = 10.0;
    state.lowerRange = 0.0;
    state.overload = 11.0;
    state.reading = 2.5;
    // Comes last because it converts the values set above, which are in bar while the state's
    // conversion factor is still 1. With the default code the reading stays 2.5; a default of 0
    // (mbar) would make it 2500.
    selectUnit(settings.unitCode);
}

// The code that "IU" reports and the values on display change together here, so a unit change
// should go through this method rather than set unitCode directly.
bool Krt581Unit::selectUnit(int code) {
    for (const Unit& unit : kUnits) {
        if (unit.code != code) continue;
        settings.unitCode = code;
        changeDisplayUnit(state, unit.text, unit.perBar);
        return true;
    }
    return false;
}

LineAnswer Krt581Unit::answer(const CommandLine& line) { return answerFrom(kCommands, *this, line); }

// A chain of length 1 is still a chain and echoes its lines; only length 0 is a unit alone.
Krt581::Krt581(bool isVariant, int chainLength) : onChain_(chainLength > 0) {
    if (chainLength < 0 || chainLength > kMaxChainUnits) throw std::invalid_argument("chain length out of range");
    // At least one unit is made even for length 0, since addressee and presentReading use
    // units.front() without a check.
    for (int i = 0; i < std::max(chainLength, 1); ++i) units.emplace_back(isVariant, i);
}

void Krt581::onLine(const CommandLine& line) {
    // On a chain every line comes back round to the PC ahead of the answer.
    Bytes wire = onChain_ ? line.wire : Bytes{};
    // Numbering comes before the search for the addressee, so an addressed "AA" line is matched
    // against the new addresses.
    if (line.is("AA", Operation::Set)) numberUnits(line.data);
    if (Krt581Unit* unit = addressee(line)) {
        // Must run before the unit answers, so that the answer carries the new reading. The other
        // sub-commands do not ask for a step.
        if (line.is("IR", Operation::Query) && numberOf(line.extra) == kPressureItem) readingAsked();
        // The addresses swap places: a line to unit 05 from 01 is answered with "0105", the asker
        // first.
        const std::string address = line.addressed() ? twoDigits(line.source) + twoDigits(unit->settings.address) : "";
        const Bytes answer = answerBytes(unit->answer(line), address);
        wire.insert(wire.end(), answer.begin(), answer.end());
    }
    // With echo and answer in one transmission, a fault such as a missing last byte hits the end
    // of the pair. An addressed line that no unit claims sends just the echo on a chain, and
    // nothing from a unit alone.
    if (!wire.empty()) transmit(std::move(wire));
}

void Krt581::show(double value, bool restart) {
    for (Krt581Unit& unit : units) showReading(unit.state, value, restart);
}

// Null when a '*' line has no addresses or names no unit. The pointer goes into `units` and holds
// only as long as that vector is not changed.
Krt581Unit* Krt581::addressee(const CommandLine& line) {
    if (line.start == '#') return &units.front();
    if (!line.addressed()) return nullptr;
    for (Krt581Unit& unit : units)
        if (unit.settings.address == line.destination) return &unit;
    return nullptr;
}

void Krt581::numberUnits(std::string_view startAddress) {
    const int start = numberOf(startAddress);
    if (start < 0) return;
    // A start of "05" on a chain of three gives 5, 6 and 7. A start that is not a number leaves
    // the old addresses.
    for (std::size_t i = 0; i < units.size(); ++i) units[i].settings.address = start + static_cast<int>(i);
}

}  // namespace sim
