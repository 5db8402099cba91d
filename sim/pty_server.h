// Serves a simulated instrument on a pseudo-terminal, so that a program can
// open the slave device as it would open a serial port.
#pragma once

#include <atomic>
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
    // on the real clock, until `stop` is set (looked at least every 0.1 s).
    void serve(serial::Transport& instrument, const std::atomic<bool>& stop);

private:
    void forwardInput(serial::Transport& instrument);
    void forwardOutput(serial::Transport& instrument);

    int master_ = -1;
    // Held open so that the line stays up between clients.
    int slave_ = -1;
    std::string devicePath_;
};

}  // namespace sim
