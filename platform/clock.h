// Every wait of the program goes through the clock. The real clock sleeps;
// the test clock advances virtual time at once, so a sequence that takes
// seconds on the wire takes milliseconds in a test.
#pragma once

#include <functional>

namespace clk {

// Seconds since an arbitrary origin.
double now();
// Waits `seconds` without serving events.
void sleep(double seconds);

// Switches to the virtual clock (tests); `advance` moves it forward.
void useTestClock();
void useRealClock();
bool isTestClock();
void advance(double seconds);

// Called after each virtual advance with the new time, so that simulated
// peers can answer what is due.
void setAdvanceHook(std::function<void(double now)> hook);

}  // namespace clk
