/*
 * Runs the simulator as a child process and learns its device path from the first line it prints.
 * The constructor sends the child's output into a pipe and waits for that line; if the pipe or the
 * spawn fails, the path stays empty. A pid_ above zero marks a child still to be ended and reaped,
 * so the destructor may follow an explicit stop().
 */
#include "end_to_end/simulator.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "end_to_end/driver.h"
#include "tests/build_paths.h"

extern char** environ;

namespace e2e {

namespace {

constexpr double kDeviceSeconds = 60.0;

}  // namespace

Simulator::Simulator(const std::string& family, const std::vector<std::string>& options)
{
    const std::string program = buildpaths::buildFolder() + "/sim/morvetin-sim";
    std::vector<std::string> args = {program, family};
    args.insert(args.end(), options.begin(), options.end());
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // The first line the simulator prints is its device.
    std::string pending;
    if (pid_ > 0) {
        readLine(pipeFds[0], pending, device_, kDeviceSeconds);
    }
    ::close(pipeFds[0]);
}

Simulator::~Simulator() { stop(); }

void Simulator::stop()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

}  // namespace e2e
