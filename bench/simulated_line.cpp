#include "bench/simulated_line.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "platform/clock.h"
#include "sim/families.h"

namespace bench {

void LineAtSpeed::receive(std::uint8_t byte) {
    // The poll that follows a write runs at once, so the byte starts on
    // the line now, or when the one before it is through.
    inwardFree_ = std::max(inwardFree_, clk::now()) + wireSeconds(1);
    toInstrument_.push_back({inwardFree_, byte});
}

void LineAtSpeed::poll(double now, std::vector<std::uint8_t>& out) {
    while (!toInstrument_.empty() && toInstrument_.front().arrives <= now) {
        instrument_->receive(toInstrument_.front().value);
        toInstrument_.pop_front();
    }
    std::vector<std::uint8_t> made;
    instrument_->poll(now, made);
    if (!made.empty()) {
        outwardFree_ = std::max(outwardFree_, now) + wireSeconds(static_cast<double>(made.size()));
        toProgram_.push_back({outwardFree_, std::move(made)});
    }
    while (!toProgram_.empty() && toProgram_.front().arrives <= now) {
        out.insert(out.end(), toProgram_.front().bytes.begin(), toProgram_.front().bytes.end());
        toProgram_.pop_front();
    }
}

double LineAtSpeed::nextDue() const {
    double due = instrument_->nextDue();
    for (const double arrives : {toInstrument_.empty() ? -1.0 : toInstrument_.front().arrives,
                                 toProgram_.empty() ? -1.0 : toProgram_.front().arrives}) {
        if (arrives >= 0 && (due < 0 || arrives < due)) {
            due = arrives;
        }
    }
    return due;
}

SimulatedLine::SimulatedLine(const std::string& family) {
    const sim::Family* simulated = sim::findFamily(family);
    if (simulated == nullptr) {
        throw std::runtime_error("no simulated family " + family);
    }
    server_ = ::fork();
    if (server_ < 0) {
        throw std::runtime_error("cannot start the simulated instrument");
    }
    if (server_ == 0) {
        std::shared_ptr<sim::SimInstrument> instrument = simulated->make();
        instrument->latency = 0;
        LineAtSpeed line(instrument);
        const std::atomic<bool> never = false;
        pty_.serve(line, never);
        ::_exit(0);
    }
}

SimulatedLine::~SimulatedLine() {
    ::kill(server_, SIGKILL);
    ::waitpid(server_, nullptr, 0);
}

}  // namespace bench
