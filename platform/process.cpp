/*
 * Starts child programs with posix_spawn and tracks them in one table, keyed by handle, that the
 * public functions share. The end of a child is noticed by polling: reap collects the exit status
 * once and keeps it in the table, so isRunning, terminate and the timer of watchEarlyEnd can ask
 * in any order. An entry outlives its program and goes only through terminate or resetProcesses.
 * Nothing here locks the table.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

extern char** environ;

namespace process {

namespace {

struct Child {
    pid_t pid = 0;
    bool finished = false;
    int status = 0;  // once finished: the exit status, or 128 + the signal
};

std::map<int, Child>& children()
{
    static std::map<int, Child> table;
    return table;
}

// True once the child has ended (and has been reaped).
bool reap(Child& child)
{
    int status = 0;
    // After a successful waitpid the system may give the pid to another process, so a finished
    // child is never waited for again.
    if (!child.finished && waitpid(child.pid, &status, WNOHANG) == child.pid) {
        child.finished = true;
        // Exit code 3 stays 3; a child killed by SIGKILL (9) gives 137.
        child.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return child.finished;
}

// Programs that ended on their own leave no zombie behind for long.
void reapFinished()
{
    for (auto& [handle, child] : children())
        reap(child);
}

bool isProgramFile(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string searchPath()
{
    if (const char* path = std::getenv("PATH"); path != nullptr)
        return path;
    // The size confstr reports includes the terminating null, so returning through c_str() drops
    // it from the string.
    std::string fallback(confstr(_CS_PATH, nullptr, 0), '\0');
    confstr(_CS_PATH, fallback.data(), fallback.size());
    return fallback.c_str();
}

// The first program file of that name in a folder of PATH, or "". Empty
// entries would mean the current folder, which is never searched.
std::string findOnPath(const std::string& name)
{
    const std::string folders = searchPath();
    for (std::size_t from = 0; from <= folders.size();) {
        // With "/bin:/usr/bin" (13 characters) the first end is 4 and the next search starts at 5;
        // no colon follows, so end becomes 13, from becomes 14 and the loop stops.
        const std::size_t end = std::min(folders.find(':', from), folders.size());
        const std::string folder = folders.substr(from, end - from);
        if (!folder.empty() && isProgramFile(folder + "/" + name))
            return folder + "/" + name;
        from = end + 1;
    }
    return {};
}

std::string checkProgram(const std::string& path)
{
    struct stat info{};
    if (path.empty())
        return "no program path given";
    if (stat(path.c_str(), &info) != 0)
        return "program not found: " + path;
    if (!S_ISREG(info.st_mode))
        return "not a program file: " + path;
    if (access(path.c_str(), X_OK) != 0)
        return "program is not executable: " + path;
    return {};
}

// The child starts with no blocked signals and default handlers for the
// signals this program may have taken over.
void prepareSignals(posix_spawnattr_t& attributes)
{
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

int nextHandle()
{
    // Counting starts at 1, which leaves 0 to mean failure, and resetProcesses does not rewind it.
    static int next = 0;
    return ++next;
}

bool waitForEnd(Child& child, std::chrono::milliseconds patience)
{
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!reap(child)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

Launch launch(const std::string& path, const std::vector<std::string>& args)
{
    reapFinished();
    const bool bareName = !path.empty() && path.find('/') == std::string::npos;
    const std::string program = bareName ? findOnPath(path) : path;
    if (bareName && program.empty())
        return {0, "program not found on PATH: " + path};
    if (std::string problem = checkProgram(program); !problem.empty())
        return {0, problem};
    // The program sees the path as the caller wrote it as its argv[0], not the file found on PATH.
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must be complete before this loop and
    // outlive the spawn.
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    prepareSignals(attributes);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return {0, "cannot start " + path + ": " + std::strerror(error)};
    const int handle = nextHandle();
    children()[handle] = Child{pid, false};
    return {handle, {}};
}

bool terminate(int handle)
{
    const auto found = children().find(handle);
    if (found == children().end())
        return false;
    Child& child = found->second;
    // A child not yet reaped still holds its pid, so the signals below cannot reach an unrelated
    // process.
    if (!reap(child)) {
        kill(child.pid, SIGTERM);
        // Blocks the caller for up to about two seconds, polling every 10 ms.
        if (!waitForEnd(child, std::chrono::seconds(2))) {
            kill(child.pid, SIGKILL);
            // SIGKILL cannot be caught, so this wait has no time limit; it also removes the
            // zombie.
            waitpid(child.pid, nullptr, 0);
        }
    }
    children().erase(found);
    return true;
}

bool isRunning(int handle)
{
    const auto found = children().find(handle);
    return found != children().end() && !reap(found->second);
}

void watchEarlyEnd(int handle, double seconds, std::function<void(int status)> failed)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    constexpr int kLookEveryMs = 50;
    auto* timer = new QTimer(application);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle, until, failed = std::move(failed)] {
        const auto found = children().find(handle);
        // A handle forgotten in the meantime counts as ended: the timer stops, but with no status
        // to read nothing is reported.
        const bool ended = found == children().end() || reap(found->second);
        // The end is tested before the deadline, so a failure just before the deadline is still
        // reported by the first tick after it.
        if (!ended && std::chrono::steady_clock::now() < until)
            return;
        timer->deleteLater();
        // Stopped before failed runs, so an event loop opened inside the callback cannot tick this
        // timer again.
        timer->stop();
        if (ended && found != children().end() && found->second.status != 0)
            failed(found->second.status);
    });
    timer->start(kLookEveryMs);
}

void resetProcesses()
{
    // terminate erases from the table, which would invalidate the iterator of a loop running over
    // it, so the handles are copied first.
    std::vector<int> handles;
    for (const auto& [handle, child] : children()) {
        handles.push_back(handle);
    }
    for (int handle : handles) {
        terminate(handle);
    }
    children().clear();
}

}  // namespace process
