// Serves a simulated instrument on a pseudo-terminal, so that a program can
// open the slave device as it would open a serial port.
#pragma once

#include <atomic>
#include <limits>
#include <string>

#include "platform/serial.h"

namespace sim {

class PtyServer {
public:
    // Opens a pseudo-terminal in raw mode; throws std::system_error when
    // the system has none to give.
    PtyServer();
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // The device a client opens, such as /dev/pts/3.
    const std::string& devicePath() const { return devicePath_; }

    // Passes the client's bytes to the instrument and its due replies back,
    // on the real clock, until `stop` is set (looked at least every 0.1 s)
    // or the clock reaches `until`.
    void serve(serial::Transport& instrument, const std::atomic<bool>& stop,
               double until = std::numeric_limits<double>::infinity());

    // Closes the pseudo-terminal, as an adapter pulled out: the client's
    // reads and writes fail from now on.
    void hangUp();
    // While the line is down: the instrument lives on, what it sends is
    // lost; until `stop` or the clock reaches `until`.
    void idle(serial::Transport& instrument, const std::atomic<bool>& stop, double until);
    // A new pseudo-terminal after a hang-up, as an adapter plugged in again;
    // its device may have another name.
    void reopen();

private:
    void open();
    void forwardInput(serial::Transport& instrument);
    void forwardOutput(serial::Transport& instrument);

    int master_ = -1;
    // Held open so that the line stays up between clients.
    int slave_ = -1;
    std::string devicePath_;
};

}  // namespace sim
