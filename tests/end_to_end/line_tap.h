// A pseudo-terminal for the program, its bytes passed on to a device and
// back, what the program sent kept: the line between the program and a
// simulated instrument, read as it goes.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace e2e {

class LineTap {
public:
    explicit LineTap(const std::string& device);
    ~LineTap();
    LineTap(const LineTap&) = delete;
    LineTap& operator=(const LineTap&) = delete;

    // The device to give the program; empty when the tap did not open.
    const std::string& path() const { return path_; }
    // What the program has sent so far.
    std::string sent();

private:
    void relay();

    int master_ = -1;
    int holder_ = -1;
    int far_ = -1;
    std::string path_;
    std::thread relay_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string sent_;
};

}  // namespace e2e
