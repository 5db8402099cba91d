/*
 * Delays bytes between a pseudo-terminal and a simulated instrument as a serial wire would, inside
 * a forked child. Each direction has a queue of arrival times and the moment its wire falls free,
 * so traffic waits behind earlier traffic. A poll first delivers what has reached the instrument,
 * then collects its reply, then releases replies that have arrived. The destructor kills and reaps
 * the child before unmapping the counter.
 */
#include "bench/simulated_line.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <new>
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

void LineAtSpeed::count(std::size_t bytes) {
    if (carried_ != nullptr) {
        carried_->fetch_add(static_cast<long>(bytes));
    }
}

void LineAtSpeed::poll(double now, std::vector<std::uint8_t>& out) {
    while (!toInstrument_.empty() && toInstrument_.front().arrives <= now) {
        instrument_->receive(toInstrument_.front().value);
        toInstrument_.pop_front();
        count(1);
    }
    std::vector<std::uint8_t> made;
    instrument_->poll(now, made);
    if (!made.empty()) {
        // At 9600 baud a 48-byte reply takes 48 * 10 / 9600 = 0.05 s: made at 2.00 on an idle
        // wire, it is released at 2.05. The max starts it later if an earlier burst is still
        // crossing.
        outwardFree_ = std::max(outwardFree_, now) + wireSeconds(static_cast<double>(made.size()));
        toProgram_.push_back({outwardFree_, std::move(made)});
    }
    while (!toProgram_.empty() && toProgram_.front().arrives <= now) {
        out.insert(out.end(), toProgram_.front().bytes.begin(), toProgram_.front().bytes.end());
        count(toProgram_.front().bytes.size());
        toProgram_.pop_front();
    }
}

double LineAtSpeed::nextDue() const {
    double due = instrument_->nextDue();
    for (const double arrives : {toInstrument_.empty() ? -1.0 : toInstrument_.front().arrives,
                                 toProgram_.empty() ? -1.0 : toProgram_.front().arrives}) {
        // A negative time means nothing is due, so an empty queue's -1.0 is skipped and any real
        // arrival replaces a negative due.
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
    // Mapped shared and before the fork, because ordinary memory would be copied and the parent
    // would never see the child's counts.
    void* shared = ::mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        throw std::runtime_error("cannot share the byte count");
    }
    carried_ = new (shared) std::atomic<long>(0);
    server_ = ::fork();
    if (server_ < 0) {
        throw std::runtime_error("cannot start the simulated instrument");
    }
    if (server_ == 0) {
        std::shared_ptr<sim::SimInstrument> instrument = simulated->make();
        instrument->latency = 0;
        LineAtSpeed line(instrument, carried_);
        const std::atomic<bool> never = false;
        pty_.serve(line, never);
        ::_exit(0);
    }
}

SimulatedLine::~SimulatedLine() {
    ::kill(server_, SIGKILL);
    ::waitpid(server_, nullptr, 0);
    ::munmap(carried_, sizeof(std::atomic<long>));
}

}  // namespace bench
