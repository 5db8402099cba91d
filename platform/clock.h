// Every wait of the program goes through the clock. The real clock sleeps;
// the test clock advances virtual time at once, so a sequence that takes
// seconds on the wire takes milliseconds in a test.
#pragma once

#include <functional>

namespace clk {

// Seconds since an arbitrary origin.
double now();
// Waits `seconds`: the test clock moves on at once; the real clock waits
// through the waiter.
void sleep(double seconds);

// How a wait on the real clock ended, as far as its file goes.
enum class WaitEnd {
    quiet,      // the deadline came, and the file, watched all along, had nothing
    other,      // input or a hang-up, an early end, or no file to watch
    notServed,  // only from a waiter: it cannot serve events now
};

// How a wait on the real clock passes: until `deadline` (a time of `now`),
// or earlier once `fd` (when 0 or more) has input or has hung up. The event
// loop sets one that keeps serving events meanwhile; it answers notServed
// when it cannot serve them now, and the wait then blocks, as it does
// without a waiter.
using Waiter = std::function<WaitEnd(double deadline, int fd)>;
void setWaiter(Waiter waiter);
// Waits on the real clock until `deadline`, or until `fd` (when 0 or more)
// is ready; on the test clock it moves on to the deadline. Answers quiet
// or other: a quiet file need not be read to know it has nothing.
WaitEnd waitUntil(double deadline, int fd = -1);

// Set by the event loop: true while every wait should give up at once (a
// sleep ends, a read times out), because the program is about to quit.
void setGiveUp(std::function<bool()> giveUp);
bool givingUp();

// Switches to the virtual clock (tests); `advance` moves it forward.
void useTestClock();
void useRealClock();
bool isTestClock();
void advance(double seconds);

// No advance hook. The clock the process chose stays, its virtual time
// where it stood so that it never runs backwards, and so do the event
// loop's waiter and giving up, set once when the loop starts.
void resetClock();

// Called after each virtual advance with the new time, so that simulated
// peers can answer what is due.
void setAdvanceHook(std::function<void(double now)> hook);

}  // namespace clk
