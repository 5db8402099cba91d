// The event loop on Qt's application object, and the driver that makes the
// timer controls of the user-interface model tick on it.
#include "platform/events.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "platform/clock.h"
#include "platform/ui.h"

namespace events {

namespace {

// One QTimer per timer control of every loaded panel, kept in step with
// the control's interval and enabled state; a timeout is one model tick.
class TimerDriver : public ui::Observer {
public:
    void panelLoaded(int panel) override {
        for (int control : ui::controlIds(panel)) {
            if (ui::controlKind(panel, control) == ui::Kind::Timer) {
                sync(panel, control);
            }
        }
    }

    void panelDiscarded(int panel) override {
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->first.first == panel) {
                it->second->stop();
                it->second.release()->deleteLater();  // its own timeout may be running
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void panelChanged(int) override {}
    void menuBarChanged(int) override {}

    void controlChanged(int panel, int control) override {
        if (ui::controlKind(panel, control) == ui::Kind::Timer) {
            sync(panel, control);
        }
    }

private:
    using Key = std::pair<int, int>;

    void sync(int panel, int control) {
        std::unique_ptr<QTimer>& timer = timers_[Key{panel, control}];
        if (timer == nullptr) {
            timer = std::make_unique<QTimer>();
            QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, panel, control] { fire(panel, control); });
        }
        const int ms = std::max(1, static_cast<int>(std::lround(ui::interval(panel, control) * 1000.0)));
        if (timer->interval() != ms) {
            timer->setInterval(ms);
        }
        if (!ui::enabled(panel, control)) {
            timer->stop();
        } else if (!timer->isActive()) {
            timer->start();
        }
    }

    // A tick whose callback pumps events must not start the same callback
    // again inside itself; one that falls inside an exchange waits for its
    // end.
    void fire(int panel, int control) {
        const Key key{panel, control};
        if (firing_.contains(key)) {
            return;
        }
        if (inputHeld()) {
            holdTick(key);
            return;
        }
        firing_.insert(key);
        ui::tick(panel, control);
        firing_.erase(key);
    }

    // A blocked loop would give a late timer one tick, not one for each
    // interval missed.
    void holdTick(const Key& key) {
        if (!heldTicks_.insert(key).second) {
            return;
        }
        deliverInput([this, key] {
            heldTicks_.erase(key);
            if (ui::controlExists(key.first, key.second)) {
                fire(key.first, key.second);
            }
        });
    }

    // Owned here: a program that ends with panels still loaded frees them
    // with the driver.
    std::map<Key, std::unique_ptr<QTimer>> timers_;
    std::set<Key> firing_;
    std::set<Key> heldTicks_;
};

// Input that waits for the end of an exchange.
struct HeldInput {
    int holds = 0;
    std::deque<std::function<void()>> waiting;
    bool releasePosted = false;
};

struct Loop {
    QCoreApplication* app = nullptr;
    bool headless = true;
    bool running = false;
    bool quitting = false;
    int quitStatus = 0;
    bool busy = false;
    std::function<void()> viewFactory;
    std::function<void(bool)> busyHook;
    TimerDriver timers;
    HeldInput held;
};

Loop& loop() {
    static Loop l;
    return l;
}

bool displayAvailable() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

void startTimerDriver() {
    ui::addObserver(&loop().timers);
    for (int panel : ui::panelHandles()) {
        loop().timers.panelLoaded(panel);
    }
}

// Delivers the waiting input in order for as long as nothing holds it; an
// action that pumps events lets the next one run inside it, as a person's
// next click would.
void release() {
    HeldInput& held = loop().held;
    held.releasePosted = false;
    while (held.holds == 0 && !held.waiting.empty()) {
        const std::function<void()> action = std::move(held.waiting.front());
        held.waiting.pop_front();
        action();
    }
}

void postRelease() {
    HeldInput& held = loop().held;
    if (held.waiting.empty() || held.releasePosted || loop().app == nullptr) {
        return;
    }
    held.releasePosted = true;
    QTimer::singleShot(0, loop().app, release);
}

QEventLoop::ProcessEventsFlags servedNow() {
    return inputHeld() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}

// Serves events with `flags` until the deadline, or until `fd` (when 0 or
// more) has input.
void serveUntil(double deadline, int fd, QEventLoop::ProcessEventsFlags flags) {
    const double left = deadline - clk::now();
    if (left <= 0) {
        return;
    }
    QEventLoop wait;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
    timer.start(static_cast<int>(std::ceil(left * 1000.0)));
    std::optional<QSocketNotifier> input;
    if (fd >= 0) {
        input.emplace(static_cast<qintptr>(fd), QSocketNotifier::Read);
        QObject::connect(&*input, &QSocketNotifier::activated, &wait, &QEventLoop::quit);
    }
    wait.exec(flags);
}

// The clock's waiter: a delay or a serial read of the program is part of an
// exchange, so it holds a person's input while it serves the rest. A loop
// that is ending, or another thread, cannot serve: the wait then blocks.
bool waitServing(double deadline, int fd) {
    const Loop& l = loop();
    if (l.app == nullptr || l.quitting || QThread::currentThread() != l.app->thread()) {
        return false;
    }
    InputHold hold;
    serveUntil(deadline, fd, QEventLoop::ExcludeUserInputEvents);
    return true;
}

}  // namespace

void init(int& argc, char** argv, bool headless) {
    Loop& l = loop();
    l.headless = headless || qgetenv("MORVETIN_HEADLESS") == "1" || !displayAvailable();
    l.app = QCoreApplication::instance();
    if (l.app == nullptr) {
        // Lives as long as the process: windows and timers may outlive main.
        l.app = l.headless ? new QCoreApplication(argc, argv) : new QApplication(argc, argv);
    }
    l.headless = l.headless || qobject_cast<QApplication*>(l.app) == nullptr;
    if (!l.headless) {
        // The program ends by its own quit, never because its last window
        // closed: a program whose windows are hidden still shows messages.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    startTimerDriver();
    clk::setWaiter(waitServing);
    if (!l.headless && l.viewFactory) {
        l.viewFactory();
    }
}

bool headless() { return loop().headless; }

int run() {
    Loop& l = loop();
    if (l.app == nullptr) {
        l.quitting = false;
        return 1;
    }
    if (!l.quitting) {
        l.running = true;
        l.quitStatus = l.app->exec();
        l.running = false;
    }
    l.quitting = false;
    return l.quitStatus;
}

// Before run, the status is kept and run returns it at once.
void quit(int status) {
    Loop& l = loop();
    l.quitting = true;
    l.quitStatus = status;
    if (l.running) {
        l.app->exit(status);
    }
}

bool running() { return loop().running; }

bool quitting() { return loop().quitting; }

void processEvents() {
    if (!inputHeld()) {
        release();
    }
    if (loop().app != nullptr) {
        QCoreApplication::processEvents(servedNow());
    }
}

// The test clock moves on at once; the real one serves events until the
// time is up (or the program is quitting).
void delayServing(double seconds) {
    Loop& l = loop();
    if (clk::isTestClock() || l.app == nullptr) {
        processEvents();
        clk::sleep(seconds);
        return;
    }
    const double deadline = clk::now() + seconds;
    while (clk::now() < deadline && !l.quitting) {
        serveUntil(deadline, -1, servedNow());
    }
}

InputHold::InputHold() { ++loop().held.holds; }

InputHold::~InputHold() {
    if (--loop().held.holds == 0) {
        postRelease();
    }
}

bool inputHeld() { return loop().held.holds > 0; }

void deliverInput(std::function<void()> action) {
    HeldInput& held = loop().held;
    if (held.holds == 0 && held.waiting.empty()) {
        action();
        return;
    }
    held.waiting.push_back(std::move(action));
    if (held.holds == 0) {
        postRelease();
    }
}

void beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::beep();
    }
}

void setBusy(bool busy) {
    loop().busy = busy;
    if (loop().busyHook) {
        loop().busyHook(busy);
    }
}

bool busy() { return loop().busy; }

void setViewFactory(std::function<void()> factory) { loop().viewFactory = std::move(factory); }

void setBusyHook(std::function<void(bool busy)> hook) { loop().busyHook = std::move(hook); }

}  // namespace events
