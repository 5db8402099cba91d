// What the benchmark programs share: a clock, the memory a process holds
// and its peak, and the one line each measurement prints.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace bench {

inline double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reading `index` of a running series around `size`: a slow wave with a
// little noise.
inline double reading(long index, double size) {
    return size * (1.0 + 0.5 * std::sin(static_cast<double>(index) / 500.0)) + static_cast<double>(index % 7) * 0.001;
}

// Lets a graph's repaint limit run out before the next timed reading.
inline void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(45)); }

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The resident memory of this process from a mark on: the peak is reset at
// the mark, so what a step took at its highest is the peak less the mark.
class Memory {
public:
    static Memory mark() {
        std::ofstream("/proc/self/clear_refs") << "5";
        return Memory(field("VmRSS:"));
    }

    long long peakGrowth() const { return field("VmHWM:") - resident_; }

private:
    explicit Memory(long long resident) : resident_(resident) {}

    // A field of /proc/self/status in bytes.
    static long long field(const std::string& name) {
        std::ifstream status("/proc/self/status");
        for (std::string word; status >> word;) {
            if (word == name) {
                long long kibibytes = 0;
                status >> kibibytes;
                return kibibytes * 1024;
            }
        }
        return 0;
    }

    long long resident_;
};

// One measurement: seconds and bytes on one line.
inline void report(double seconds, long long bytes) { std::printf("%.6f %lld\n", seconds, bytes); }

}  // namespace bench
