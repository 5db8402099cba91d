// Requests to end the program that come from outside it: SIGTERM, SIGHUP
// and the desktop's session ending (a logout). Each is taken as the main
// window's close box is: it waits before all else, ends every wait, and
// runs the program's own orderly end, which keeps what a session took.
#pragma once

#include <functional>

#include "platform/events.h"

namespace events {

// From now on such a request is the input `closeBox` gives at the time it
// comes (the close box of the main panel as it is then). Call once, after
// init. Where that panel is not there, the program quits at once.
void takeEndRequestsAs(std::function<Input()> closeBox);

}  // namespace events
