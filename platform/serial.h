// Serial ports COM1 to COM8. The semantics are those the link relies on:
// a time-out is a deadline for the whole call, a terminated read stops at
// the count, the terminator (consumed, not stored) or the deadline, and
// every call leaves its status for `lastError`.
//
// COMn maps to /dev/ttyS(n-1), or to the device named by MORVETIN_COMn. A
// port can also be attached to an in-process transport (a simulated
// instrument) for tests.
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
inline constexpr int kErrOpenFailed = -6;
inline constexpr int kErrIo = -7;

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
    int dataBits = 8;
    int stopBits = 1;
    int inputQueue = 512;
    int outputQueue = 512;
};

// The device file that stands for COMn.
std::string deviceFor(int com);

// Opens (or reopens) a port; returns 0 or a negative status.
int open(int com, const Settings& settings);
// Closing a closed port is harmless and returns 0.
int close(int com);
bool isOpen(int com);
const Settings* settings(int com);

int writeByte(int com, std::uint8_t byte);
// Stores up to `count` bytes; returns how many were stored.
int readTerminated(int com, std::uint8_t* buffer, int count, int terminator);
// The next byte 0..255, or a negative status.
int readByte(int com);
int flushInput(int com);
// Number of bytes waiting to be read, or a negative status.
int inputQueueLength(int com);
int setTimeout(int com, double seconds);
double timeout(int com);
int setXonXoff(int com, bool on);
int setCts(int com, bool on);

// Status of the last call: 0, or a negative status.
int lastError();

// Routes COMn to an in-process peer instead of a device; a null transport
// removes the routing.
void attachTransport(int com, std::shared_ptr<Transport> transport);

}  // namespace serial
