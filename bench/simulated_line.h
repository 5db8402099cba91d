// A simulated instrument at the other end of a pseudo-terminal that carries
// bytes no faster than a serial line: the benchmarks' instrument, served by
// a child process so that the measuring process's CPU time is its own.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial.h"
#include "sim/pty_server.h"

namespace bench {

// The line of a first start: 9600 baud, one start bit, eight data bits,
// one stop bit, so 10 bits a byte.
inline constexpr double kBaud = 9600;
inline constexpr double kBitsPerByte = 10;

// Seconds that `bytes` take on the line.
inline double wireSeconds(double bytes) { return bytes * kBitsPerByte / kBaud; }

// Passes the program's bytes to the instrument as each one has crossed the
// line, and hands over each reply the instrument makes once all of it has
// crossed the line (whole, as a serial driver hands over a burst).
class LineAtSpeed : public serial::Transport {
public:
    // `carried`, when given, counts every byte once it has crossed the line.
    LineAtSpeed(std::shared_ptr<serial::Transport> instrument, std::atomic<long>* carried = nullptr)
        : instrument_(std::move(instrument)), carried_(carried) {}

    void receive(std::uint8_t byte) override;
    void poll(double now, std::vector<std::uint8_t>& out) override;
    double nextDue() const override;

private:
    struct Byte {
        double arrives;
        std::uint8_t value;
    };
    struct Burst {
        double arrives;
        std::vector<std::uint8_t> bytes;
    };

    void count(std::size_t bytes);

    std::shared_ptr<serial::Transport> instrument_;
    std::atomic<long>* carried_;
    std::deque<Byte> toInstrument_;
    std::deque<Burst> toProgram_;
    double inwardFree_ = 0;
    double outwardFree_ = 0;
};

// A simulated instrument of a family, answering at once, on a pseudo-
// terminal at the line's speed, served by a child process until this ends.
class SimulatedLine {
public:
    // Throws std::runtime_error for a family the simulator does not know.
    explicit SimulatedLine(const std::string& family);
    ~SimulatedLine();
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    const std::string& devicePath() const { return pty_.devicePath(); }
    // Bytes that have crossed the line either way so far.
    long bytesCarried() const { return carried_->load(); }

private:
    sim::PtyServer pty_;
    std::atomic<long>* carried_ = nullptr;  // shared with the serving child
    pid_t server_ = -1;
};

}  // namespace bench
