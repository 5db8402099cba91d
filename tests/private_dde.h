// The event loop of a test program, started once, with the program's DDE
// sockets in a folder of its own: a morvetin running beside the tests keeps
// its service names, and a program a test starts inherits the folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/events.h"

namespace testdde {

// `tag` names the folder (morvetin-<tag>-dde-<pid>), `programName` is the
// program's name for the event loop. Later calls do nothing.
inline void ensureEventLoopAndPrivateDde(const std::string& tag, const std::string& programName)
{
    static bool done = false;
    if (done) {
        return;
    }
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("morvetin-" + tag + "-dde-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    static std::string name = programName;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    events::init(argc, argv, true);
    done = true;
}

}  // namespace testdde
