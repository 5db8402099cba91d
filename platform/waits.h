// The waits that serve events (a delay, a serial read of the real clock)
// and what wakes them: a deadline, a device's input, the program giving up.
// The event loop decides when a wait may serve and what it holds meanwhile.
#pragma once

#include "platform/clock.h"

namespace waits {

// Serves events until `deadline` (a time of the clock), until `fd` (when 0
// or more) has input, or until `givesUp` answers true; it is asked before
// the wait and after each event served. Answers quiet when the deadline came
// and the device, watched all along, had nothing.
clk::WaitEnd serveUntil(double deadline, int fd, bool (*givesUp)());

// Lets the device's watch go: serial calls it before it closes the device.
void deviceClosing(int fd);

// No device watched and no wait serving. The timers of the nesting depths
// stay, to be used again.
void resetWaits();

}  // namespace waits
