// The ALMO pressure module (family 7), ASCII command lines that start with
// '*'. It answers the identification "RI", the reading "RP", the
// temperature "RC", the error word "RE", the range and kind "RF", the
// status "RS", the span date "CD" (query with the extra character, and set),
// the header "MU" "=" "HEADER" (several lines up to '}'), and the
// calibration lines: "PP" (query and set with the access code), "CP" points,
// "CA" and "CX" (plain), "IZ" (plain zero reset, and query). Plain lines get
// the two-byte short answer; lines it does not know get nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/line_instrument.h"

namespace sim {

// The module's calibration and calibration mode, beyond the common state.
// The state's range and reading are in bar; the module sends readings in
// thousandths of a bar.
struct AlmoModule {
    std::uint32_t serial = 4711;
    // "ALMO A", "ALMO B", ..., or a "TB736" type: the identification then
    // names "TB736" in place of "ALMO".
    std::string type = "ALMO A";
    std::string version = "2.10.005";
    std::string calDate = "150324";
    std::string calTime = "101500";
    float highTemperatureLimit = 50.0f;
    float lowTemperatureLimit = -10.0f;
    // The last character but one of the "RF" answer: 'a' or 'b' for an
    // absolute module, 'g' for a gauge module.
    char pressureKind = 'g';
    // The date of the last span as set with "CD"; empty when there is none.
    std::string spanDate;
    int errorWord = 0;  // 0x200 overload, 0x20 zero request too large
    // What "IZ" reports: the zero the module is asked to take, in mbar.
    double zeroRequest = 0.0;
    std::string accessCode = "586";
    bool calibrationMode = false;
    // The "CP" points received: the point character, then its text.
    std::vector<std::string> points;
};

class Almo : public LineInstrument {
public:
    Almo();

    AlmoModule module;

protected:
    void onLine(const CommandLine& line) override;
    // The error word marks an overload while the pressure is beyond it.
    void show(double value, bool restart) override;
};

}  // namespace sim
