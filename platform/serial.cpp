#include "platform/serial.h"

#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace serial {
namespace {

// Which device a device file stands for, to tell a device plugged in again
// from the one a port has open.
struct DeviceIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    dev_t special = 0;
    bool operator==(const DeviceIdentity&) const = default;
};

DeviceIdentity identityOf(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_rdev}; }

struct Port {
    bool open = false;
    int fd = -1;  // -1 while the port runs on a transport
    Settings settings;
    double timeout = kDefaultTimeout;
    // Bytes taken from the device or transport and not read yet.
    std::deque<std::uint8_t> pending;
    std::shared_ptr<Transport> transport;
    bool failed = false;  // a call met an I/O error or hang-up since the opening
    DeviceIdentity identity;
    // The last opening: its status, the device it tried and the system's
    // error number when it failed there.
    int openStatus = 0;
    std::string openedDevice;
    int openError = 0;
};

std::array<Port, kLastPort + 1> ports;  // index 0 unused
int status = 0;
DeviceOpener deviceOpener = nullptr;
std::function<void(int fd)> closingHook;

bool validPort(int com) { return com >= kFirstPort && com <= kLastPort; }

int report(int code)
{
    status = code;
    return code;
}

// The status of a call on `port`; an I/O error marks the port as failed.
int reportOn(Port& port, int code)
{
    if (code == kErrIo) {
        port.failed = true;
    }
    return report(code);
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
bool configure(int fd, termios tio, const Line& line)
{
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

int statusOfOpenError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return kErrNoAccess;
    case ENOENT:
    case ENODEV:
    case ENXIO: return kErrNoDevice;
    case EBUSY:
    case EWOULDBLOCK: return kErrInUse;
    case EISDIR:
    case ENOTTY: return kErrNotSerial;
    default: return kErrOpenFailed;
    }
}

// Takes the device for this process alone: the lock other serial tools
// look for, and the terminal's own exclusive mode, which makes the kernel
// refuse further openings.
bool takeExclusively(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::ioctl(fd, TIOCEXCL) == 0;
}

// Opens and sets up the device; 0, or the failing call's error number.
int openDevice(Port& port, const std::string& path, const Line& line)
{
    const int flags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const int fd = deviceOpener != nullptr ? deviceOpener(path.c_str(), flags) : ::open(path.c_str(), flags);
    if (fd < 0) {
        return errno;
    }
    termios tio{};
    struct stat info{};
    if (tcgetattr(fd, &tio) != 0 || !takeExclusively(fd) || !configure(fd, tio, line) || ::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    port.fd = fd;
    port.identity = identityOf(info);
    return 0;
}

// The device has hung up (pulled, or the far end of a pseudo-terminal
// closed) or the descriptor is no longer good.
bool hungUp(int fd)
{
    pollfd watch{fd, POLLIN, 0};
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The device file now stands for another device than the one open, or
// for none.
bool deviceReplaced(const Port& port, int com)
{
    const std::string path = deviceFor(com);
    struct stat info{};
    return path.empty() || ::stat(path.c_str(), &info) != 0 || !(identityOf(info) == port.identity);
}

void closeDevice(Port& port)
{
    if (port.fd >= 0) {
        if (closingHook) {
            closingHook(port.fd);
        }
        // The exclusive mode outlives this descriptor while the device stays
        // open elsewhere (a pseudo-terminal's other end).
        ::ioctl(port.fd, TIOCNXCL);
        ::close(port.fd);
        port.fd = -1;
    }
}

void shut(Port& port)
{
    closeDevice(port);
    port.open = false;
    port.failed = false;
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
    // A read that does not fill the chunk took all there was.
    std::uint8_t chunk[512];
    for (;;) {
        const ssize_t got = ::read(port.fd, chunk, sizeof chunk);
        if (got > 0) {
            port.pending.insert(port.pending.end(), chunk, chunk + got);
            if (static_cast<std::size_t>(got) < sizeof chunk) {
                return true;
            }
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

// Whether the device hung up or failed, waiting at most until `deadline`
// for it to be ready (0 s: only looking). Virtual time does not pass by
// itself while poll() waits, so on the test clock it is moved on.
bool deviceFailed(const Port& port, double deadline)
{
    pollfd watch{port.fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, millisecondsUntil(deadline));
    if (ready < 0) {
        return errno != EINTR;
    }
    if (ready == 0 && clk::isTestClock()) {
        advanceTo(deadline);
    }
    return (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

enum class Wait { ready, timedOut, failed };

// Takes what has come and tells whether a wait is over: bytes are there,
// the device failed, or the deadline has passed (or the program gives up).
std::optional<Wait> takeAndSettle(Port& port, double deadline)
{
    if (!takeArrived(port)) {
        return Wait::failed;
    }
    if (!port.pending.empty()) {
        return Wait::ready;
    }
    if (clk::now() >= deadline || clk::givingUp()) {
        return Wait::timedOut;
    }
    return std::nullopt;
}

// Waits on a transport, or on a device on the test clock, a step at a time.
Wait awaitStepwise(Port& port, double deadline)
{
    for (;;) {
        if (const std::optional<Wait> settled = takeAndSettle(port, deadline)) {
            return *settled;
        }
        if (port.transport) {
            waitForTransport(port, deadline);
        } else if (deviceFailed(port, deadline)) {
            return Wait::failed;
        }
    }
}

// Waits until at least one byte is pending or the deadline has passed.
// Bytes already there are taken even when the deadline has passed. On the
// real clock the clock's waiter does the waiting, serving events
// meanwhile, and wakes at once for input already there; what woke it is
// read then, a device that stayed quiet to the deadline is not read at
// all, and only a wake-up before the deadline that brought nothing (a
// hang-up wakes it as input does) looks at the device.
Wait awaitInput(Port& port, double deadline)
{
    if (!port.pending.empty()) {
        return Wait::ready;
    }
    if (port.transport || clk::isTestClock()) {
        return awaitStepwise(port, deadline);
    }
    for (;;) {
        if (clk::now() < deadline && !clk::givingUp() &&
            clk::waitUntil(deadline, port.fd) == clk::WaitEnd::quiet) {
            return Wait::timedOut;
        }
        if (const std::optional<Wait> settled = takeAndSettle(port, deadline)) {
            return *settled;
        }
        if (deviceFailed(port, clk::now())) {
            return Wait::failed;
        }
    }
}

int waitStatus(Wait wait) { return wait == Wait::timedOut ? kErrTimeout : kErrIo; }

// Writes the bytes in as few calls as the device takes them.
int writeToDevice(const Port& port, const std::uint8_t* bytes, std::size_t count)
{
    const double deadline = clk::now() + port.timeout;
    while (count > 0) {
        const ssize_t put = ::write(port.fd, bytes, count);
        if (put > 0) {
            bytes += put;
            count -= static_cast<std::size_t>(put);
            continue;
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
    return 0;
}

// ---- the devices present ----

std::string folderFrom(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// The names in a folder, as it lists them; none when the folder is missing.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Whether a path leads to a file: a link to nothing does not.
bool leadsToFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The entries of a folder that lead to a file, as paths.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> files;
    for (const std::string& name : namesIn(folder)) {
        const std::string path = (std::filesystem::path(folder) / name).string();
        if (leadsToFile(path)) {
            files.push_back(path);
        }
    }
    return files;
}

// The kernel reports a UART behind an on-board port: its serial type is a
// number other than 0 (unknown).
bool hasUart(const std::string& sysfs, const std::string& device)
{
    const std::string name = std::filesystem::path(device).filename().string();
    std::ifstream typeFile(sysfs + "/class/tty/" + name + "/type");
    int type = 0;
    return static_cast<bool>(typeFile >> type) && type != 0;
}

std::vector<std::string> sortedByName(std::vector<std::string> paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The devices `prefix` followed by a number among the `names` of
// `folder`, by number. Only those names are looked at: /dev holds many.
std::vector<std::string> numberedDevices(const std::vector<std::string>& names, const std::string& folder,
                                         const std::string& prefix)
{
    std::vector<std::pair<unsigned long, std::string>> found;
    for (const std::string& name : names) {
        const std::string number = name.substr(std::min(prefix.size(), name.size()));
        if (name.rfind(prefix, 0) != 0 || number.empty() || number.size() >= 10 ||
            number.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string path = (std::filesystem::path(folder) / name).string();
        if (leadsToFile(path)) {
            found.emplace_back(std::stoul(number), std::move(path));
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> devices;
    for (auto& [number, path] : found) {
        devices.push_back(std::move(path));
    }
    return devices;
}

std::filesystem::path canonical(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    return error ? std::filesystem::path(path) : resolved;
}

// What lets a person open a device file: membership of its group.
std::string accessHint(const std::string& device)
{
    struct stat info{};
    const group* owner = ::stat(device.c_str(), &info) == 0 && info.st_gid != 0 ? ::getgrgid(info.st_gid) : nullptr;
    if (owner == nullptr) {
        return "Ask for read and write access to it.";
    }
    const std::string name = owner->gr_name;
    return "It belongs to the group " + name + ": add your user to that group (sudo usermod -a -G " + name +
           " $USER), then log in again.";
}

}  // namespace

std::vector<std::string> presentDevices()
{
    const std::string byIdFolder = folderFrom("MORVETIN_SERIAL_BY_ID", "/dev/serial/by-id");
    const std::string deviceFolder = folderFrom("MORVETIN_DEVICES", "/dev");
    const std::string sysfs = folderFrom("MORVETIN_SYSFS", "/sys");
    std::vector<std::string> devices = sortedByName(filesIn(byIdFolder));
    std::set<std::filesystem::path> named;
    for (const std::string& link : devices) {
        named.insert(canonical(link));
    }
    const std::vector<std::string> deviceNames = namesIn(deviceFolder);
    for (const std::string_view prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        for (const std::string& device : numberedDevices(deviceNames, deviceFolder, std::string(prefix))) {
            const bool present = prefix != "ttyS" || hasUart(sysfs, device);
            if (present && named.count(canonical(device)) == 0) {
                devices.push_back(device);
            }
        }
    }
    return devices;
}

std::string deviceFor(int com)
{
    if (!validPort(com)) {
        return {};
    }
    const std::string name = "MORVETIN_COM" + std::to_string(com);
    if (const char* overridden = std::getenv(name.c_str()); overridden && *overridden) {
        return overridden;
    }
    const std::vector<std::string> devices = presentDevices();
    const auto index = static_cast<std::size_t>(com - 1);
    return index < devices.size() ? devices[index] : std::string();
}

int open(int com, const Settings& settings)
{
    if (!validPort(com)) {
        return report(kErrInvalidPort);
    }
    Port& port = ports[com];
    shut(port);
    port.openStatus = 0;
    port.openError = 0;
    const std::optional<Line> line = lineFor(settings);
    if (!line) {
        return report(kErrBadSetting);
    }
    if (!port.transport) {
        port.openedDevice = deviceFor(com);
        port.openError = port.openedDevice.empty() ? ENOENT : openDevice(port, port.openedDevice, *line);
        if (port.openError != 0) {
            port.openStatus = statusOfOpenError(port.openError);
            return report(port.openStatus);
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

void resetSerial()
{
    for (Port& port : ports) {
        shut(port);
    }
    ports = {};
    status = 0;
    deviceOpener = nullptr;
}

bool needsReopen(int com)
{
    if (!isOpen(com)) {
        return true;
    }
    const Port& port = ports[com];
    if (port.failed) {
        return true;
    }
    return port.fd >= 0 && (hungUp(port.fd) || deviceReplaced(port, com));
}

bool deviceGone(int com)
{
    if (!isOpen(com) || ports[com].fd < 0) {
        return false;
    }
    const Port& port = ports[com];
    struct stat info{};
    return port.failed || hungUp(port.fd) || ::stat(port.openedDevice.c_str(), &info) != 0;
}

std::string openFailureText(int com)
{
    if (!validPort(com) || ports[com].openStatus == 0) {
        return {};
    }
    const Port& port = ports[com];
    const std::string name = "COM" + std::to_string(com);
    const std::string variable = "MORVETIN_" + name;
    const std::string device = port.openedDevice + " (" + name + ")";
    switch (port.openStatus) {
    case kErrNoDevice:
        if (port.openedDevice.empty()) {
            return "No serial device stands for " + name + ". Plug in a USB-serial adapter, or name the device in " +
                   variable + ".";
        }
        return "There is no device " + device + ". Check that the adapter is plugged in, or name the device in " +
               variable + ".";
    case kErrNoAccess:
        return "You may not open " + device + ": permission denied. " + accessHint(port.openedDevice);
    case kErrInUse:
        return device + " is in use by another program. Close that program, or choose another port.";
    case kErrNotSerial:
        return device + " is no serial port: it is " + (port.openError == EISDIR ? "a directory" : "not a terminal") +
               ". Name a serial device in " + variable + ".";
    default:
        return device + " could not be opened: " + std::strerror(port.openError) + ".";
    }
}

void setClosingHook(std::function<void(int fd)> hook) { closingHook = std::move(hook); }

void setDeviceOpener(DeviceOpener opener) { deviceOpener = opener; }

bool isOpen(int com) { return validPort(com) && ports[com].open; }

const Settings* settings(int com) { return isOpen(com) ? &ports[com].settings : nullptr; }

double timeout(int com) { return validPort(com) ? ports[com].timeout : 0.0; }

int writeByte(int com, std::uint8_t byte) { return writeBytes(com, &byte, 1); }

int writeBytes(int com, const std::uint8_t* bytes, int count)
{
    Port* port = openPort(com);
    if (!port) {
        return status;
    }
    const auto size = static_cast<std::size_t>(std::max(count, 0));
    if (port->transport) {
        for (std::size_t i = 0; i < size; ++i) {
            port->transport->receive(bytes[i]);
        }
        return report(0);
    }
    return reportOn(*port, writeToDevice(*port, bytes, size));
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
            reportOn(*port, waitStatus(wait));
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
        return reportOn(*port, waitStatus(wait));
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
    if (port->transport) {
        // What a transport has due by now is in the queue too.
        takeArrived(*port);
    } else if (port->fd >= 0) {
        tcflush(port->fd, TCIFLUSH);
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
        return reportOn(*port, kErrIo);
    }
    report(0);
    return static_cast<int>(port->pending.size()) + waiting;
}

int peekInput(int com, std::uint8_t* buffer, int count)
{
    Port* port = openPort(com);
    if (!port) {
        return status;
    }
    if (!takeArrived(*port)) {
        return reportOn(*port, kErrIo);
    }
    const auto copied = std::min(port->pending.size(), static_cast<std::size_t>(std::max(count, 0)));
    std::copy_n(port->pending.begin(), copied, buffer);
    report(0);
    return static_cast<int>(copied);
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
    return reportOn(*port, changeFlags(*port, &termios::c_iflag, IXON | IXOFF, on));
}

int setCts(int com, bool on)
{
    Port* port = openPort(com);
    if (!port) {
        return status;
    }
    return reportOn(*port, changeFlags(*port, &termios::c_cflag, CRTSCTS, on));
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
