// Programs started by this one: launched by path with an argument vector,
// never through a shell, and ended by the handle the launch returned.
#pragma once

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

}  // namespace process
