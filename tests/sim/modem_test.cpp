/*
 * Feeds bytes to a simulated Hayes modem with an RX3PRO behind it and checks what it sends back.
 * In command mode the modem answers lines that begin with AT; once a dialled call is answered, the
 * same bytes go through to the instrument until the escape and hang-up. Most tests call the modem
 * directly and move the test clock past its dial time. The last one starts the built simulator and
 * talks to it through a terminal device in real time.
 */
#include "sim/modem.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "sim/rx3pro.h"
#include "tests/sim/wire.h"
#include "tests/build_paths.h"

namespace {

using simtest::Bytes;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

class HayesModem : public ::testing::Test {
protected:
    // Must stay declared before `modem`, whose initializer uses it: members are built in the order
    // of their declaration.
    std::shared_ptr<sim::Rx3Pro> instrument = std::make_shared<sim::Rx3Pro>();
    sim::HayesModem modem{instrument};

    void SetUp() override { clk::useTestClock(); }
    void TearDown() override { clk::useRealClock(); }

    // What the modem has sent `seconds` after the bytes were written.
    Bytes exchange(const Bytes& written, double seconds = 0.5)
    {
        // The bytes all arrive at one moment; only then does time move, and a single poll collects
        // the output. Writing nothing, as in exchange({}, modem.dialTime), just lets time pass.
        for (std::uint8_t byte : written) modem.receive(byte);
        clk::advance(seconds);
        Bytes out;
        modem.poll(clk::now(), out);
        return out;
    }
    Bytes command(const std::string& line) { return exchange(bytesOf(line + "\r")); }
};

TEST(ModemResult, CodesInWordsAndNumbers) {
    struct Case {
        sim::ModemResult result;
        int speed;
        std::string words;
        std::string number;
    };
    using sim::ModemResult;
    // Words stand between CR LF pairs, numbers end in a single CR. A connect speed changes the
    // number too: 1 without a speed, 5 for 1200 and 12 for 9600.
    const Case cases[] = {
        {ModemResult::Ok, 0, "\r\nOK\r\n", "0\r"},
        {ModemResult::Connect, 0, "\r\nCONNECT\r\n", "1\r"},
        {ModemResult::Connect, 9600, "\r\nCONNECT 9600\r\n", "12\r"},
        {ModemResult::Connect, 1200, "\r\nCONNECT 1200\r\n", "5\r"},
        {ModemResult::NoCarrier, 0, "\r\nNO CARRIER\r\n", "3\r"},
        {ModemResult::Error, 0, "\r\nERROR\r\n", "4\r"},
        {ModemResult::NoDialtone, 0, "\r\nNO DIALTONE\r\n", "6\r"},
        {ModemResult::Busy, 0, "\r\nBUSY\r\n", "7\r"},
        {ModemResult::NoAnswer, 0, "\r\nNO ANSWER\r\n", "8\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(sim::resultCode(c.result, true, c.speed), bytesOf(c.words));
        EXPECT_EQ(sim::resultCode(c.result, false, c.speed), bytesOf(c.number));
    }
}

// The steps build on each other, since every setting stays in force for the lines that follow. The
// modem starts out without echo.
TEST_F(HayesModem, CommandsAreAnsweredInTheFormAndEchoAsked) {
    EXPECT_EQ(command("ATQ0"), bytesOf("\r\nOK\r\n"));
    // Small letters and a blank after "at" are accepted, and the new form already holds for this
    // line's own answer.
    EXPECT_EQ(command("at v0"), bytesOf("0\r"));
    // 4 is the number for ERROR: this line is refused.
    EXPECT_EQ(command("ATX4Y1"), bytesOf("4\r"));
    // Echo is switched on by this line, so its own text is not echoed yet; that of the next one
    // is.
    EXPECT_EQ(command("ATE1V1"), bytesOf("\r\nOK\r\n"));
    EXPECT_EQ(command("ATI2"), bytesOf("ATI2\r\r\nOK\r\n"));
    // Q1 silences the result, and only the echo is left.
    EXPECT_EQ(command("ATQ1"), bytesOf("ATQ1\r"));
    // The lines are kept as typed after the AT, blank and case included, and the refused one is
    // among them.
    EXPECT_EQ(modem.commandLines(), (std::vector<std::string>{"Q0", " v0", "X4Y1", "E1V1", "I2", "Q1"}));
}

TEST_F(HayesModem, AnsweredCallPassesBytesThroughUntilEscapeAndHangUp) {
    const Bytes identify = simtest::commandFrame('0');
    EXPECT_TRUE(exchange(identify).empty());  // not connected: the instrument hears nothing

    // command() waits half a second, which is less than the dial time. The next exchange adds the
    // whole dial time and brings the result.
    EXPECT_TRUE(command("ATDT0123").empty());  // still ringing
    EXPECT_EQ(exchange({}, modem.dialTime), bytesOf("\r\nCONNECT\r\n"));
    // The T of the dial command stays in front of the number.
    EXPECT_EQ(modem.dialled(), "T0123");
    EXPECT_TRUE(modem.inDataMode());
    const Bytes reply = exchange(identify);
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[8], '1');

    // Escape and hang-up are written in one go without a pause, and a single OK answers them.
    EXPECT_EQ(exchange(bytesOf("+++ATH\r")), bytesOf("\r\nOK\r\n"));
    EXPECT_FALSE(modem.callUp());
    EXPECT_TRUE(exchange(identify).empty());
}

TEST_F(HayesModem, UnansweredCallsGiveTheirResultAndStayInCommandMode) {
    modem.outcome = sim::CallOutcome::Busy;
    command("ATD5");
    EXPECT_EQ(exchange({}, modem.dialTime), bytesOf("\r\nBUSY\r\n"));
    EXPECT_FALSE(modem.callUp());
    // An answer to AT shows that the modem still takes commands; in data mode the bytes would have
    // gone to the instrument.
    EXPECT_EQ(command("AT"), bytesOf("\r\nOK\r\n"));
}

TEST(DialResult, NamedAsAPersonNamesThem) {
    using sim::CallOutcome;
    // Case does not matter, a speed may follow CONNECT alone, and 0 stands for no speed given.
    const struct {
        const char* text;
        CallOutcome outcome;
        int speed;
    } good[] = {
        {"CONNECT", CallOutcome::Answer, 0},         {"CONNECT 9600", CallOutcome::Answer, 9600},
        {"connect 2400", CallOutcome::Answer, 2400}, {"BUSY", CallOutcome::Busy, 0},
        {"NO CARRIER", CallOutcome::NoCarrier, 0},   {"NO DIALTONE", CallOutcome::NoDialtone, 0},
        {"NO ANSWER", CallOutcome::NoAnswer, 0},     {"none", CallOutcome::Silence, 0},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        const std::optional<sim::DialResult> result = sim::parseDialResult(c.text);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, c.outcome);
        EXPECT_EQ(result->speed, c.speed);
    }
    // Near misses: a longer word, a speed that is no number, a speed after BUSY, half a result,
    // and result words that are no outcome of dialling.
    for (const char* bad : {"", "CONNECTED", "CONNECT fast", "BUSY 9600", "NO", "OK", "ERROR"})
        EXPECT_FALSE(sim::parseDialResult(bad)) << bad;
}

TEST_F(HayesModem, EachDialResultComesAsChosen) {
    const struct {
        sim::CallOutcome outcome;
        int speed;
        const char* words;
    } cases[] = {
        {sim::CallOutcome::Answer, 9600, "\r\nCONNECT 9600\r\n"},
        {sim::CallOutcome::Busy, 0, "\r\nBUSY\r\n"},
        {sim::CallOutcome::NoCarrier, 0, "\r\nNO CARRIER\r\n"},
        {sim::CallOutcome::NoDialtone, 0, "\r\nNO DIALTONE\r\n"},
        {sim::CallOutcome::NoAnswer, 0, "\r\nNO ANSWER\r\n"},
        {sim::CallOutcome::Silence, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        // A fresh modem for each case, so that no call or setting is carried over; the instrument
        // is shared.
        sim::HayesModem dialled(instrument);
        dialled.outcome = c.outcome;
        dialled.connectSpeed = c.speed;
        for (std::uint8_t byte : bytesOf("ATDT5\r")) dialled.receive(byte);
        // The 30 seconds beyond the dial time make sure that Silence means no result at all, not a
        // late one.
        clk::advance(dialled.dialTime + 30);
        Bytes out;
        dialled.poll(clk::now(), out);
        EXPECT_EQ(out, bytesOf(c.words));
        EXPECT_EQ(dialled.callUp(), c.outcome == sim::CallOutcome::Answer);
    }
}

// ---- the program ----

const std::string kSimProgram = buildpaths::buildFolder() + "/sim/morvetin-sim";

// Reads up to `count` bytes, one at a time, so that whatever follows stays for the next call.
// `waitMs` limits the wait for each byte, not for the whole; on a timeout or a failed read it
// returns what it has.
Bytes readFor(int fd, std::size_t count, int waitMs) {
    Bytes got;
    std::uint8_t byte = 0;
    pollfd input{fd, POLLIN, 0};
    while (got.size() < count && ::poll(&input, 1, waitMs) > 0 && ::read(fd, &byte, 1) == 1) got.push_back(byte);
    return got;
}

TEST(SimProgram, ModemOptionPutsAModemInFrontOfTheInstrument) {
    // The shell prints its process number, then becomes the program.
    FILE* out = ::popen(("echo $$; exec " + kSimProgram + " rx3pro --modem --latency 0.01").c_str(), "r");
    ASSERT_NE(out, nullptr);
    char pid[32] = {};
    char device[256] = {};
    // The first line is the process number and the second the device. Waiting for both means that
    // the device has been named before it is opened.
    const bool started = std::fgets(pid, sizeof pid, out) && std::fgets(device, sizeof device, out);
    std::string path(device);
    path = path.substr(0, path.find('\n'));

    Bytes connect;
    Bytes reply;
    const int fd = started ? ::open(path.c_str(), O_RDWR | O_NOCTTY) : -1;
    if (fd >= 0) {
        // Raw mode keeps the terminal from echoing, changing CR to LF or holding bytes back until
        // a line ends, each of which would spoil the exchange.
        termios settings{};
        ::tcgetattr(fd, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(fd, TCSANOW, &settings);
        const std::string dial = "ATDT1\r";
        const Bytes identify = simtest::commandFrame('0');
        // "\r\nCONNECT\r\n" is 2 + 7 + 2 = 11 bytes. Reading it in full before the frame is
        // written keeps the frame from reaching a modem that is still dialling.
        if (::write(fd, dial.data(), dial.size()) == static_cast<ssize_t>(dial.size())) connect = readFor(fd, 11, 5000);
        if (::write(fd, identify.data(), identify.size()) == static_cast<ssize_t>(identify.size()))
            reply = readFor(fd, 12, 3000);
        ::close(fd);
    }
    // Must come before pclose, which waits for the program to end.
    if (started) ::kill(std::stoi(pid), SIGTERM);
    ::pclose(out);

    // The checks wait until the program is stopped, because a failing ASSERT leaves the test at
    // once. If a step above failed, these are empty and fail here.
    EXPECT_EQ(connect, bytesOf("\r\nCONNECT\r\n"));
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[8], '1');
}

}  // namespace
