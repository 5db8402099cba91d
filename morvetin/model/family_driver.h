// What each instrument family does differently where that is more than a
// value: the steps of its scan, its logs, its records and its certificates.
// The steps live in the layers that own them; app binds one driver per
// family (app/family_drivers.cpp) and a layer calls the loaded family's
// driver instead of asking which family is loaded. Every entry must be
// given: a driver that leaves one out does not compile, and a family whose
// driver was never bound stops the program at its first call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "morvetin/model/link_state.h"

namespace family {

// A step a driver must give: a function, never null.
template <typename Signature>
class Step;

template <typename Result, typename... Args>
class Step<Result(Args...)> {
public:
    using Function = Result (*)(Args...);
    consteval Step(Function function) : function_(function)
    {
        if (function == nullptr) {
            throw "a driver step must be a function";
        }
    }
    Result operator()(Args... args) const { return function_(args...); }

private:
    Function function_;
};

// The live scan's steps.
struct ScanSteps {
    Step<void()> tick;  // one tick of the live scan: read and show
};

// The steps of a log and of a leak test.
struct LogSteps {
    Step<int()> startTimedLog;   // switches the timed logging on; 0 when done
    Step<int()> stopTimedLog;    // and off
    Step<int()> requestEvent;    // an EVENT: the key, or the PC's reading taken now; 0 when it went through
    Step<bool()> receiveRecord;  // takes the session's waiting record in; false when none came whole
    Step<void(char*)> convertReading;            // readies a reading image before it is stamped and stored
    Step<std::string()> textRecord;              // the stored record as the log text view shows it
    Step<std::optional<int>()> leakTestRefusal;  // the set-up's check for a leak test: its result when refused
    Step<bool()> startLeakTest;  // the instrument's part of the second START; false when the test did not start
    Step<int()> endLeakTest;     // the instrument's part of a leak test's completion; 0 when done
    Step<void()> noteLeakUnit;   // takes the quantity and unit under test from the display just read
};

struct Driver {
    std::uint8_t id;
    ScanSteps scan;
    LogSteps log;
};

// Binds the drivers, one per family at its number.
void bindDrivers(std::span<const Driver, kFamilyCount> drivers);

// The driver of family `id` (an id no family has gives the PC's); the
// program stops with a message when no drivers were bound.
const Driver& driver(int id);

// The driver of the family whose user interface is loaded (`g_morvefor`).
const Driver& loadedDriver();

}  // namespace family
