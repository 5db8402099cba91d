// The link end to end over a real pseudo-terminal: the morvetin-sim program
// serves an instrument, the port is opened through the link's own opening
// routine on the device the program names, and one exchange per protocol
// (framed, raw RX3 IS bytes, ASCII lines) runs on the real clock.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "morvetin/app/program_reset.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/link/port_opening.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "tests/build_paths.h"

extern char** environ;

namespace {

const std::string kSimProgram = buildpaths::buildFolder() + "/sim/morvetin-sim";
// The longest the program may take to name its device.
constexpr int kStartWaitMs = 5000;

void noEvents() {}

// The program's first output line, waiting at most `waitMs` for each part.
std::string firstLine(int fd, int waitMs)
{
    std::string line;
    for (;;) {
        pollfd input{fd, POLLIN, 0};
        char c = 0;
        if (::poll(&input, 1, waitMs) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n') {
            return line;
        }
        line.push_back(c);
    }
}

class SimOverPty : public ::testing::Test {
protected:
    pid_t simPid = -1;
    std::string comVariable;

    void SetUp() override
    {
        clk::useRealClock();
        resetAllProgramState();
        setEventPump(noEvents);
        serial::attachTransport(comsport, nullptr);
        comVariable = "MORVETIN_COM" + std::to_string(comsport);
    }

    void TearDown() override
    {
        stopServing();
        setEventPump(nullptr);
        clk::useTestClock();
    }

    void stopServing()
    {
        serial::close(comsport);
        if (simPid > 0) {
            ::kill(simPid, SIGTERM);
            int status = 0;
            ::waitpid(simPid, &status, 0);
            simPid = -1;
        }
        ::unsetenv(comVariable.c_str());
    }

    // Starts the program serving `family`, points the link's port at the
    // device it prints and opens it as going online does; true when open.
    bool serve(const std::string& family)
    {
        std::vector<std::string> args = {kSimProgram, family, "--latency", "0.01"};
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&simPid, kSimProgram.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            simPid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        const std::string device = simPid > 0 ? firstLine(out[0], kStartWaitMs) : "";
        ::close(out[0]);
        if (device.empty()) {
            return false;
        }
        ::setenv(comVariable.c_str(), device.c_str(), 1);
        Check_Coms_Port();
        return port_open == 1;
    }
};

// Identification, then one letter of the identified family decoded.
TEST_F(SimOverPty, OneExchangePerProtocol)
{
    struct Case {
        const char* family;
        int talkingTo;
        char letter;
        void (*check)();
    };
    const Case cases[] = {
        {"rx3pro", 1, 'B', [] { EXPECT_STREQ(g_instrumentserialno, "RX3-004711"); }},
        {"rx3is", 8, 'B', [] { EXPECT_STREQ(g_instrumentserialno, "RX3IS-00815"); }},
        {"almo", 7, 'W', [] { EXPECT_DOUBLE_EQ(g_temperature, 21.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        resetLinkState();
        resetShellState();
        resetConfigImage();
        ASSERT_TRUE(serve(c.family));
        ASSERT_EQ(sendAndGet('0'), 0);
        EXPECT_EQ(g_talkingto, c.talkingTo);
        g_morvefor = g_talkingto;
        ASSERT_EQ(sendAndGet(c.letter), 0);
        c.check();
        stopServing();
    }
}

}  // namespace
