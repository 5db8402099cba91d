// The real clock reads steady time and sleeps; the test clock keeps virtual
// seconds that only advance when asked (or when something sleeps), and
// tells the advance hook each time so that simulated peers can answer.
#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <poll.h>
#include <thread>

namespace clk {

namespace {

struct State {
    bool test = false;
    double virtualNow = 0;
    std::function<void(double)> hook;
    Waiter waiter;
    std::function<bool()> giveUp;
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

namespace {

// Without a waiter: poll() on the file, or a plain sleep.
WaitEnd block(double deadline, int fd) {
    const double left = deadline - now();
    if (left <= 0) {
        return WaitEnd::other;
    }
    if (fd < 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
        return WaitEnd::other;
    }
    pollfd watch{fd, POLLIN, 0};
    return ::poll(&watch, 1, static_cast<int>(std::ceil(left * 1000.0))) == 0 ? WaitEnd::quiet : WaitEnd::other;
}

}  // namespace

void sleep(double seconds) {
    if (state().test) {
        advance(seconds);
        return;
    }
    // A waiter may hand back early, when its loop is told to end.
    const double deadline = now() + seconds;
    while (now() < deadline && !givingUp()) {
        waitUntil(deadline);
    }
}

void setGiveUp(std::function<bool()> giveUp) { state().giveUp = std::move(giveUp); }

bool givingUp() { return state().giveUp && state().giveUp(); }

void setWaiter(Waiter waiter) { state().waiter = std::move(waiter); }

WaitEnd waitUntil(double deadline, int fd) {
    if (state().test) {
        advance(deadline - now());
        return WaitEnd::other;
    }
    const WaitEnd served = state().waiter ? state().waiter(deadline, fd) : WaitEnd::notServed;
    return served == WaitEnd::notServed ? block(deadline, fd) : served;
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

void resetClock() { state().hook = nullptr; }

void setAdvanceHook(std::function<void(double now)> hook) { state().hook = std::move(hook); }

}  // namespace clk
