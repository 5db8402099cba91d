// The run-time's state as a new run of the program has it: no panel, no
// input waiting, no port, service, conversation, child program or channel
// open, no test seam on. What the process set up once stays: the
// application object and its windows, the resource and the callbacks
// registered by name, the root and its lock, the clock chosen.
#pragma once

namespace platform {

void resetPlatform();

}  // namespace platform
