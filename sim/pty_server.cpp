/*
 * Puts an instrument behind a pseudo-terminal that a client opens like a serial port. The serve
 * loop waits for client input or the instrument's next due time, passes input in, then collects
 * and writes whatever is due. While the line is hung up, idle keeps the instrument running and
 * discards its output; reopen makes a new line before serving goes on.
 */
#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/clock.h"

namespace sim {

namespace {

// Limits how late a stop request or the `until` time is noticed.
constexpr int kLongestWaitMs = 100;

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

void makeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) fail("tcgetattr");
    // Raw mode switches off echo, line editing and CR/LF translation, any of which would alter the
    // instrument's bytes.
    cfmakeraw(&settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) fail("tcsetattr");
}

// Milliseconds until the instrument's next reply is due, at most the
// longest wait.
int waitMs(const serial::Transport& instrument) {
    const double due = instrument.nextDue();
    if (due < 0) return kLongestWaitMs;
    // Rounded up, so 0.4 ms waits 1 ms; rounding down would spin with zero waits until the reply
    // is due. An overdue reply clamps to 0.
    const double ms = std::ceil((due - clk::now()) * 1000.0);
    return static_cast<int>(std::clamp(ms, 0.0, static_cast<double>(kLongestWaitMs)));
}

}  // namespace

PtyServer::PtyServer() { open(); }

void PtyServer::open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) fail("posix_openpt");
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        ::close(master_);
        fail("unlockpt");
    }
    devicePath_ = ptsname(master_);
    // The server holds the slave side open itself, so the line and its raw settings outlast a
    // client that closes the device.
    slave_ = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        ::close(master_);
        fail("open pty slave");
    }
    makeRaw(slave_);
    // A client that does not read must not stall the server.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyServer::~PtyServer() { hangUp(); }

void PtyServer::hangUp() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    // With both at -1, a second hangUp, such as the destructor's, closes nothing.
    slave_ = master_ = -1;
}

void PtyServer::reopen() {
    hangUp();
    // The new terminal can have another device path, so one read earlier may no longer be valid.
    open();
}

void PtyServer::idle(serial::Transport& instrument, const std::atomic<bool>& stop, double until) {
    while (!stop.load() && clk::now() < until) {
        std::vector<std::uint8_t> lost;
        instrument.poll(clk::now(), lost);
        clk::sleep(kLongestWaitMs / 1000.0);
    }
}

void PtyServer::serve(serial::Transport& instrument, const std::atomic<bool>& stop, double until) {
    while (!stop.load() && clk::now() < until) {
        pollfd input{master_, POLLIN, 0};
        const int ready = ::poll(&input, 1, waitMs(instrument));
        // A signal only cuts the wait short; the loop goes on and checks `stop` again.
        if (ready < 0 && errno != EINTR) fail("poll");
        if (ready > 0 && (input.revents & POLLIN)) forwardInput(instrument);
        forwardOutput(instrument);
    }
}

void PtyServer::forwardInput(serial::Transport& instrument) {
    std::uint8_t buffer[256];
    const ssize_t count = ::read(master_, buffer, sizeof buffer);
    // A failed read gives -1, and the loop then passes nothing on.
    for (ssize_t i = 0; i < count; ++i) instrument.receive(buffer[i]);
}

void PtyServer::forwardOutput(serial::Transport& instrument) {
    std::vector<std::uint8_t> out;
    instrument.poll(clk::now(), out);
    // What the line cannot take is lost, as on a real line without a reader.
    if (!out.empty() && ::write(master_, out.data(), out.size()) < 0 && errno != EAGAIN) fail("write");
}

}  // namespace sim
