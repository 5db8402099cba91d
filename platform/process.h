// Programs started by this one: launched by path with an argument vector,
// never through a shell, and ended by the handle the launch returned.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace process {

struct Launch {
    int handle = 0;     // > 0 when the program started
    std::string error;  // why it did not, when handle is 0
    bool ok() const { return handle > 0; }
};

// Starts the program at `path` with `args` after its name. A path without a
// slash is a program name, looked up on PATH. Fails at once, saying why and
// naming the path, when the program is missing, not executable or cannot
// be started.
Launch launch(const std::string& path, const std::vector<std::string>& args = {});

// Asks the program to end (SIGTERM), waits a moment and kills it if it is
// still there, then forgets the handle. False for an unknown handle, so a
// second call is harmless.
bool terminate(int handle);

bool isRunning(int handle);

// Watches the program from the event loop for `seconds`: when it ends
// within them with a status other than 0 (128 + the signal when a signal
// ended it), `failed` is called with that status. A program still running
// then is left alone. Nothing waits: without an event loop nothing is
// watched.
void watchEarlyEnd(int handle, double seconds, std::function<void(int status)> failed);

// Ends every program still running (as terminate does) and forgets every
// handle. Handles already given are not given again.
void resetProcesses();

}  // namespace process
