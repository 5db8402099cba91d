// The least time going online can take, from the link's own figures and
// never from the program's code: each exchange of the sequence, in the
// order the program makes it for a freshly started program (the RX3PRO's
// user interface loaded, the port opened by going online), with the fixed
// waits and time-outs it sits out and the bytes it puts on the line.
#pragma once

#include <string_view>

namespace bench {

// Seconds going online to an instrument of the simulator's family `name`
// takes at the least; negative for a family without figures.
double onlineFloor(std::string_view family);

}  // namespace bench
