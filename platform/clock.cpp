// The real clock reads steady time and sleeps; the test clock keeps virtual
// seconds that only advance when asked (or when something sleeps), and
// tells the advance hook each time so that simulated peers can answer.
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace clk {

namespace {

struct State {
    bool test = false;
    double virtualNow = 0;
    std::function<void(double)> hook;
    std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
};

State& state() {
    static State s;
    return s;
}

}  // namespace

double now() {
    if (state().test) {
        return state().virtualNow;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - state().origin).count();
}

void sleep(double seconds) {
    if (state().test) {
        advance(seconds);
    } else if (seconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

// Virtual time carries on from where it stood, so it never runs backwards.
void useTestClock() { state().test = true; }

void useRealClock() { state().test = false; }

bool isTestClock() { return state().test; }

// A zero advance still calls the hook: peers answer what is due now.
void advance(double seconds) {
    if (!state().test || seconds < 0) {
        return;
    }
    state().virtualNow += seconds;
    const auto hook = state().hook;  // the hook may replace itself
    if (hook) {
        hook(state().virtualNow);
    }
}

void setAdvanceHook(std::function<void(double now)> hook) { state().hook = std::move(hook); }

}  // namespace clk
