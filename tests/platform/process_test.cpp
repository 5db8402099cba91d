#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

TEST(Process, LaunchedProgramRunsUntilTerminated)
{
    const process::Launch sleeper = process::launch("/bin/sleep", {"30"});
    ASSERT_TRUE(sleeper.ok()) << sleeper.error;
    EXPECT_TRUE(process::isRunning(sleeper.handle));

    EXPECT_TRUE(process::terminate(sleeper.handle));
    EXPECT_FALSE(process::isRunning(sleeper.handle));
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
    EXPECT_TRUE(process::terminate(quick.handle));
}

TEST(Process, ArgumentsReachTheProgramWithoutAShell)
{
    const auto marker = std::filesystem::temp_directory_path() / ("process-test-" + std::to_string(getpid()));
    std::filesystem::remove(marker);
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
    std::filesystem::permissions(plain, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    struct Case {
        std::string path;
        std::string reason;
    };
    for (const Case& c : {Case{"/no/such/program", "not found"}, Case{plain.string(), "not executable"},
                          Case{"/tmp", "not a program file"}, Case{"", "no program"}}) {
        const process::Launch launch = process::launch(c.path);
        EXPECT_FALSE(launch.ok()) << c.path;
        EXPECT_NE(launch.error.find(c.reason), std::string::npos) << launch.error;
    }
    std::filesystem::remove(plain);
}

}  // namespace
