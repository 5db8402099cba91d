// What the logging instruments share: the timer of their own logging, the
// length of their time units, and the wall-clock stamps on their records.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/instrument.h"

namespace sim {

// Seconds of `count` time units (0 seconds, 1 minutes, 2 hours, 3 days).
double timeUnitSeconds(int unit, int count);
// The three-letter word an RX3 shows for a time unit: "Sec", "Min", "Hr "
// or "Day".
std::string_view timeBaseWord(int unit);

// The seconds between logged readings, as the state's logging interval
// gives them (at least one).
double logInterval(const InstrumentState& state);

// Takes a reading when logging starts and then one every interval, for a
// set number of readings or until stopped.
class LogTimer {
public:
    // `readings` 0: until stopped.
    void start(double now, double interval, int readings = 0);
    void stop() { running_ = false; }
    bool running() const { return running_; }
    // When the next reading is due; negative when none is.
    double nextDue() const { return running_ ? next_ : -1.0; }
    // The time of the next reading when it is due by `now` (the timer moves
    // on past it), else nothing.
    std::optional<double> takeDue(double now);
    // Readings taken since the start.
    int taken() const { return taken_; }

private:
    bool running_ = false;
    double next_ = 0.0;
    double interval_ = 1.0;
    int readings_ = 0;
    int taken_ = 0;
};

// The wall-clock time and date of a reading taken at clock time `at`.
struct Stamp {
    std::string hhmmss;
    std::string colonTime;  // hh:mm:ss
    std::string ddmmyy;
};
Stamp stampAt(double at);

}  // namespace sim
