// A pseudo-terminal for the program, its bytes passed on to a device and
// back, what the program sent kept: the line between the program and a
// simulated instrument, read as it goes. The device's replies can be held
// back, so that the program waits for them as long as a test needs.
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
    // From the moment the program next sends `request`, holds back all the
    // device sends until release(). Where in sent() that request is looked
    // for from.
    std::size_t holdRepliesAfter(const std::string& request);
    // Whether replies are held back now.
    bool holding();
    // Passes on what was held back, and everything after it.
    void release();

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
    // Where in sent_ the request to hold after is looked for; npos: none.
    std::size_t holdFrom_ = std::string::npos;
    std::string holdAfter_;
    bool holding_ = false;
    std::string held_;
};

}  // namespace e2e
