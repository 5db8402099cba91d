#include "platform/clock.h"
#include "platform/serial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

constexpr int kCom = 3;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string text(const std::uint8_t* bytes, int count) { return std::string(bytes, bytes + count); }

// COM3 on the slave side of a real pseudo-terminal; the test plays the
// instrument on the master side.
class PtyPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        clk::useRealClock();
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        slavePath = ::ptsname(master);
        ::setenv("MORVETIN_COM3", slavePath.c_str(), 1);
        ASSERT_EQ(serial::open(kCom, {}), 0);
        ASSERT_EQ(serial::setTimeout(kCom, 0.3), 0);
    }

    void TearDown() override
    {
        serial::close(kCom);
        if (master >= 0) {
            ::close(master);
        }
        ::unsetenv("MORVETIN_COM3");
    }

    void send(std::string_view bytes) const
    {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The pseudo-terminal hands bytes over asynchronously: wait until the
    // port sees `count` of them.
    void awaitQueue(int count) const
    {
        const auto start = std::chrono::steady_clock::now();
        while (serial::inputQueueLength(kCom) < count && secondsSince(start) < 5.0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(serial::inputQueueLength(kCom), count);
    }

    // The master side reads the settings of the slave, which the port
    // holds exclusively.
    termios lineSettings() const
    {
        termios tio{};
        EXPECT_EQ(::tcgetattr(master, &tio), 0);
        return tio;
    }

    int master = -1;
    std::string slavePath;
};

TEST_F(PtyPort, TimeOutIsADeadlineForTheWholeRead)
{
    // One byte every 0.1 s, for far longer than the 0.4 s time-out: each
    // gap is shorter than it, so a time-out for each byte would read on
    // until the trickle ends.
    constexpr int kTrickle = 200;
    ASSERT_EQ(serial::setTimeout(kCom, 0.4), 0);
    send("a");
    awaitQueue(1);
    std::atomic<bool> trickleEnded = false;
    std::jthread instrument([this, &trickleEnded](std::stop_token stop) {
        for (int i = 0; i < kTrickle && !stop.stop_requested(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const char byte = 'a';
            if (::write(master, &byte, 1) != 1) {
                return;
            }
        }
        trickleEnded = true;
    });
    constexpr int kRoom = kTrickle + 2;
    std::uint8_t buffer[kRoom];
    const auto start = std::chrono::steady_clock::now();

    const int stored = serial::readTerminated(kCom, buffer, kRoom, 0);

    EXPECT_FALSE(trickleEnded) << "the read waited for the trickle to end";
    EXPECT_EQ(serial::lastError(), serial::kErrTimeout);
    EXPECT_GE(stored, 1);
    EXPECT_LT(stored, kTrickle);
    EXPECT_GE(secondsSince(start), 0.39);
}

TEST_F(PtyPort, TerminatorEndsTheReadAndIsNotStored)
{
    for (const std::uint8_t terminator : {0x00, 0x03, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(terminator));
        const char reply[] = {'A', 'B', static_cast<char>(terminator), 'C'};
        send(std::string_view(reply, sizeof reply));
        std::uint8_t buffer[10];
        std::fill(std::begin(buffer), std::end(buffer), 0xEE);

        EXPECT_EQ(serial::readTerminated(kCom, buffer, 10, terminator), 2);
        EXPECT_EQ(serial::lastError(), 0);
        EXPECT_EQ(text(buffer, 2), "AB");
        EXPECT_EQ(buffer[2], 0xEE);
        EXPECT_EQ(serial::readByte(kCom), 'C');
    }
}

TEST_F(PtyPort, ReadStopsAtTheCountAndKeepsTheRest)
{
    send("HELLO");
    std::uint8_t buffer[3];

    EXPECT_EQ(serial::readTerminated(kCom, buffer, 3, 0), 3);
    EXPECT_EQ(serial::lastError(), 0);
    EXPECT_EQ(text(buffer, 3), "HEL");
    EXPECT_EQ(serial::inputQueueLength(kCom), 2);
    EXPECT_EQ(serial::readByte(kCom), 'L');
    EXPECT_EQ(serial::readByte(kCom), 'O');
}

TEST_F(PtyPort, ShortReplyEndsByTheTimeOut)
{
    send("12345678901");  // 11 of 12 bytes
    std::uint8_t buffer[12];

    EXPECT_EQ(serial::readTerminated(kCom, buffer, 12, 0), 11);
    EXPECT_EQ(serial::lastError(), serial::kErrTimeout);
    EXPECT_EQ(text(buffer, 11), "12345678901");
}

TEST_F(PtyPort, QueueLengthAndFlushCoverBytesAlreadyTakenFromTheDevice)
{
    send("AB\0CDE"s);
    std::uint8_t buffer[8];
    ASSERT_EQ(serial::readTerminated(kCom, buffer, 8, 0), 2);
    awaitQueue(3);

    send("FG");
    awaitQueue(5);
    EXPECT_EQ(serial::flushInput(kCom), 0);

    EXPECT_EQ(serial::inputQueueLength(kCom), 0);
    EXPECT_EQ(serial::readByte(kCom), serial::kErrTimeout);
    EXPECT_EQ(serial::lastError(), serial::kErrTimeout);
}

TEST_F(PtyPort, ReadByteTimesOut)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(serial::readByte(kCom), serial::kErrTimeout);
    EXPECT_EQ(serial::lastError(), serial::kErrTimeout);
    EXPECT_GE(secondsSince(start), 0.29);

    send("\x7f\xfe");
    EXPECT_EQ(serial::readByte(kCom), 0x7f);
    EXPECT_EQ(serial::readByte(kCom), 0xfe);
    EXPECT_EQ(serial::lastError(), 0);
}

TEST_F(PtyPort, WrittenBytesReachTheInstrument)
{
    for (const char byte : "*RS"sv) {
        ASSERT_EQ(serial::writeByte(kCom, static_cast<std::uint8_t>(byte)), 0);
    }
    char received[3] = {};
    std::size_t got = 0;
    const auto start = std::chrono::steady_clock::now();
    while (got < 3 && secondsSince(start) < 5.0) {
        const ssize_t n = ::read(master, received + got, 3 - got);
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    EXPECT_EQ(std::string_view(received, got), "*RS");
}

TEST_F(PtyPort, OpenSetsTheLineAndHandshakes)
{
    serial::Settings settings;
    settings.baud = 19200;
    settings.parity = 2;
    settings.dataBits = 7;
    settings.stopBits = 2;
    ASSERT_EQ(serial::open(kCom, settings), 0);  // reopens the open port
    ASSERT_EQ(serial::setXonXoff(kCom, true), 0);
    ASSERT_EQ(serial::setCts(kCom, true), 0);

    termios tio = lineSettings();
    EXPECT_EQ(cfgetospeed(&tio), speed_t{B19200});
    EXPECT_TRUE(tio.c_cflag & CSTOPB);  // a pseudo-terminal keeps no data bits or parity
    EXPECT_TRUE(tio.c_iflag & IXON);
    EXPECT_TRUE(tio.c_iflag & IXOFF);
    EXPECT_TRUE(tio.c_cflag & CRTSCTS);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(serial::settings(kCom)->baud, 19200);

    ASSERT_EQ(serial::setXonXoff(kCom, false), 0);
    EXPECT_FALSE(lineSettings().c_iflag & IXON);

    ASSERT_EQ(serial::open(kCom, {}), 0);  // a reopen starts without handshakes
    tio = lineSettings();
    EXPECT_EQ(cfgetospeed(&tio), speed_t{B9600});
    EXPECT_FALSE(tio.c_iflag & IXON);
    EXPECT_FALSE(tio.c_cflag & CRTSCTS);
    EXPECT_EQ(serial::timeout(kCom), 0.3);  // the time-out stays with the port
    send("Z");
    EXPECT_EQ(serial::readByte(kCom), 'Z');
}

TEST_F(PtyPort, CloseTwiceIsHarmlessAndLeavesThePortClosed)
{
    EXPECT_EQ(serial::close(kCom), 0);
    EXPECT_EQ(serial::close(kCom), 0);
    EXPECT_EQ(serial::lastError(), 0);
    EXPECT_FALSE(serial::isOpen(kCom));
    EXPECT_EQ(serial::settings(kCom), nullptr);
    EXPECT_EQ(serial::readByte(kCom), serial::kErrNotOpen);
}

// The read ends at the hang-up, long before its time-out.
TEST_F(PtyPort, HangUpEndsTheReadWithAnError)
{
    constexpr double kLongTimeOut = 120.0;
    ASSERT_EQ(serial::setTimeout(kCom, kLongTimeOut), 0);
    ::close(master);
    master = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(serial::readByte(kCom), serial::kErrIo);
    EXPECT_LT(secondsSince(start), kLongTimeOut / 2);
}

// An adapter pulled shows as a hang-up, an I/O error or a device file that
// is gone or stands for another device; each asks for a new opening.
TEST_F(PtyPort, APortWhoseDeviceWentAwayNeedsOpeningAgain)
{
    EXPECT_FALSE(serial::needsReopen(kCom));
    EXPECT_EQ(serial::readByte(kCom), serial::kErrTimeout);
    EXPECT_FALSE(serial::needsReopen(kCom)) << "a silent line is no failure";

    ::close(master);
    master = -1;
    EXPECT_TRUE(serial::needsReopen(kCom)) << "hung up";

    // Plugged in again: the same name stands for a new device.
    const std::string link = ::testing::TempDir() + "serial-replug-link";
    std::filesystem::remove(link);
    PtyPort::SetUp();
    std::filesystem::create_symlink(slavePath, link);
    ::setenv("MORVETIN_COM3", link.c_str(), 1);
    ASSERT_EQ(serial::open(kCom, {}), 0);
    EXPECT_FALSE(serial::needsReopen(kCom));

    const int other = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_EQ(::grantpt(other), 0);
    ASSERT_EQ(::unlockpt(other), 0);
    std::filesystem::remove(link);
    std::filesystem::create_symlink(::ptsname(other), link);
    EXPECT_TRUE(serial::needsReopen(kCom)) << "another device behind the name";
    ASSERT_EQ(serial::open(kCom, {}), 0);
    EXPECT_FALSE(serial::needsReopen(kCom));

    std::filesystem::remove(link);
    EXPECT_TRUE(serial::needsReopen(kCom)) << "no device behind the name";
    ::close(other);
    serial::close(kCom);
    EXPECT_TRUE(serial::needsReopen(kCom)) << "closed";
}

// A lost line is a device that hung up or whose device file went away; a
// line that stays silent is not lost.
TEST_F(PtyPort, AHangUpOrAMissingDeviceFileIsADeviceGone)
{
    const std::string link = ::testing::TempDir() + "serial-gone-link-" + std::to_string(::getpid());
    std::filesystem::remove(link);
    std::filesystem::create_symlink(slavePath, link);
    ::setenv("MORVETIN_COM3", link.c_str(), 1);
    ASSERT_EQ(serial::open(kCom, {}), 0);
    ASSERT_EQ(serial::setTimeout(kCom, 0.05), 0);
    EXPECT_EQ(serial::readByte(kCom), serial::kErrTimeout);
    EXPECT_FALSE(serial::deviceGone(kCom)) << "silent";

    std::filesystem::remove(link);
    EXPECT_TRUE(serial::deviceGone(kCom)) << "device file removed";
    std::filesystem::create_symlink(slavePath, link);
    EXPECT_FALSE(serial::deviceGone(kCom));

    ::close(master);
    master = -1;
    EXPECT_TRUE(serial::deviceGone(kCom)) << "hung up";
    serial::close(kCom);
    EXPECT_FALSE(serial::deviceGone(kCom)) << "a closed port has no device to lose";
    std::filesystem::remove(link);
}

// The device is this port's alone while it is open: a second opening, of
// this program or another, is refused as in use.
TEST_F(PtyPort, ADeviceInUseIsNotOpenedAgain)
{
    constexpr int kSecond = 4;
    ::setenv("MORVETIN_COM4", slavePath.c_str(), 1);
    EXPECT_EQ(serial::open(kSecond, {}), serial::kErrInUse);
    EXPECT_FALSE(serial::isOpen(kSecond));
    EXPECT_EQ(serial::openFailureText(kSecond),
              slavePath + " (COM4) is in use by another program. Close that program, or choose another port.");

    serial::close(kCom);
    EXPECT_EQ(serial::open(kSecond, {}), 0) << "free again once closed";
    serial::close(kSecond);
    ::unsetenv("MORVETIN_COM4");
}

TEST(SerialPort, CallsOnAPortThatIsNotOpenReportNotOpen)
{
    constexpr int kClosed = 5;
    serial::close(kClosed);
    std::uint8_t buffer[4];
    const std::pair<const char*, int (*)()> calls[] = {
        {"writeByte", [] { return serial::writeByte(kClosed, 1); }},
        {"readByte", [] { return serial::readByte(kClosed); }},
        {"flushInput", [] { return serial::flushInput(kClosed); }},
        {"inputQueueLength", [] { return serial::inputQueueLength(kClosed); }},
        {"setTimeout", [] { return serial::setTimeout(kClosed, 1.0); }},
        {"setXonXoff", [] { return serial::setXonXoff(kClosed, true); }},
        {"setCts", [] { return serial::setCts(kClosed, true); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        serial::close(kClosed);  // status 0 before each call
        EXPECT_EQ(call(), serial::kErrNotOpen);
        EXPECT_EQ(serial::lastError(), serial::kErrNotOpen);
    }
    EXPECT_EQ(serial::readTerminated(kClosed, buffer, 4, 0), 0);
    EXPECT_EQ(serial::lastError(), serial::kErrNotOpen);
}

TEST(SerialPort, PortNumbersOutsideOneToEightAreInvalid)
{
    for (const int com : {0, 9, -1}) {
        SCOPED_TRACE(com);
        EXPECT_EQ(serial::open(com, {}), serial::kErrInvalidPort);
        EXPECT_EQ(serial::readByte(com), serial::kErrInvalidPort);
        EXPECT_EQ(serial::close(com), serial::kErrInvalidPort);
        EXPECT_EQ(serial::lastError(), serial::kErrInvalidPort);
        EXPECT_EQ(serial::deviceFor(com), "");
    }
}

// A desktop's devices in a folder of the test: the by-id names of two
// adapters (one more whose adapter is gone), a USB device without such a
// name, and the on-board ports with the kernel's serial type of each
// (0: no UART behind it) in a sysfs tree of its own.
class DeviceFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Of this process alone: the tests run side by side.
        root = std::filesystem::path(::testing::TempDir()) / ("serial-devices-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "by-id");
        for (const char* name : {"ttyS10", "ttyS2", "ttyS0", "ttyUSB1", "ttyUSB0", "ttyACM0", "ttySAC0", "tty1"}) {
            std::ofstream(root / name) << "";
        }
        std::ofstream(root / "ttyS1") << "";
        std::ofstream(root / "ttyS3") << "";  // no serial type at all
        for (const char* ghost : {"ttyS1", "ttyS2"}) {
            setSerialType(ghost, "0");
        }
        for (const char* uart : {"ttyS0", "ttyS10"}) {
            setSerialType(uart, "4");
        }
        std::filesystem::create_symlink("../ttyUSB0", root / "by-id" / "usb-Prolific_PL2303-if00-port0");
        std::filesystem::create_symlink("../ttyACM0", root / "by-id" / "usb-Arduino_Uno_8573-if00");
        std::filesystem::create_symlink("../ttyUSB7", root / "by-id" / "usb-FTDI_FT232R_gone-if00-port0");
        ::setenv("MORVETIN_SERIAL_BY_ID", (root / "by-id").c_str(), 1);
        ::setenv("MORVETIN_DEVICES", root.c_str(), 1);
        ::setenv("MORVETIN_SYSFS", (root / "sys").c_str(), 1);
        for (int com = serial::kFirstPort; com <= serial::kLastPort; ++com) {
            ::unsetenv(("MORVETIN_COM" + std::to_string(com)).c_str());
        }
    }

    void TearDown() override
    {
        serial::setDeviceOpener(nullptr);
        ::unsetenv("MORVETIN_SERIAL_BY_ID");
        ::unsetenv("MORVETIN_DEVICES");
        ::unsetenv("MORVETIN_SYSFS");
        ::unsetenv("MORVETIN_COM1");
        ::unsetenv("MORVETIN_COM2");
        std::filesystem::remove_all(root);
    }

    std::string path(const std::string& name) const { return (root / name).string(); }

    void setSerialType(const std::string& name, const char* type) const
    {
        const std::filesystem::path folder = root / "sys" / "class" / "tty" / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "type") << type << "\n";
    }

    std::filesystem::path root;
};

TEST_F(DeviceFolders, ComNumbersTakeAdaptersByNameThenOtherUsbDevicesThenOnBoardPorts)
{
    const std::vector<std::string> expected = {
        path("by-id/usb-Arduino_Uno_8573-if00"), path("by-id/usb-Prolific_PL2303-if00-port0"), path("ttyUSB1"),
        path("ttyS0"), path("ttyS10"),
    };
    EXPECT_EQ(serial::presentDevices(), expected) << "on-board ports with no UART behind them take no number";
    for (int com = 1; com <= 5; ++com) {
        EXPECT_EQ(serial::deviceFor(com), expected[static_cast<std::size_t>(com - 1)]) << com;
    }
    EXPECT_EQ(serial::deviceFor(6), "");

    ::setenv("MORVETIN_COM2", "/dev/ttyS9", 1);
    EXPECT_EQ(serial::deviceFor(2), "/dev/ttyS9");
    EXPECT_EQ(serial::deviceFor(3), path("ttyUSB1")) << "an override moves no other port";

    // An adapter plugged in later is found at the next look.
    std::ofstream(root / "ttyUSB2") << "";
    EXPECT_EQ(serial::deviceFor(4), path("ttyUSB2"));
}

TEST_F(DeviceFolders, AFailedOpeningNamesTheDeviceAndWhatGivesAccess)
{
    const group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    ASSERT_EQ(::chown(path("ttyUSB1").c_str(), 0, dialout->gr_gid), 0);
    serial::setDeviceOpener([](const char*, int) {
        errno = EACCES;
        return -1;
    });
    EXPECT_EQ(serial::open(3, {}), serial::kErrNoAccess);
    EXPECT_FALSE(serial::isOpen(3));
    EXPECT_EQ(serial::openFailureText(3),
              "You may not open " + path("ttyUSB1") +
                  " (COM3): permission denied. It belongs to the group dialout: add your user to that group "
                  "(sudo usermod -a -G dialout $USER), then log in again.");
    serial::setDeviceOpener(nullptr);

    EXPECT_EQ(serial::open(7, {}), serial::kErrNoDevice);
    EXPECT_EQ(serial::openFailureText(7),
              "No serial device stands for COM7. Plug in a USB-serial adapter, or name the device in MORVETIN_COM7.");

    ::setenv("MORVETIN_COM2", "/nonexistent/tty", 1);
    EXPECT_EQ(serial::open(2, {}), serial::kErrNoDevice);
    EXPECT_EQ(serial::openFailureText(2), "There is no device /nonexistent/tty (COM2). Check that the adapter is "
                                          "plugged in, or name the device in MORVETIN_COM2.");

    EXPECT_EQ(serial::open(1, serial::Settings{.baud = 12345}), serial::kErrBadSetting);
    EXPECT_EQ(serial::openFailureText(1), "") << "only a failure at the device is explained";
}

TEST_F(DeviceFolders, AFileThatIsNoSerialPortSaysWhatItIs)
{
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    struct Case {
        std::string device;
        std::string what;
    };
    const Case cases[] = {
        {"/dev/null", "not a terminal"},
        {path("ttyS0"), "not a terminal"},  // a regular file
        {path("fifo"), "not a terminal"},
        {path("by-id"), "a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ::setenv("MORVETIN_COM1", c.device.c_str(), 1);
        EXPECT_EQ(serial::open(1, {}), serial::kErrNotSerial);
        EXPECT_FALSE(serial::isOpen(1));
        EXPECT_EQ(serial::openFailureText(1), c.device + " (COM1) is no serial port: it is " + c.what +
                                                  ". Name a serial device in MORVETIN_COM1.");
    }

    serial::setDeviceOpener([](const char*, int) {
        errno = EIO;
        return -1;
    });
    EXPECT_EQ(serial::open(1, {}), serial::kErrOpenFailed);
    EXPECT_EQ(serial::openFailureText(1), path("by-id") + " (COM1) could not be opened: Input/output error.");
}

TEST_F(PtyPort, UnsupportedLineSettingsLeaveThePortClosed)
{
    serial::Settings settings;
    settings.baud = 12345;
    EXPECT_EQ(serial::open(kCom, settings), serial::kErrBadSetting);
    EXPECT_FALSE(serial::isOpen(kCom));
    settings.baud = 9600;
    settings.dataBits = 9;
    EXPECT_EQ(serial::open(kCom, settings), serial::kErrBadSetting);
    EXPECT_FALSE(serial::isOpen(kCom));
}

// A simulated instrument that answers each written '?' with a scripted
// reply, one byte every `gap` seconds from `delay` after the question.
class ScriptedPeer : public serial::Transport {
public:
    ScriptedPeer(std::string reply, double delay, double gap) : reply_(std::move(reply)), delay_(delay), gap_(gap) {}

    void receive(std::uint8_t byte) override
    {
        written.push_back(byte);
        if (byte != '?') {
            return;
        }
        for (std::size_t i = 0; i < reply_.size(); ++i) {
            due_.emplace_back(clk::now() + delay_ + gap_ * static_cast<double>(i), reply_[i]);
        }
    }

    void poll(double now, std::vector<std::uint8_t>& out) override
    {
        while (!due_.empty() && due_.front().first <= now) {
            out.push_back(due_.front().second);
            due_.pop_front();
        }
    }

    double nextDue() const override { return due_.empty() ? -1.0 : due_.front().first; }

    std::string written;

private:
    std::string reply_;
    double delay_;
    double gap_;
    std::deque<std::pair<double, std::uint8_t>> due_;
};

class TransportPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        clk::useTestClock();
        serial::attachTransport(kCom, peer);
        ASSERT_EQ(serial::open(kCom, {}), 0);
        ASSERT_EQ(serial::setTimeout(kCom, 1.0), 0);
    }

    void TearDown() override
    {
        serial::attachTransport(kCom, nullptr);
        clk::useRealClock();
    }

    void ask() { ASSERT_EQ(serial::writeByte(kCom, '?'), 0); }

    std::shared_ptr<ScriptedPeer> peer = std::make_shared<ScriptedPeer>("OK\0"s, 0.25, 0.01);
};

TEST_F(TransportPort, ReadMovesTheTestClockToTheReply)
{
    const double start = clk::now();
    ask();
    std::uint8_t buffer[10];

    EXPECT_EQ(serial::readTerminated(kCom, buffer, 10, 0), 2);

    EXPECT_EQ(serial::lastError(), 0);
    EXPECT_EQ(text(buffer, 2), "OK");
    EXPECT_EQ(peer->written, "?");
    EXPECT_NEAR(clk::now() - start, 0.27, 1e-9);  // the terminator's time, not the deadline
}

TEST_F(TransportPort, SlowReplyEndsAtTheDeadline)
{
    peer = std::make_shared<ScriptedPeer>("ABCDE", 0.3, 0.3);
    serial::attachTransport(kCom, peer);
    ASSERT_TRUE(serial::isOpen(kCom));  // attaching keeps an open port open
    const double start = clk::now();
    ask();
    std::uint8_t buffer[10];

    EXPECT_EQ(serial::readTerminated(kCom, buffer, 10, 0), 3);  // due at 0.3, 0.6, 0.9

    EXPECT_EQ(serial::lastError(), serial::kErrTimeout);
    EXPECT_EQ(text(buffer, 3), "ABC");
    EXPECT_NEAR(clk::now() - start, 1.0, 1e-9);
}

TEST_F(TransportPort, QueueFlushAndTimeOutOnTheTestClock)
{
    const double start = clk::now();
    EXPECT_EQ(serial::readByte(kCom), serial::kErrTimeout);
    EXPECT_NEAR(clk::now() - start, 1.0, 1e-9);

    ask();
    EXPECT_EQ(serial::inputQueueLength(kCom), 0);  // nothing due yet
    clk::advance(0.255);
    EXPECT_EQ(serial::inputQueueLength(kCom), 1);
    EXPECT_EQ(serial::flushInput(kCom), 0);
    EXPECT_EQ(serial::inputQueueLength(kCom), 0);
    EXPECT_EQ(serial::readByte(kCom), 'K');  // due after the flush
}

TEST_F(TransportPort, RemovingTheTransportClosesThePort)
{
    serial::attachTransport(kCom, nullptr);
    EXPECT_FALSE(serial::isOpen(kCom));
    EXPECT_EQ(serial::writeByte(kCom, '?'), serial::kErrNotOpen);
}

}  // namespace
