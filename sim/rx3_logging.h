// What the RX3 calibrators (RX3PRO and RX3 IS) do of their own accord: the
// screens the program looks for, the log stored in the calibrator, and the
// keys that run its own logging and leak test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/instrument.h"
#include "sim/logging.h"

namespace sim {

// What the display shows in place of the live reading.
enum class Rx3Screen {
    Live,
    Export,  // a stored log, ready to be sent to the PC
    Import,  // ready to take a calibration procedure from the PC
    Leak,    // the leak test, ready to start
};

// The log stored in the calibrator that its export screen offers.
struct StoredLog {
    std::string name = "SIMLOG";
    int records = 10;
};

// A reading the calibrator takes of its own accord.
struct Rx3Reading {
    double at;   // clock time
    bool leak;   // a leak-test reading
    bool first;  // the first of its run
};

// 'P' starts timed logging when auto-logging is on and otherwise asks for
// one reading; 'M' stops. On the leak screen 'e' arms the leak test and
// then starts it: a reading at the start and one every logging interval
// until the leak duration is over.
class Rx3Logging {
public:
    // Returns true when the key asks for one reading at once.
    bool key(char letter, double now, const InstrumentState& state, Rx3Screen screen);
    std::optional<Rx3Reading> takeDue(double now);
    double nextDue() const { return timer_.nextDue(); }

    // The value a leak test started from, kept by the calibrator at its
    // first reading.
    double leakStart = 0.0;

private:
    enum class Leak { Idle, Armed, Running };
    LogTimer timer_;
    Leak leak_ = Leak::Idle;
};

// The words a calibrator shows on its screens, and where its leak screen
// puts the unit.
struct Rx3ScreenWords {
    std::string_view exportHeading;
    std::string_view importHeading;
    std::string_view leakHeading;
    int leakUnitPos;
};

// Both display lines (33 characters) of a screen other than the live one:
// the heading at 0; the stored log's name at 17 and its record count at
// 28; the leak test's unit, its duration at 26 and time base at 30.
std::string screenText(Rx3Screen screen, const Rx3ScreenWords& words, const StoredLog& log,
                       const InstrumentState& state);

}  // namespace sim
