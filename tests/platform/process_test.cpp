/*
 * Starts real programs and follows them through their handles: running, ended by themselves,
 * terminated, or refused before they start. Launching returns at once, so the tests poll for the
 * end, and files that the programs create show what really ran. The last test learns of ends
 * through callbacks, which need the event loop to be turned. PATH and the current folder are
 * process-wide, so the test that changes them puts them back.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "platform/events.h"

namespace {

TEST(Process, LaunchedProgramRunsUntilTerminated)
{
    // Thirty seconds is far longer than the test takes, so the program cannot end by itself before
    // it is terminated.
    const process::Launch sleeper = process::launch("/bin/sleep", {"30"});
    ASSERT_TRUE(sleeper.ok()) << sleeper.error;
    EXPECT_TRUE(process::isRunning(sleeper.handle));

    EXPECT_TRUE(process::terminate(sleeper.handle));
    EXPECT_FALSE(process::isRunning(sleeper.handle));
    // The handle was used up by the first terminate, so a second one reports false.
    EXPECT_FALSE(process::terminate(sleeper.handle));
}

TEST(Process, ProgramThatEndsByItselfIsNoLongerRunning)
{
    const process::Launch quick = process::launch("/bin/true");
    ASSERT_TRUE(quick.ok()) << quick.error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (process::isRunning(quick.handle) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(process::isRunning(quick.handle));
    // A program that ended by itself still counts as terminated successfully the first time,
    // unlike one already ended by terminate above.
    EXPECT_TRUE(process::terminate(quick.handle));
}

TEST(Process, ArgumentsReachTheProgramWithoutAShell)
{
    const auto marker = std::filesystem::temp_directory_path() / ("process-test-" + std::to_string(getpid()));
    std::filesystem::remove(marker);
    // The whole text, with its semicolon and blank, is one file name. A shell would split it,
    // touch the plain marker and run echo, so a file named with "; echo" proves that none was
    // between.
    const process::Launch touch = process::launch("/usr/bin/touch", {marker.string() + "; echo"});
    ASSERT_TRUE(touch.ok()) << touch.error;
    while (process::isRunning(touch.handle))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(std::filesystem::exists(marker.string() + "; echo"));
    std::filesystem::remove(marker.string() + "; echo");
}

TEST(Process, MissingOrUnrunnableProgramsAreRefusedWithAReason)
{
    const auto plain = std::filesystem::temp_directory_path() / ("not-a-program-" + std::to_string(getpid()));
    std::ofstream(plain) << "text";
    // Readable and writable but without the execute bit, so the file exists and is refused for
    // that reason alone.
    std::filesystem::permissions(plain, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    struct Case {
        std::string path;
        std::string reason;
    };
    for (const Case& c : {Case{"/no/such/program", "not found"}, Case{plain.string(), "not executable"},
                          Case{"/tmp", "not a program file"}, Case{"", "no program"},
                          Case{"no-such-program-anywhere", "program not found on PATH: no-such-program-anywhere"}}) {
        const process::Launch launch = process::launch(c.path);
        EXPECT_FALSE(launch.ok()) << c.path;
        // Looks for the reason inside the message, so wording around it, such as the path, may
        // vary.
        EXPECT_NE(launch.error.find(c.reason), std::string::npos) << launch.error;
    }
    std::filesystem::remove(plain);
}

// A name without a slash is found in a folder of PATH, never in the current
// folder that an empty PATH entry would stand for.
TEST(Process, ProgramNamesAreLookedUpOnPath)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("process-path-" + std::to_string(getpid()));
    const fs::path onPath = folder / "listed";
    const fs::path current = folder / "current";
    fs::create_directories(onPath);
    fs::create_directories(current);
    // The script creates the file named by its first argument, so the marker shows that the
    // program ran and that its argument arrived.
    const auto script = [](const fs::path& file) {
        std::ofstream(file) << "#!/bin/sh\ntouch \"$1\"\n";
        fs::permissions(file, fs::perms::owner_all);
    };
    script(onPath / "path-probe");
    script(current / "current-probe");
    // Taken as a copy, since the pointer from getenv may not survive the setenv that follows.
    const std::string pathBefore = std::getenv("PATH");
    const fs::path folderBefore = fs::current_path();
    ::setenv("PATH", (":/no/such/folder:" + onPath.string() + ":" + pathBefore).c_str(), 1);
    fs::current_path(current);

    const fs::path marker = folder / "ran";
    const process::Launch found = process::launch("path-probe", {marker.string()});
    // This script exists, is executable and lies in the current folder, so a refusal can only come
    // from the lookup ignoring that folder.
    const process::Launch notOnPath = process::launch("current-probe", {marker.string()});

    // Put back before the first ASSERT, which leaves the test when it fails and would otherwise
    // pass the changed folder and PATH on to later tests.
    fs::current_path(folderBefore);
    ::setenv("PATH", pathBefore.c_str(), 1);
    ASSERT_TRUE(found.ok()) << found.error;
    while (process::isRunning(found.handle))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_EQ(notOnPath.error, "program not found on PATH: current-probe");
    fs::remove_all(folder);
}

// An early end with an error is learnt from the event loop, whatever ended
// the program; a good end is not reported, and a program still running when
// the watch is over is left running.
TEST(Process, EarlyEndWithAnErrorIsReportedFromTheEventLoop)
{
    // Static storage, because a Qt application object keeps referring to argc and argv after this
    // test returns.
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    events::init(argc, argv, true);
    struct Case {
        const char* script;
        std::optional<int> reported;
    };
    // Long enough for a shell to start and end on a busy machine.
    constexpr double kWatchSeconds = 10.0;
    // An end by a signal is reported in the shell's manner as 128 plus its number: the shell kills
    // itself with signal 9, giving 137.
    const Case cases[] = {{"exit 3", 3}, {"exit 0", std::nullopt}, {"kill -9 $$", 128 + 9}, {"sleep 30", std::nullopt}};
    std::map<std::string, std::optional<int>> reported;
    std::map<std::string, int> handles;
    for (const Case& c : cases) {
        const process::Launch launch = process::launch("/bin/sh", {"-c", c.script});
        ASSERT_TRUE(launch.ok()) << launch.error;
        handles[c.script] = launch.handle;
        // Entered before the watch starts, so a program that is never reported compares as an
        // empty optional.
        reported[c.script] = std::nullopt;
        // The callback writes into the map by reference, so the map has to outlive the watches;
        // the script text is copied into the callback as its key.
        process::watchEarlyEnd(launch.handle, kWatchSeconds, [&reported, script = std::string(c.script)](int status) {
            reported[script] = status;
        });
    }
    // Waits half a second beyond the watch even if the errors come in early, because the absence
    // of a report for "exit 0" and "sleep 30" is only shown once the watch is over.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWatchSeconds + 0.5);
    while (std::chrono::steady_clock::now() < until) {
        events::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const Case& c : cases) {
        EXPECT_EQ(reported[c.script], c.reported) << c.script;
    }
    // At about 10.5 of its 30 seconds the sleeper must still be alive: the end of the watch does
    // not end the program. It is terminated here so that it does not outlast the test.
    EXPECT_TRUE(process::isRunning(handles["sleep 30"]));
    process::terminate(handles["sleep 30"]);
}

}  // namespace
