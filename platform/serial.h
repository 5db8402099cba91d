// Serial ports COM1 to COM8. The semantics are those the link relies on:
// a time-out is a deadline for the whole call, a terminated read stops at
// the count, the terminator (consumed, not stored) or the deadline, and
// every call on a port leaves its status for `lastError`.
//
// COMn maps to /dev/ttyS(n-1), or to the device named by MORVETIN_COMn. A
// port can also be attached to an in-process transport (a simulated
// instrument) for tests.
//
// Every wait goes through the clock (platform/clock.h): a device read waits
// through the clock's waiter (which serves events) until input comes or the
// deadline; an in-process read moves the test clock on to the next byte the
// transport has due, or to the deadline.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The device file that stands for COMn ("" for a number outside 1..8).
std::string deviceFor(int com);

// Opens a port in raw mode with the settings; a port that is open is
// closed first and opened again with the new settings (handshakes off).
// The time-out of the port number is kept. Returns 0 or a negative status.
int open(int com, const Settings& settings);
// Closing a closed port is harmless and returns 0.
int close(int com);

// Queries: they leave `lastError` alone.
bool isOpen(int com);
const Settings* settings(int com);  // null when the port is not open
double timeout(int com);

// Queues one byte for sending; returns 0 or a negative status.
int writeByte(int com, std::uint8_t byte);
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

}  // namespace serial
