// The program's timers on the test clock. Every timer control of the loaded
// panels ticks at its interval as the event loop's timer driver makes it
// tick: through the input queue, so a tick that comes while a callback runs
// waits for its end; a timer whose tick waits stops until that tick has run
// and then goes on at its old times; each release runs what waited when it
// began. Virtual time passes as the ticks' own exchanges take it, and
// between ticks the loop moves it on to the next one that is due.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/ui.h"

namespace livetest {

class TimerLoop : public ui::Observer {
public:
    TimerLoop()
    {
        ui::addObserver(this);
        for (const int panel : ui::panelHandles()) {
            panelLoaded(panel);
        }
        clk::setAdvanceHook([this](double now) { fireDue(now); });
    }

    // A tick still waiting in the input queue does nothing once the loop
    // has gone.
    ~TimerLoop() override
    {
        *alive_ = false;
        clk::setAdvanceHook(nullptr);
        ui::removeObserver(this);
    }

    TimerLoop(const TimerLoop&) = delete;
    TimerLoop& operator=(const TimerLoop&) = delete;

    // Called after every tick that ran.
    void afterEachTick(std::function<void()> observe) { afterTick_ = std::move(observe); }

    // Runs the timers until `done` holds or `seconds` of virtual time have
    // passed; true when `done` came.
    bool runUntil(const std::function<bool()>& done, double seconds)
    {
        const double deadline = clk::now() + seconds;
        for (;;) {
            if (done()) {
                return true;
            }
            if (clk::now() >= deadline) {
                return false;
            }
            const long ranBefore = ticksRun_;
            if (anyWaiting()) {
                events::processEvents();
                if (ticksRun_ != ranBefore) {
                    continue;
                }
            }
            const double next = nextFire();
            if (next < 0) {
                return false;
            }
            clk::advance(std::min(next, deadline) - clk::now());
        }
    }

    void runFor(double seconds)
    {
        runUntil([] { return false; }, seconds);
    }

    void panelLoaded(int panel) override
    {
        for (const int control : ui::controlIds(panel)) {
            if (ui::controlKind(panel, control) == ui::Kind::Timer) {
                sync(panel, control);
            }
        }
    }

    void panelDiscarded(int panel) override
    {
        std::erase_if(tickers_, [panel](const auto& entry) { return entry.first.first == panel; });
    }

    void panelChanged(int) override {}
    void menuBarChanged(int) override {}

    void controlChanged(int panel, int control) override
    {
        if (ui::controlKind(panel, control) == ui::Kind::Timer) {
            sync(panel, control);
        }
    }

private:
    using Key = std::pair<int, int>;

    static constexpr double kShortestInterval = 0.001;  // as the driver's milliseconds

    struct Ticker {
        double interval = 0;
        bool active = false;
        double next = 0;
        bool held = false;  // stopped while its tick waits
        double heldSince = 0;
        bool waiting = false;
    };

    // As the driver keeps a timer in step with its control: a new interval
    // restarts a running timer, a disabled one stops, an enabled one starts.
    void sync(int panel, int control)
    {
        Ticker& ticker = tickers_[Key{panel, control}];
        const double interval = std::max(ui::interval(panel, control), kShortestInterval);
        if (interval != ticker.interval) {
            ticker.interval = interval;
            if (ticker.active) {
                ticker.next = clk::now() + interval;
            }
        }
        if (!ui::enabled(panel, control)) {
            ticker.active = false;
            ticker.held = false;
        } else if (!ticker.active && !ticker.held) {
            ticker.active = true;
            ticker.next = clk::now() + ticker.interval;
        }
    }

    double nextFire() const
    {
        double next = -1;
        for (const auto& [key, ticker] : tickers_) {
            if (ticker.active && (next < 0 || ticker.next < next)) {
                next = ticker.next;
            }
        }
        return next;
    }

    // Fires, in the order of their times, the timers due by `now`.
    void fireDue(double now)
    {
        if (firing_) {
            return;
        }
        firing_ = true;
        for (;;) {
            auto due = tickers_.end();
            for (auto it = tickers_.begin(); it != tickers_.end(); ++it) {
                if (it->second.active && it->second.next <= now &&
                    (due == tickers_.end() || it->second.next < due->second.next)) {
                    due = it;
                }
            }
            if (due == tickers_.end()) {
                break;
            }
            fire(due->first);
        }
        firing_ = false;
    }

    void fire(const Key& key)
    {
        Ticker& ticker = tickers_[key];
        const double firedAt = ticker.next;
        while (ticker.next <= clk::now()) {
            ticker.next += ticker.interval;  // a late timer gets one tick
        }
        if (ticker.waiting) {
            return;
        }
        ticker.waiting = true;
        firing_ = false;  // the tick may run now, and its exchanges take time
        events::deliverInput(events::Input{events::InputKind::tick, key.first, key.second},
                             [this, key, alive = alive_](const events::Input& target) {
                                 if (!*alive) {
                                     return;
                                 }
                                 resume(key);
                                 ++ticksRun_;
                                 if (ui::controlExists(target.panel, target.control) &&
                                     ui::tick(target.panel, target.control) && afterTick_) {
                                     afterTick_();
                                 }
                             });
        firing_ = true;
        const auto still = tickers_.find(key);
        if (still != tickers_.end() && still->second.waiting) {
            still->second.active = false;
            still->second.held = true;
            still->second.heldSince = firedAt;
        }
    }

    // A timer stopped for its waiting tick starts for what is left of its
    // interval, so that its ticks keep their times.
    void resume(const Key& key)
    {
        const auto found = tickers_.find(key);
        if (found == tickers_.end()) {
            return;
        }
        Ticker& ticker = found->second;
        ticker.waiting = false;
        if (!ticker.held) {
            return;
        }
        ticker.held = false;
        ticker.active = true;
        const double since = clk::now() - ticker.heldSince;
        ticker.next = clk::now() + ticker.interval - std::fmod(since, ticker.interval);
    }

    bool anyWaiting() const
    {
        return std::any_of(tickers_.begin(), tickers_.end(), [](const auto& entry) { return entry.second.waiting; });
    }

    std::map<Key, Ticker> tickers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool firing_ = false;
    long ticksRun_ = 0;
    std::function<void()> afterTick_;
};

}  // namespace livetest
