// The KRT581 indicator and its IS variant (family 9), ASCII command lines.
// A unit alone on the line answers lines that start with '#', and lines
// addressed to it. On a daisy chain every line runs round the ring and
// comes back to the PC, and the unit whose address a '*' line names (two
// digits of destination, two of source) answers after it, with the two
// addresses in front of its letters, so its fields stand 4 bytes later;
// '#' lines reach the first unit of the chain. "AA" "=" start address
// numbers the units in chain order.
//
// A unit answers the identification "RI", the battery "RB", the error code
// "RE", the serial "SN", the range "RF", the readings "IR" 1 to 8, the unit
// "IU" (query, and set with the unit code), the functions "SF" (query, and
// set with the value) and its address "SA". Set lines get the two-byte
// short answer; lines it does not know get nothing.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sim/line_instrument.h"

namespace sim {

// Addresses 00 to 97.
inline constexpr int kMaxChainUnits = 98;

// The number of "SF" function items, 00 to 16.
inline constexpr int kKrt581Functions = 17;

// A unit's own settings beyond the common state. Its range is in bar; the
// reading, maximum, minimum and tare in its unit.
struct Krt581Settings {
    int address = 0;
    // The indicator's own unit codes: 0 mbar, 1 bar, 4 kPa, 5 MPa, 6 kg/cm2,
    // 8 mmHg, 11 mmH2O, 13 mH2O, 16 psi, 18 inHg, 19 inH2O.
    int unitCode = 1;
    std::string errorCode = "0000";
    std::string version = "V1.04.02";
    double batteryVoltage = 3.6;
    double supplyVoltage = 24.0;
    bool switchClosed = false;
    // 'a' for an absolute unit, 'g' for a gauge unit: the "RF" answer
    // gives it after "bar" and a blank.
    char pressureKind = 'g';
    // The "SF" items as the unit reports them: 00 voltage output, 01 tare,
    // 02 peak, 03 alarm, 04 automatic shut-down, 05 key lock, 06 pressure
    // switch, 13 output value, 15 low and 16 high alarm (percent).
    std::array<std::string, kKrt581Functions> functions = {
        "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "00", "0", "20.0", "80.0"};
};

class Krt581Unit {
public:
    Krt581Unit(bool isVariant, int address);

    bool isVariant;
    InstrumentState state;
    Krt581Settings settings;

    // Switches to one of the unit codes, converting what the unit shows;
    // false (and nothing changed) for a code the unit does not have.
    bool selectUnit(int code);
    LineAnswer answer(const CommandLine& line);
};

class Krt581 : public LineInstrument {
public:
    // One unit alone on the line (`chainLength` 0), or a daisy chain of
    // `chainLength` units at addresses 00, 01, ... (1 to kMaxChainUnits).
    explicit Krt581(bool isVariant = false, int chainLength = 0);

    // The common state is not used: each unit keeps its own.
    std::vector<Krt581Unit> units;

    double presentReading() const override { return units.front().state.reading; }

protected:
    void onLine(const CommandLine& line) override;
    // Every unit of a chain measures the same pressure.
    void show(double value, bool restart) override;

private:
    Krt581Unit* addressee(const CommandLine& line);
    void numberUnits(std::string_view startAddress);

    bool onChain_;
};

}  // namespace sim
