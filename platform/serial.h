// Serial ports COM1 to COM8. The semantics are those the link relies on:
// a time-out is a deadline for the whole call, a terminated read stops at
// the count, the terminator (consumed, not stored) or the deadline, and
// every call on a port leaves its status for `lastError`.
//
// COMn maps to the device named by MORVETIN_COMn, or else to the n-th of the
// serial devices present (see `presentDevices`). A port can also be attached
// to an in-process transport (a simulated instrument) for tests.
//
// Every wait goes through the clock (platform/clock.h): a device read waits
// through the clock's waiter (which serves events) until input comes or the
// deadline; an in-process read moves the test clock on to the next byte the
// transport has due, or to the deadline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace serial {

inline constexpr int kErrTimeout = -99;
inline constexpr int kErrNotOpen = -3;
inline constexpr int kErrInvalidPort = -2;
inline constexpr int kErrBadSetting = -4;  // baud, parity, data or stop bits not supported
inline constexpr int kErrOpenFailed = -6;  // the device could not be opened or set up
inline constexpr int kErrIo = -7;          // the device failed or hung up
inline constexpr int kErrNoAccess = -8;    // the user may not open the device
inline constexpr int kErrNoDevice = -9;    // no device file stands for the port
inline constexpr int kErrInUse = -10;      // another program has the device open
inline constexpr int kErrNotSerial = -11;  // the file opened is no serial port

inline constexpr int kFirstPort = 1;
inline constexpr int kLastPort = 8;

// The time-out of a port that has not been given one.
inline constexpr double kDefaultTimeout = 10.0;

// The other end of an in-process port. `receive` gets each byte the
// program writes; `poll` is asked for bytes that are ready to be read by
// the time given on the clock.
class Transport {
public:
    virtual ~Transport() = default;
    virtual void receive(std::uint8_t byte) = 0;
    // Moves the bytes that are due by `now` into `out`.
    virtual void poll(double now, std::vector<std::uint8_t>& out) = 0;
    // The earliest clock time at which more bytes will be due, or a
    // negative value when nothing is pending.
    virtual double nextDue() const = 0;
};

struct Settings {
    long baud = 9600;
    int parity = 0;  // 0 none, 1 odd, 2 even
    int dataBits = 8;  // 5 to 8
    int stopBits = 1;  // 1 or 2
    // Kept for the program's sake; the kernel sizes its own queues.
    int inputQueue = 512;
    int outputQueue = 512;
};

// The serial devices present, in the order COM1, COM2, ... take them: the
// USB-serial adapters by their names in /dev/serial/by-id, then USB and ACM
// devices that have no such name (/dev/ttyUSB*, /dev/ttyACM*), then the
// /dev/ttyS* that the kernel reports a UART behind (its serial type in
// /sys/class/tty/ttySn/type is not 0, unknown: a PC makes ttyS0-3 whether
// or not the hardware is there), each group sorted by name and number.
// MORVETIN_SERIAL_BY_ID, MORVETIN_DEVICES and MORVETIN_SYSFS name other
// folders in place of /dev/serial/by-id, /dev and /sys. Looked up afresh on
// each call, so a device plugged in is found at the next opening.
std::vector<std::string> presentDevices();

// The device file that stands for COMn: MORVETIN_COMn when set, else the
// n-th present device; "" when there is none or the number is outside 1..8.
std::string deviceFor(int com);

// Opens a port in raw mode with the settings; a port that is open is
// closed first and opened again with the new settings (handshakes off).
// The device is taken exclusively, as Linux serial tools take it (flock on
// the device and TIOCEXCL): a device another program holds that way gives
// kErrInUse, and a file that is no terminal kErrNotSerial. The time-out of
// the port number is kept. Returns 0 or a negative status.
int open(int com, const Settings& settings);
// Closing a closed port is harmless and returns 0.
int close(int com);

// True when the port must be opened again before it can serve: it is not
// open, a call on it met an I/O error or hang-up since it was opened, or
// the device file that stands for it is gone or is now another device (an
// adapter pulled and plugged in again).
bool needsReopen(int com);

// True when the device of an open port is gone: a call on it met an I/O
// error or a hang-up, or its device file is no longer there. A silent line
// is not gone, nor is a port on a transport.
bool deviceGone(int com);

// What went wrong at the last failed opening of the port, for a person:
// the device and the reason (no such device, no access and what gives it,
// in use, no serial port, or the system's reason). "" when the last opening
// did not fail at the device.
std::string openFailureText(int com);

// For tests: opens device files in place of open(2) (same contract:
// a descriptor, or -1 with errno set); null restores open(2).
using DeviceOpener = int (*)(const char* path, int flags);
void setDeviceOpener(DeviceOpener opener);

// Told of each device descriptor just before it is closed, so that what
// watches it lets go first.
void setClosingHook(std::function<void(int fd)> hook);

// Queries: they leave `lastError` alone.
bool isOpen(int com);
const Settings* settings(int com);  // null when the port is not open
double timeout(int com);

// Queues one byte, or `count` bytes, for sending; returns 0 or a negative
// status.
int writeByte(int com, std::uint8_t byte);
int writeBytes(int com, const std::uint8_t* bytes, int count);
// Stores bytes until `count` are stored, the terminator byte arrives (it is
// consumed and not stored; any byte value 0..255 is a terminator) or the
// port's time-out has passed since the call began (status kErrTimeout).
// Returns how many bytes were stored.
int readTerminated(int com, std::uint8_t* buffer, int count, std::uint8_t terminator);
// The next byte 0..255, or a negative status (kErrTimeout at the deadline).
int readByte(int com);
// Discards every byte waiting to be read.
int flushInput(int com);
// Number of bytes waiting to be read, or a negative status.
int inputQueueLength(int com);
// Copies up to `count` of the bytes waiting to be read into `buffer`
// without taking them; returns how many, or a negative status.
int peekInput(int com, std::uint8_t* buffer, int count);
int setTimeout(int com, double seconds);
int setXonXoff(int com, bool on);
int setCts(int com, bool on);

// Status of the last call on a port: 0, or a negative status.
int lastError();

// Routes COMn to an in-process peer instead of a device; a null transport
// removes the routing. An open port follows the change at once: attaching
// keeps it open on the transport (its device is closed), removing the
// routing closes it.
void attachTransport(int com, std::shared_ptr<Transport> transport);

// Every port closed and unrouted, no status, open(2) for the devices. The
// closing hook stays: the event loop sets it once.
void resetSerial();

}  // namespace serial
