#include "platform/serial.h"

#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace serial {
namespace {

struct Port {
    bool open = false;
    int fd = -1;  // -1 while the port runs on a transport
    Settings settings;
    double timeout = kDefaultTimeout;
    // Bytes taken from the device or transport and not read yet.
    std::deque<std::uint8_t> pending;
    std::shared_ptr<Transport> transport;
};

std::array<Port, kLastPort + 1> ports;  // index 0 unused
int status = 0;

bool validPort(int com) { return com >= kFirstPort && com <= kLastPort; }

int report(int code)
{
    status = code;
    return code;
}

// The open port numbered `com`, or null with the status set.
Port* openPort(int com)
{
    if (!validPort(com)) {
        report(kErrInvalidPort);
        return nullptr;
    }
    if (!ports[com].open) {
        report(kErrNotOpen);
        return nullptr;
    }
    return &ports[com];
}

struct BaudRate {
    long baud;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {110, B110},       {300, B300},       {600, B600},     {1200, B1200},
    {2400, B2400},     {4800, B4800},     {9600, B9600},   {19200, B19200},
    {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
};

// The settings in termios terms.
struct Line {
    speed_t speed;
    tcflag_t controlFlags;
};

std::optional<Line> lineFor(const Settings& s)
{
    constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    const auto rate = std::find_if(std::begin(kBaudRates), std::end(kBaudRates),
                                   [&](const BaudRate& r) { return r.baud == s.baud; });
    if (rate == std::end(kBaudRates) || s.dataBits < 5 || s.dataBits > 8 || s.stopBits < 1 ||
        s.stopBits > 2 || s.parity < 0 || s.parity > 2) {
        return std::nullopt;
    }
    tcflag_t flags = CLOCAL | CREAD | kSizes[s.dataBits - 5];
    if (s.stopBits == 2) {
        flags |= CSTOPB;
    }
    if (s.parity != 0) {
        flags |= PARENB;
    }
    if (s.parity == 1) {
        flags |= PARODD;
    }
    return Line{rate->speed, flags};
}

// Raw mode: no echo, no line editing, no translation; reads return at once
// and the waiting is done by poll().
bool configure(int fd, const Line& line)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag = line.controlFlags;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, line.speed);
    cfsetospeed(&tio, line.speed);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        return false;
    }
    tcflush(fd, TCIOFLUSH);
    return true;
}

int openDevice(int com, const Line& line)
{
    const std::string path = deviceFor(com);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return kErrOpenFailed;
    }
    if (!configure(fd, line)) {
        ::close(fd);
        return kErrOpenFailed;
    }
    ports[com].fd = fd;
    return 0;
}

void closeDevice(Port& port)
{
    if (port.fd >= 0) {
        ::close(port.fd);
        port.fd = -1;
    }
}

void shut(Port& port)
{
    closeDevice(port);
    port.open = false;
    port.pending.clear();
}

// Sets or clears `mask` in one flag field of the device's line settings.
int changeFlags(Port& port, tcflag_t termios::*field, tcflag_t mask, bool on)
{
    if (port.fd < 0) {
        return 0;
    }
    termios tio{};
    if (tcgetattr(port.fd, &tio) != 0) {
        return kErrIo;
    }
    tio.*field = on ? (tio.*field | mask) : (tio.*field & ~mask);
    return tcsetattr(port.fd, TCSANOW, &tio) == 0 ? 0 : kErrIo;
}

// Moves what has arrived into `pending`; false when the device failed.
bool takeArrived(Port& port)
{
    if (port.transport) {
        std::vector<std::uint8_t> due;
        port.transport->poll(clk::now(), due);
        port.pending.insert(port.pending.end(), due.begin(), due.end());
        return true;
    }
    std::uint8_t chunk[512];
    for (;;) {
        const ssize_t got = ::read(port.fd, chunk, sizeof chunk);
        if (got > 0) {
            port.pending.insert(port.pending.end(), chunk, chunk + got);
            continue;
        }
        if (got == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// poll() takes whole milliseconds, and a negative count would wait forever.
int millisecondsUntil(double deadline)
{
    return std::max(0, static_cast<int>(std::ceil((deadline - clk::now()) * 1000.0)));
}

void advanceTo(double target)
{
    const double wait = target - clk::now();
    if (wait <= 0) {
        return;
    }
    if (clk::isTestClock()) {
        clk::advance(wait);
    } else {
        clk::sleep(wait);
    }
}

// Waits on a transport until its next byte is due or the deadline comes.
void waitForTransport(const Port& port, double deadline)
{
    const double next = port.transport->nextDue();
    const double target = (next > clk::now() && next < deadline) ? next : deadline;
    advanceTo(target);
}

// Waits on a device until input arrives or the deadline comes; false when
// the device hung up or failed. On the real clock the clock's waiter does
// the waiting (serving events meanwhile) and poll() only looks.
bool waitForDevice(const Port& port, double deadline)
{
    const bool realClock = !clk::isTestClock();
    if (realClock) {
        clk::waitUntil(deadline, port.fd);
    }
    pollfd watch{port.fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, realClock ? 0 : millisecondsUntil(deadline));
    if (ready < 0) {
        return errno == EINTR;
    }
    if (ready == 0) {
        // Virtual time does not pass by itself while poll() waits.
        if (clk::isTestClock()) {
            advanceTo(deadline);
        }
        return true;
    }
    // Bytes that came before a hang-up were taken before this wait.
    return (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

enum class Wait { ready, timedOut, failed };

// Waits until at least one byte is pending or the deadline has passed.
// Bytes already there are taken even when the deadline has passed.
Wait awaitInput(Port& port, double deadline)
{
    for (;;) {
        if (!port.pending.empty()) {
            return Wait::ready;
        }
        if (!takeArrived(port)) {
            return Wait::failed;
        }
        if (!port.pending.empty()) {
            return Wait::ready;
        }
        if (clk::now() >= deadline) {
            return Wait::timedOut;
        }
        if (port.transport) {
            waitForTransport(port, deadline);
        } else if (!waitForDevice(port, deadline)) {
            return Wait::failed;
        }
    }
}

int waitStatus(Wait wait) { return wait == Wait::timedOut ? kErrTimeout : kErrIo; }

int writeToDevice(const Port& port, std::uint8_t byte)
{
    const double deadline = clk::now() + port.timeout;
    for (;;) {
        const ssize_t put = ::write(port.fd, &byte, 1);
        if (put == 1) {
            return 0;
        }
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return kErrIo;
        }
        if (clk::now() >= deadline) {
            return kErrTimeout;
        }
        pollfd watch{port.fd, POLLOUT, 0};
        ::poll(&watch, 1, millisecondsUntil(deadline));
        if (clk::isTestClock() && (watch.revents & POLLOUT) == 0) {
            advanceTo(deadline);
        }
    }
}

}  // namespace

std::string deviceFor(int com)
{
    if (!validPort(com)) {
        return {};
    }
    const std::string name = "MORVETIN_COM" + std::to_string(com);
    if (const char* overridden = std::getenv(name.c_str()); overridden && *overridden) {
        return overridden;
    }
    return "/dev/ttyS" + std::to_string(com - 1);
}

int open(int com, const Settings& settings)
{
    if (!validPort(com)) {
        return report(kErrInvalidPort);
    }
    Port& port = ports[com];
    shut(port);
    const std::optional<Line> line = lineFor(settings);
    if (!line) {
        return report(kErrBadSetting);
    }
    if (!port.transport) {
        const int result = openDevice(com, *line);
        if (result != 0) {
            return report(result);
        }
    }
    port.settings = settings;
    port.open = true;
    return report(0);
}

int close(int com)
{
    if (!validPort(com)) {
        return report(kErrInvalidPort);
    }
    shut(ports[com]);
    return report(0);
}

bool isOpen(int com) { return validPort(com) && ports[com].open; }

const Settings* settings(int com) { return isOpen(com) ? &ports[com].settings : nullptr; }

double timeout(int com) { return validPort(com) ? ports[com].timeout : 0.0; }

int writeByte(int com, std::uint8_t byte)
{
    Port* port = openPort(com);
    if (!port) {
        return status;
    }
    if (port->transport) {
        port->transport->receive(byte);
        return report(0);
    }
    return report(writeToDevice(*port, byte));
}

int readTerminated(int com, std::uint8_t* buffer, int count, std::uint8_t terminator)
{
    Port* port = openPort(com);
    if (!port) {
        return 0;
    }
    const double deadline = clk::now() + port->timeout;
    int stored = 0;
    report(0);
    while (stored < count) {
        const Wait wait = awaitInput(*port, deadline);
        if (wait != Wait::ready) {
            report(waitStatus(wait));
            break;
        }
        const std::uint8_t byte = port->pending.front();
        port->pending.pop_front();
        if (byte == terminator) {
            break;
        }
        buffer[stored++] = byte;
    }
    return stored;
}

int readByte(int com)
{
    Port* port = openPort(com);
    if (!port) {
        return status;
    }
    const Wait wait = awaitInput(*port, clk::now() + port->timeout);
    if (wait != Wait::ready) {
        return report(waitStatus(wait));
    }
    const std::uint8_t byte = port->pending.front();
    port->pending.pop_front();
    report(0);
    return byte;
}

int flushInput(int com)
{
    Port* port = openPort(com);
    if (!port) {
        return status;
    }
    if (port->fd >= 0) {
        tcflush(port->fd, TCIFLUSH);
    }
    // What a transport has due by now is in the queue too.
    if (!takeArrived(*port)) {
        return report(kErrIo);
    }
    port->pending.clear();
    return report(0);
}

int inputQueueLength(int com)
{
    Port* port = openPort(com);
    if (!port) {
        return status;
    }
    int waiting = 0;
    if (port->transport) {
        takeArrived(*port);
    } else if (::ioctl(port->fd, FIONREAD, &waiting) != 0) {
        return report(kErrIo);
    }
    report(0);
    return static_cast<int>(port->pending.size()) + waiting;
}

int setTimeout(int com, double seconds)
{
    Port* port = openPort(com);
    if (!port) {
        return status;
    }
    if (!(seconds >= 0)) {
        return report(kErrBadSetting);
    }
    port->timeout = seconds;
    return report(0);
}

int setXonXoff(int com, bool on)
{
    Port* port = openPort(com);
    if (!port) {
        return status;
    }
    return report(changeFlags(*port, &termios::c_iflag, IXON | IXOFF, on));
}

int setCts(int com, bool on)
{
    Port* port = openPort(com);
    if (!port) {
        return status;
    }
    return report(changeFlags(*port, &termios::c_cflag, CRTSCTS, on));
}

int lastError() { return status; }

void attachTransport(int com, std::shared_ptr<Transport> transport)
{
    if (!validPort(com)) {
        return;
    }
    Port& port = ports[com];
    const bool wasOpen = port.open;
    shut(port);
    port.transport = std::move(transport);
    port.open = wasOpen && port.transport != nullptr;
}

}  // namespace serial
