// `morvetin-sim` serving one simulated instrument on a pseudo-terminal for
// as long as the object lives.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

class Simulator {
public:
    // `family` and `options` as the simulator's command line takes them.
    explicit Simulator(const std::string& family, const std::vector<std::string>& options = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The device path to give the program as a COM port; empty when the
    // simulator did not start.
    const std::string& device() const { return device_; }

    // Ends the simulator now, as an adapter pulled out: its pseudo-terminal
    // hangs up and its device goes away.
    void stop();

private:
    pid_t pid_ = -1;
    std::string device_;
};

}  // namespace e2e
