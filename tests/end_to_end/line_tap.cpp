/*
 * Opens a pseudo-terminal and runs one thread that copies bytes between its master side and a
 * device, recording what the program sends. The constructor starts that thread last, once the
 * descriptors are open. The thread and the public methods share the recorded text, the hold state
 * and the held bytes under one mutex. A hold is armed by holdRepliesAfter(), takes effect in
 * relay() when the request is seen, and ends in release().
 */
#include "end_to_end/line_tap.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace e2e {

LineTap::LineTap(const std::string& device) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        return;
    }
    path_ = ::ptsname(master_);
    // Held open so that the master does not read as hung up before the
    // program opens its side.
    holder_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    far_ = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    // The empty path_ reports the failure; whatever did open is closed by the destructor.
    if (holder_ < 0 || far_ < 0) {
        path_.clear();
        return;
    }
    termios raw{};
    ::tcgetattr(far_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(far_, TCSANOW, &raw);
    relay_ = std::thread([this] { relay(); });
}

LineTap::~LineTap() {
    // The thread must end before the descriptors it polls are closed.
    stop_ = true;
    if (relay_.joinable()) {
        relay_.join();
    }
    for (const int fd : {master_, holder_, far_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::string LineTap::sent() {
    const std::lock_guard lock(mutex_);
    return sent_;
}

std::size_t LineTap::holdRepliesAfter(const std::string& request) {
    const std::lock_guard lock(mutex_);
    // Searching from the present end keeps an earlier, equal request from starting the hold.
    holdFrom_ = sent_.size();
    holdAfter_ = request;
    return holdFrom_;
}

bool LineTap::holding() {
    const std::lock_guard lock(mutex_);
    return holding_;
}

void LineTap::release() {
    // Writing under the lock keeps relay() from passing a newer reply ahead of the held ones.
    const std::lock_guard lock(mutex_);
    (void)!::write(master_, held_.data(), held_.size());
    held_.clear();
    holding_ = false;
    holdFrom_ = std::string::npos;
}

void LineTap::relay() {
    pollfd fds[2] = {{master_, POLLIN, 0}, {far_, POLLIN, 0}};
    char buffer[256];
    while (!stop_) {
        // The 50 ms limit lets an idle loop notice stop_.
        if (::poll(fds, 2, 50) <= 0) {
            continue;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                {
                    const std::lock_guard lock(mutex_);
                    // The search runs over the collected text, so a request split between two
                    // reads is still found.
                    sent_.append(buffer, static_cast<std::size_t>(n));
                    // Before the request reaches the device, so that its
                    // whole reply is held.
                    if (holdFrom_ != std::string::npos && sent_.find(holdAfter_, holdFrom_) != std::string::npos) {
                        holding_ = true;
                    }
                }
                (void)!::write(far_, buffer, static_cast<std::size_t>(n));
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            const ssize_t n = ::read(far_, buffer, sizeof buffer);
            const std::lock_guard lock(mutex_);
            if (n > 0 && holding_) {
                held_.append(buffer, static_cast<std::size_t>(n));
            } else if (n > 0) {
                (void)!::write(master_, buffer, static_cast<std::size_t>(n));
            }
        }
    }
}

}  // namespace e2e
