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
#include <span>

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

// The steps of the instrument's panels.
struct ShellSteps {
    Step<void()> showConfiguration;  // reads the instrument as far as the family needs and shows its configuration panel
    Step<int()> tare;                // the main panel's tare button: 0, or 1 after the failure's popup
    Step<int()> resetMaxMin;         // its maximum and minimum reset button: the same
    Step<bool(std::int32_t)> changeUnit;        // takes a pressure unit into use; false when it was not taken
    Step<void(std::int32_t)> selectBottomLine;  // shows another value on the display's bottom line
    Step<const char*()> statusIcon1;            // the display mirror's status icon 1 (null: it stays blank)
};

struct Driver {
    std::uint8_t id;
    ScanSteps scan;
    ShellSteps shell;
};

// Binds the drivers, one per family at its number.
void bindDrivers(std::span<const Driver, kFamilyCount> drivers);

// The driver of family `id` (an id no family has gives the PC's); the
// program stops with a message when no drivers were bound.
const Driver& driver(int id);

// The driver of the family whose user interface is loaded (`g_morvefor`).
const Driver& loadedDriver();

}  // namespace family
