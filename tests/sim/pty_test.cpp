/*
 * Runs the simulator behind real pseudo-terminals, first as a server on a thread of the test
 * process, then as the built program in a child process. The child prints its device path as a
 * line on stdout; the test opens that path in raw mode, writes one request and collects the reply
 * up to a length or a timeout. It then signals the child and checks its exit status. The path has
 * to be read before the device can be opened, and a serving child has to be signalled before it is
 * waited for, since the wait has no time limit.
 */
#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sim/rx3pro.h"
#include "tests/sim/wire.h"
#include "tests/build_paths.h"

// Handed to posix_spawn() so the child runs with the environment of the test process.
extern char** environ;

namespace {

using simtest::Bytes;

const std::string kSimProgram = buildpaths::buildFolder() + "/sim/morvetin-sim";

// Reads up to `count` bytes, giving up after `seconds`.
Bytes readFor(int fd, std::size_t count, double seconds) {
    Bytes got;
    // The limit holds for each wait, not for the whole read: every arriving piece starts a new
    // wait of `seconds`.
    const int ms = static_cast<int>(seconds * 1000);
    while (got.size() < count) {
        pollfd input{fd, POLLIN, 0};
        if (::poll(&input, 1, ms) <= 0) break;
        std::uint8_t buffer[64];
        // Asks for no more than is still missing, so bytes past `count` stay queued for the next
        // call. firstLine() depends on this.
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - got.size()));
        // End of file and a read error both end the loop, and the caller gets what came before,
        // perhaps nothing.
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

// Raw mode turns off echo, line buffering and the CR and LF translation, any of which would change
// or hold back binary frames. O_NOCTTY keeps the device from becoming the controlling terminal of
// the tests. The caller closes the descriptor; a negative one means the open failed.
int openRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return fd;
    termios settings{};
    tcgetattr(fd, &settings);
    cfmakeraw(&settings);
    tcsetattr(fd, TCSANOW, &settings);
    return fd;
}

// Sends the request over the device and returns the reply of (at most)
// `length` bytes.
Bytes exchangeOver(const std::string& path, const Bytes& request, std::size_t length) {
    const int fd = openRaw(path);
    if (fd < 0) return {};
    // A short write counts as a failure. Like a failed open it gives an empty reply, which the
    // callers catch when they check the size.
    const bool written = ::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size());
    Bytes reply = written ? readFor(fd, length, 3.0) : Bytes{};
    ::close(fd);
    return reply;
}

// Sends the identification command and returns the reply.
Bytes identifyOver(const std::string& path, std::size_t length = 12) {
    // The default of 12 bytes counts the leading ACK. A unit that leaves it out needs 11, or the
    // read would sit out its timeout waiting for the twelfth byte.
    return exchangeOver(path, simtest::commandFrame('0'), length);
}

TEST(PtyServer, AnswersIdentificationOverARealPty) {
    sim::PtyServer server;
    sim::Rx3Pro unit;
    std::atomic<bool> stop{false};
    // The thread holds references to `server`, `unit` and `stop`, so it must be joined before they
    // go out of scope.
    std::thread serving([&] { server.serve(unit, stop); });

    const Bytes reply = identifyOver(server.devicePath());
    // A second client after the first one closed still gets answers.
    const Bytes again = identifyOver(server.devicePath());
    // Stopping and joining come before the first ASSERT, because a failed ASSERT leaves the
    // function and destroying a thread that is still joinable ends the whole test program.
    stop = true;
    serving.join();

    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[0], 0x06);
    EXPECT_EQ(reply[8], '1');
    EXPECT_TRUE(simtest::checksumMatches(reply));
    EXPECT_EQ(again, reply);
}

// A started program. `pid` stays -1 when it could not be started; `out` is the read end of its
// stdout, which the caller closes.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

// Takes the arguments by value because it puts the program path in front and hands out pointers
// into the strings.
Child startSim(std::vector<std::string> args) {
    args.insert(args.begin(), kSimProgram);
    // The pointers are taken after the insert, which may move the strings; `args` must stay
    // unchanged until the spawn. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    // These steps run in the child, in the order added: stdout goes to the pipe, stderr is
    // dropped, and the child's copy of the read end is closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    Child child;
    // The result is an error number, not -1, and `pid` is not dependable after a failure, so it is
    // set back to -1 for the callers' check.
    if (posix_spawn(&child.pid, kSimProgram.c_str(), &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    // The parent must then close its own write end too, or a reader would never see end of file
    // after the child exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    child.out = pipeFds[0];
    return child;
}

// Reads byte by byte so that nothing after the newline is taken; a later call on the same
// descriptor gets the next line. The newline is left out. On a timeout or end of file the result
// is the part read so far.
std::string firstLine(int fd) {
    std::string line;
    for (Bytes c = readFor(fd, 1, 5.0); !c.empty() && c[0] != '\n'; c = readFor(fd, 1, 5.0))
        line.push_back(static_cast<char>(c[0]));
    return line;
}

// Blocks until the child ends. Death by a signal gives -1, so a program that does not catch
// SIGTERM or SIGINT cannot pass for one that exits with 0.
int exitStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SimProgram, PrintsTheDeviceServesItAndStopsCleanly) {
    Child sim = startSim({"rx3pro"});
    ASSERT_GT(sim.pid, 0);
    const std::string device = firstLine(sim.out);
    const Bytes reply = identifyOver(device);
    ::kill(sim.pid, SIGTERM);
    EXPECT_EQ(exitStatus(sim.pid), 0);
    ::close(sim.out);

    // rfind() with position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(device.rfind("/dev/", 0), 0u) << device;
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[8], '1');
}

TEST(SimProgram, FaultSwitchesReachTheInstrument) {
    Child sim = startSim({"rx3av", "--missing-ack", "--latency", "0.01"});
    ASSERT_GT(sim.pid, 0);
    // Eleven bytes are the usual 12 less the ACK.
    const Bytes reply = identifyOver(firstLine(sim.out), 11);
    ::kill(sim.pid, SIGINT);
    EXPECT_EQ(exitStatus(sim.pid), 0);
    ::close(sim.out);

    // Without the ACK the family digit '6' stands one byte earlier.
    ASSERT_EQ(reply.size(), 11u);
    EXPECT_EQ(reply[0], 0x02);
    EXPECT_EQ(reply[7], '6');
}

// Starts the program with `args`, sends the request to the device it
// prints, and returns the reply of (at most) `length` bytes.
Bytes exchangeWithProgram(const std::vector<std::string>& args, const Bytes& request, std::size_t length) {
    Child sim = startSim(args);
    // The empty reply makes the caller's size check fail.
    if (sim.pid <= 0) return {};
    const Bytes reply = exchangeOver(firstLine(sim.out), request, length);
    ::kill(sim.pid, SIGTERM);
    EXPECT_EQ(exitStatus(sim.pid), 0);
    ::close(sim.out);
    return reply;
}

TEST(SimProgram, ServesADaisyChainOfAsciiUnits) {
    const Bytes request = simtest::commandLine("*0122SN?:");
    // "nn" holds the place of the two checksum digits, giving 20 bytes. The request is "*0122SN?:"
    // plus "21" (its bytes sum to 521) plus CR LF, 13 bytes, so 33 are expected in all.
    const std::size_t answerLength = std::string("!2201SN=5814701:nn\r\n").size();
    const Bytes reply =
        exchangeWithProgram({"krt581", "--chain", "2", "--latency", "0.01"}, request, request.size() + answerLength);

    // The line comes back round the chain, then unit 01 answers.
    const std::vector<Bytes> lines = simtest::splitLines(reply);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], request);
    EXPECT_EQ(simtest::textAt(lines[1], 0, 16), "!2201SN=5814701:");
    EXPECT_TRUE(simtest::lineChecksumMatches(lines[1]));
}

TEST(SimProgram, ServesRawBlocks) {
    // The request is the bare letter, without STX, number or checksum.
    const Bytes reply = exchangeWithProgram({"rx3is", "--latency", "0.01"}, Bytes{'0'}, 15);
    ASSERT_EQ(reply.size(), 15u);
    EXPECT_EQ(reply[8], '8');
}

// The program warns at every Connect while an RX3 reports its RS-232 output
// on, so the simulator reports it off unless asked.
TEST(SimProgram, ReportsTheRs232OutputOffUnlessAskedForOn) {
    // `statusAt` is the index of the output digit in the reply. It differs between the framed
    // reply (38) and the raw block (30).
    struct Case {
        std::vector<std::string> args;
        Bytes request;
        std::size_t length;
        std::size_t statusAt;
        char reported;
    };
    const Bytes framedB = simtest::commandFrame('B');
    const Case cases[] = {
        {{"rx3pro"}, framedB, 48, 38, '0'},
        {{"rx3pro", "--rs232-output", "on"}, framedB, 48, 38, '1'},
        {{"rx3av", "--rs232-output", "off"}, framedB, 48, 38, '0'},
        {{"rx3is"}, Bytes{'B'}, 58, 30, '0'},
        {{"rx3is", "--rs232-output", "on"}, Bytes{'B'}, 58, 30, '1'},
    };
    for (const Case& c : cases) {
        // Labels a case by its first and last argument, such as "rx3pro on".
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args.back() : std::string()));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--latency", "0.01"});
        const Bytes reply = exchangeWithProgram(args, c.request, c.length);
        // Must stay an ASSERT: the next line indexes into the reply.
        ASSERT_EQ(reply.size(), c.length);
        EXPECT_EQ(reply[c.statusAt], c.reported);
    }
}

TEST(SimProgram, BadCommandLinesAreUsageErrors) {
    const std::vector<std::vector<std::string>> badLines = {
        {},
        {"nosuchfamily"},
        {"rx3pro", "--noise"},
        {"rx3pro", "--latency", "soon"},
        {"rx3pro", "--bogus"},
        {"almo", "--chain", "2"},
        {"krt581", "--chain", "0"},
        {"krt581", "--chain", "99"},
        {"krt581", "--chain", "1.5"},
        {"rx3pro", "--profile", "ramp:1:2"},
        {"rx3pro", "--profile", "per-reading:0:0.01"},
        {"rx3pro", "--jitter", "-1"},
        {"rx3pro", "--dial-result", "BUSY"},
        {"rx3pro", "--modem", "--dial-result", "RINGING"},
        {"rx3pro", "--fail-after", "3:loud"},
        {"rx3pro", "--resume-after", "3"},
        {"almo", "--screen", "export"},
        {"rx3pro", "--screen", "menu"},
        {"rx3pro", "--stored-log", "TOOLONGNAME:3"},
        {"rx3is", "--refuse-download", "full"},
        {"rx3pro", "--rs232-output", "1"},
        {"vlm", "--rs232-output", "on"},
        {"korbe", "--log-interval", "2"},
        {"vlm", "--leak-duration", "0"}};
    // Each line has to make the program end by itself, because no signal is sent and exitStatus()
    // would wait for a program that goes on serving.
    for (const std::vector<std::string>& line : badLines) {
        Child sim = startSim(line);
        ASSERT_GT(sim.pid, 0);
        EXPECT_EQ(exitStatus(sim.pid), 2) << (line.empty() ? "(no arguments)" : line[0]);
        ::close(sim.out);
    }
}

// The words of an example line, quotes taken off.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> split;
    std::string word;
    bool quoted = false;
    // The added space ends the last word. Spaces inside quotes are kept, and runs of spaces give
    // no empty words: `a  "b c"` becomes `a` and `b c`.
    for (char c : line + " ") {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            if (!word.empty()) split.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    return split;
}

std::string helpText() {
    Child help = startSim({"--help"});
    std::string text;
    // Reads to end of file before waiting for the exit, so a long text cannot fill the pipe and
    // block the child.
    for (Bytes chunk = readFor(help.out, 4096, 5.0); !chunk.empty(); chunk = readFor(help.out, 4096, 5.0))
        text.append(chunk.begin(), chunk.end());
    EXPECT_EQ(exitStatus(help.pid), 0);
    ::close(help.out);
    return text;
}

TEST(SimProgram, HelpGivesEveryOptionAnExampleThatRuns) {
    const std::string help = helpText();
    std::vector<std::string> examples;
    const std::string kExample = "example: ";
    // An example runs from behind the marker to the end of its line. With the marker at 0 and the
    // newline at 28, the length is 28 - 0 - 9 = 19.
    for (std::size_t at = help.find(kExample); at != std::string::npos; at = help.find(kExample, at + 1))
        examples.push_back(help.substr(at + kExample.size(), help.find('\n', at) - at - kExample.size()));
    for (const char* option : {"--profile", "--jitter", "--fail-after", "--resume-after", "--dial-result", "--noise", "--line-ends",
                               "--modem", "--chain", "--screen", "--stored-log", "--refuse-download",
                               "--rs232-output"}) {
        const auto shown = std::find_if(examples.begin(), examples.end(), [&](const std::string& example) {
            // The space or the line end after the name keeps a longer option with the same
            // beginning from counting.
            return example.find(std::string(option) + " ") != std::string::npos ||
                   example.ends_with(option);
        });
        EXPECT_NE(shown, examples.end()) << option << " has no example";
    }
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        std::vector<std::string> args = words(example);
        ASSERT_GE(args.size(), 2u);
        EXPECT_EQ(args.front(), "morvetin-sim");
        // startSim() puts the program path in front itself.
        args.erase(args.begin());
        Child sim = startSim(args);
        ASSERT_GT(sim.pid, 0);
        EXPECT_EQ(firstLine(sim.out).rfind("/dev/", 0), 0u);
        ::kill(sim.pid, SIGTERM);
        EXPECT_EQ(exitStatus(sim.pid), 0);
        ::close(sim.out);
    }
}

TEST(SimProgram, HangUpClosesTheLineAndTheLineComesBackOnANewDevice) {
    Child sim = startSim({"rx3pro", "--fail-after", "0.5:hangup", "--resume-after", "0.5", "--latency", "0.01"});
    ASSERT_GT(sim.pid, 0);
    const std::string first = firstLine(sim.out);
    // Kept open across the failure, since the hang-up is observed on this descriptor.
    const int fd = openRaw(first);
    ASSERT_GE(fd, 0);
    const Bytes request = simtest::commandFrame('0');
    ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    EXPECT_EQ(readFor(fd, 12, 3.0).size(), 12u);
    // The pulled adapter: the line hangs up, reads end.
    pollfd hangUp{fd, POLLIN, 0};
    // poll() reports POLLHUP and POLLERR even though only POLLIN was asked for.
    ASSERT_EQ(::poll(&hangUp, 1, 3000), 1);
    EXPECT_TRUE(hangUp.revents & (POLLHUP | POLLERR)) << hangUp.revents;
    std::uint8_t byte = 0;
    // A hung-up terminal may give end of file or an error; both are accepted.
    EXPECT_LE(::read(fd, &byte, 1), 0);
    ::close(fd);

    // The new path is the next line on the same pipe.
    const std::string second = firstLine(sim.out);
    EXPECT_EQ(second.rfind("/dev/", 0), 0u) << second;
    const Bytes reply = identifyOver(second);
    ::kill(sim.pid, SIGTERM);
    EXPECT_EQ(exitStatus(sim.pid), 0);
    ::close(sim.out);
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[8], '1');
}

}  // namespace
