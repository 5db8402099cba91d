// The event loop on Qt's application object, and the driver that makes the
// timer controls of the user-interface model tick on it.
#include "platform/events.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "platform/waits.h"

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
        for (auto it = tickers_.begin(); it != tickers_.end();) {
            if (it->first.first == panel) {
                it->second.timer->stop();
                it->second.timer.release()->deleteLater();  // its own timeout may be running
                it = tickers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void panelChanged(int) override {}
    void menuBarChanged(int) override {}

    // The ticks that waited are dropped: their timers go on.
    void dropWaitingTicks() {
        for (const Key& key : std::set<Key>(waiting_)) {
            resume(key);
        }
        waiting_.clear();
    }

    void controlChanged(int panel, int control) override {
        if (ui::controlKind(panel, control) == ui::Kind::Timer) {
            sync(panel, control);
        }
    }

private:
    using Key = std::pair<int, int>;
    using Clock = std::chrono::steady_clock;

    struct Ticker {
        std::unique_ptr<QTimer> timer;
        int ms = 0;              // the control's interval
        bool held = false;       // stopped while its tick waits
        bool realign = false;    // started for the rest of an interval
        Clock::time_point heldSince;
    };

    void sync(int panel, int control) {
        Ticker& ticker = tickers_[Key{panel, control}];
        if (ticker.timer == nullptr) {
            ticker.timer = std::make_unique<QTimer>();
            QObject::connect(ticker.timer.get(), &QTimer::timeout, ticker.timer.get(),
                             [this, panel, control] { fire(panel, control); });
        }
        const int ms = std::max(1, static_cast<int>(std::lround(ui::interval(panel, control) * 1000.0)));
        if (ms != ticker.ms) {
            ticker.ms = ms;
            if (!ticker.held) {
                keepInterval(ticker);
            }
        }
        if (!ui::enabled(panel, control)) {
            ticker.timer->stop();
            ticker.held = false;
            keepInterval(ticker);
        } else if (!ticker.timer->isActive() && !ticker.held) {
            ticker.timer->start();
        }
    }

    // A tick waits while a callback runs; a late timer gets one tick, not
    // one for each interval missed. The timer stops while its tick waits,
    // as the ticks it would give meanwhile are dropped anyway and each
    // would wake the program, and goes on in step once the tick has run.
    void fire(int panel, int control) {
        const Key key{panel, control};
        const auto found = tickers_.find(key);
        if (found == tickers_.end()) {
            return;
        }
        if (found->second.realign) {
            keepInterval(found->second);
        }
        if (waiting_.insert(key).second) {
            deliverInput(Input{InputKind::tick, panel, control}, [this, key](const Input& target) {
                waiting_.erase(key);
                resume(key);
                if (ui::controlExists(target.panel, target.control)) {
                    ui::tick(target.panel, target.control);
                }
            });
        }
        // What ran meanwhile may have discarded the panel.
        const auto still = tickers_.find(key);
        if (waiting_.count(key) != 0 && still != tickers_.end()) {
            still->second.timer->stop();
            still->second.held = true;
            still->second.heldSince = Clock::now();
        }
    }

    // Gives the timer the control's interval again (which restarts it when
    // it runs: at a tick, it keeps its times).
    static void keepInterval(Ticker& ticker) {
        ticker.realign = false;
        if (ticker.timer->interval() != ticker.ms) {
            ticker.timer->setInterval(ticker.ms);
        }
    }

    // Starts a timer stopped for its waiting tick for what is left of its
    // interval, so that its ticks keep their times.
    void resume(const Key& key) {
        const auto found = tickers_.find(key);
        if (found == tickers_.end() || !found->second.held) {
            return;
        }
        Ticker& ticker = found->second;
        ticker.held = false;
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - ticker.heldSince);
        ticker.timer->start(ticker.ms - static_cast<int>(since.count() % ticker.ms));
        ticker.realign = true;
    }

    // Owned here: a program that ends with panels still loaded frees them
    // with the driver.
    std::map<Key, Ticker> tickers_;
    std::set<Key> waiting_;
};

// Input that waits, in the order it came; `number` tells a release which
// input was there when it began. A press keeps the callback of its target
// and, for a menu item, the panel of its menu bar, to find its target again
// once that panel has been replaced. A press a wait has taken as its own
// still gets its turn, with a target that no longer exists, so that whoever
// sent it hears back, with why it was taken, and the press does nothing.
struct Waiting {
    long number = 0;
    Input input;
    Role role = Role::none;
    std::string callback;
    int menuPanel = 0;
    std::function<void(const Input&)> action;
    std::string takenBecause;
    bool taken() const { return !takenBecause.empty(); }
};

// A callback's wait for a person and the depth of callbacks it runs at.
struct Wait {
    std::function<bool(const Input&)> own;
    int depth = 0;
};

struct Dispatch {
    int holds = 0;
    int depth = 0;  // callbacks running, one inside the other's wait
    std::vector<Wait> waits;
    std::deque<Waiting> waiting;
    long nextNumber = 0;
    bool releasePosted = false;
    int quitPresses = 0;
    int connectPresses = 0;
    // Why the press whose action runs was taken; "" for one not taken.
    std::string runningTakenBecause;
    // When the last Connect press that was not taken was made, on the clock.
    double lastConnectPressed = -std::numeric_limits<double>::infinity();
    // The least time seen between an input event's time stamp (seconds of
    // the display's clock) and its arrival on the program's clock: events
    // come after they happen, so the least is nearest to the clocks' offset.
    double leastStampLag = std::numeric_limits<double>::infinity();
    // The last stamp seen: one below it means the display's clock began
    // again (its 32-bit count of milliseconds wraps every 49.7 days).
    std::uint64_t lastStamp = 0;
    std::function<Role(const Input&)> roleOf;
    // The depths of the callbacks whose popups wait for a person, innermost
    // last, and which ticks run inside them.
    std::vector<int> popupDepths;
    std::function<bool(const Input&)> ticksDuringPopups;
    std::map<int, int> replacements;  // a discarded panel and the one built in its place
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
    Dispatch input;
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

bool quits(Role role) { return role == Role::quit || role == Role::close; }

// A tick the program runs inside the popup that the running callback waits
// on.
bool runsInPopup(const Input& input) {
    const Dispatch& d = loop().input;
    return input.kind == InputKind::tick && !d.popupDepths.empty() && d.popupDepths.back() == d.depth &&
           d.ticksDuringPopups && !waitEnding() && d.ticksDuringPopups(input);
}

// Whether `input` may run here and now: outside every callback, or as the
// own input of the wait of the callback running while that wait is not
// ending, and never inside an exchange. A value is no callback.
bool runsNow(const Input& input, Role role) {
    const Dispatch& d = loop().input;
    if (d.holds > 0) {
        return false;
    }
    if (d.depth == 0 || input.kind == InputKind::value || runsInPopup(input)) {
        return true;
    }
    if (quits(role) || d.waits.empty() || waitEnding()) {
        return false;
    }
    const Wait& wait = d.waits.back();
    return wait.depth == d.depth && wait.own(input);
}

bool targetExists(const Input& input) {
    switch (input.kind) {
    case InputKind::commit:
    case InputKind::tick:
    case InputKind::value: return ui::controlExists(input.panel, input.control);
    case InputKind::close: return ui::panelExists(input.panel);
    case InputKind::menu: return ui::menuBarExists(input.panel);
    case InputKind::other: return true;
    }
    return true;
}

bool isTick(const Waiting& entry) { return entry.input.kind == InputKind::tick; }

std::string menuItemCallback(int menuBar, int item) {
    for (const ui::MenuItemInfo& info : ui::menuItems(menuBar)) {
        if (info.item == item) {
            return info.callback;
        }
    }
    return {};
}

// Notes what finds a press's target again on a panel built in place of its own.
void noteTarget(Waiting& entry) {
    const Input& input = entry.input;
    if (input.kind == InputKind::commit && ui::controlExists(input.panel, input.control)) {
        entry.callback = ui::callbackName(input.panel, input.control);
    } else if (input.kind == InputKind::menu && ui::menuBarExists(input.panel)) {
        entry.callback = menuItemCallback(input.panel, input.control);
        entry.menuPanel = ui::menuBarPanel(input.panel);
    }
}

// The panel that stands where `panel` stood, through every replacement
// since; 0 when none does.
int standIn(int panel) {
    const std::map<int, int>& replacements = loop().input.replacements;
    while (!ui::panelExists(panel)) {
        const auto next = replacements.find(panel);
        if (next == replacements.end()) {
            return 0;
        }
        panel = next->second;
    }
    return panel;
}

std::optional<Input> controlWithCallback(int panel, const std::string& callback) {
    for (const int control : ui::controlIds(panel)) {
        if (ui::callbackName(panel, control) == callback) {
            return Input{InputKind::commit, panel, control};
        }
    }
    return std::nullopt;
}

std::optional<Input> menuItemWithCallback(int panel, const std::string& callback) {
    for (const int menuBar : ui::menuBarHandles()) {
        if (ui::menuBarPanel(menuBar) != panel) {
            continue;
        }
        for (const ui::MenuItemInfo& info : ui::menuItems(menuBar)) {
            if (!info.isMenu && info.callback == callback) {
                return Input{InputKind::menu, menuBar, info.item};
            }
        }
    }
    return std::nullopt;
}

bool isPress(const Input& input) {
    return input.kind == InputKind::commit || input.kind == InputKind::close || input.kind == InputKind::menu;
}

// The input's target, or for a press whose panel has been replaced since
// it came, the same target on the replacement, where it has one.
Input targetOf(const Waiting& entry) {
    const Input& input = entry.input;
    if (entry.taken()) {
        return Input{input.kind, 0, input.control};  // handles count from 1
    }
    if (!isPress(input) || targetExists(input)) {
        return input;
    }
    const bool menu = input.kind == InputKind::menu;
    const int panel = standIn(menu ? entry.menuPanel : input.panel);
    if (panel == 0) {
        return input;
    }
    if (input.kind == InputKind::close) {
        return Input{InputKind::close, panel};
    }
    if (entry.callback.empty()) {
        return input;
    }
    const std::optional<Input> found =
        menu ? menuItemWithCallback(panel, entry.callback) : controlWithCallback(panel, entry.callback);
    return found.value_or(input);
}

constexpr char kSecondClick[] = "the second click of a double click on Connect was dropped";

// A press taken by a wait: it does nothing when its turn comes.
void take(Waiting& entry, const std::string& why) {
    entry.role = Role::none;
    entry.takenBecause = why;
}

void forget(Role role) {
    Dispatch& d = loop().input;
    if (quits(role)) {
        --d.quitPresses;
    } else if (role == Role::connect) {
        --d.connectPresses;
    }
}

void postRelease();

// A callback counts as running from its start until it returns; then what
// waits for it may run.
struct Running {
    Running() { ++loop().input.depth; }
    ~Running() {
        --loop().input.depth;
        postRelease();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

// Keeps, while an input's action runs, why it was taken.
class RunningInput {
public:
    explicit RunningInput(const Waiting& entry) : outer_(std::move(loop().input.runningTakenBecause)) {
        loop().input.runningTakenBecause = entry.takenBecause;
    }
    ~RunningInput() { loop().input.runningTakenBecause = std::move(outer_); }
    RunningInput(const RunningInput&) = delete;
    RunningInput& operator=(const RunningInput&) = delete;

private:
    std::string outer_;
};

// Runs one input.
void run(Waiting entry) {
    forget(entry.role);
    const Input target = targetOf(entry);
    const RunningInput taken(entry);
    if (entry.input.kind == InputKind::value) {
        entry.action(target);
        return;
    }
    const Running running;
    entry.action(target);
}

// Of the input that waited when the release began and may run now, the
// next: a person's before any timer's tick, each in the order it came.
std::deque<Waiting>::iterator nextToRun(long before) {
    std::deque<Waiting>& waiting = loop().input.waiting;
    const auto runnable = [before](const Waiting& w) { return w.number < before && runsNow(w.input, w.role); };
    const auto person = std::find_if(waiting.begin(), waiting.end(),
                                     [&](const Waiting& w) { return !isTick(w) && runnable(w); });
    return person != waiting.end() ? person : std::find_if(waiting.begin(), waiting.end(), runnable);
}

// A person's input that came once the release had begun and may run now.
bool personCameSince(long since) {
    const std::deque<Waiting>& waiting = loop().input.waiting;
    return std::any_of(waiting.begin(), waiting.end(), [since](const Waiting& w) {
        return w.number >= since && !isTick(w) && runsNow(w.input, w.role);
    });
}

// Runs the input that waited when the release began and may run now; what
// comes meanwhile waits for the next release, so two timers never hold each
// other off. A person's input that comes meanwhile ends the release, so
// that it runs next, before the ticks that still wait.
void release() {
    Dispatch& d = loop().input;
    d.releasePosted = false;
    const long before = d.nextNumber;
    for (;;) {
        if (personCameSince(before)) {
            postRelease();
            return;
        }
        const auto next = nextToRun(before);
        if (next == d.waiting.end()) {
            return;
        }
        Waiting entry = std::move(*next);
        d.waiting.erase(next);
        run(std::move(entry));
    }
}

void postRelease() {
    Dispatch& d = loop().input;
    if (d.waiting.empty() || d.releasePosted || loop().app == nullptr) {
        return;
    }
    d.releasePosted = true;
    QTimer::singleShot(0, loop().app, release);
}

bool runnableWaits() {
    const Dispatch& d = loop().input;
    return std::any_of(d.waiting.begin(), d.waiting.end(),
                       [](const Waiting& w) { return runsNow(w.input, w.role); });
}

// A QUIT press ends the waits that serve events: each looks after every
// event it serves.
void noteRole(Role role) {
    Dispatch& d = loop().input;
    if (quits(role)) {
        ++d.quitPresses;
    } else if (role == Role::connect) {
        ++d.connectPresses;
    }
}

// A wait that serves events gives up once QUIT has been pressed or the
// program is ending.
bool waitGivesUp() { return quitPressed() || loop().quitting; }

// The clock's waiter: a delay or a serial read of the program is part of an
// exchange, so it holds input while it serves the rest (a person's input
// reaches the program, which keeps it for later, and QUIT ends the wait). A
// loop that is ending, or another thread, cannot serve: the wait then
// blocks.
clk::WaitEnd waitServing(double deadline, int fd) {
    const Loop& l = loop();
    if (l.app == nullptr || l.quitting || QThread::currentThread() != l.app->thread()) {
        return clk::WaitEnd::notServed;
    }
    InputHold hold;
    return waits::serveUntil(deadline, fd, waitGivesUp);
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
    serial::setClosingHook(waits::deviceClosing);
    clk::setGiveUp(quitPressed);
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
    release();
    if (loop().app != nullptr) {
        QCoreApplication::processEvents();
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
    while (clk::now() < deadline && !l.quitting && !quitPressed()) {
        waits::serveUntil(deadline, -1, waitGivesUp);
    }
}

void setRoles(std::function<Role(const Input&)> roleOf) { loop().input.roleOf = std::move(roleOf); }

void panelReplaced(int discarded, int replacement) { loop().input.replacements[discarded] = replacement; }

InputHold::InputHold() { ++loop().input.holds; }

InputHold::~InputHold() {
    if (--loop().input.holds == 0) {
        postRelease();
    }
}

bool inputHeld() { return loop().input.holds > 0; }

double pressTime(std::uint64_t stampMilliseconds) {
    constexpr double kMillisecond = 0.001;
    const double now = clk::now();
    if (stampMilliseconds == 0) {
        return now;  // an event made by the program, with no time stamp
    }
    const double stamp = static_cast<double>(stampMilliseconds) * kMillisecond;
    Dispatch& d = loop().input;
    if (stampMilliseconds < d.lastStamp) {
        d.leastStampLag = now - stamp;
    }
    d.lastStamp = stampMilliseconds;
    d.leastStampLag = std::min(d.leastStampLag, now - stamp);
    return stamp + d.leastStampLag;
}

// QUIT and close wait before all else: what came before them would only
// give up. A Connect press within the double-click interval of the one
// before it is the second click of a double click: it is taken.
void deliverInput(const Input& input, std::function<void(const Input& target)> action,
                  std::optional<double> pressed) {
    Dispatch& d = loop().input;
    Waiting entry{d.nextNumber++, input, d.roleOf ? d.roleOf(input) : Role::none, {}, 0, std::move(action), {}};
    if (entry.role == Role::connect) {
        const double at = pressed.value_or(clk::now());
        if (at - d.lastConnectPressed < doubleClickInterval()) {
            take(entry, kSecondClick);
        } else {
            d.lastConnectPressed = at;
        }
    }
    const Role role = entry.role;
    noteTarget(entry);
    noteRole(role);
    if (runsNow(input, role) && !runnableWaits()) {
        run(std::move(entry));
        return;
    }
    if (quits(role)) {
        d.waiting.push_front(std::move(entry));
    } else {
        d.waiting.push_back(std::move(entry));
    }
    postRelease();
}

void deliverInput(std::function<void()> action) {
    deliverInput(Input{}, [action = std::move(action)](const Input&) { action(); });
}

void runAsCallback(const std::function<void()>& action) {
    const Running running;
    action();
}

void runOnceRunning(std::function<void()> action) {
    QTimer::singleShot(0, loop().app, [action = std::move(action)] { deliverInput(action); });
}

OwnInput::OwnInput(std::function<bool(const Input&)> own) {
    Dispatch& d = loop().input;
    d.waits.push_back(Wait{std::move(own), d.depth});
    postRelease();
}

OwnInput::~OwnInput() { loop().input.waits.pop_back(); }

PopupWait::PopupWait() {
    Dispatch& d = loop().input;
    d.popupDepths.push_back(d.depth);
    postRelease();
}

PopupWait::~PopupWait() { loop().input.popupDepths.pop_back(); }

void setTicksDuringPopups(std::function<bool(const Input& tick)> runs) {
    loop().input.ticksDuringPopups = std::move(runs);
}

bool waitEnding() {
    const Dispatch& d = loop().input;
    return d.quitPresses > 0 || d.connectPresses > 0 || loop().quitting;
}

void takeConnectPresses(const std::string& why) {
    Dispatch& d = loop().input;
    for (Waiting& w : d.waiting) {
        if (w.role == Role::connect) {
            take(w, why);
        }
    }
    d.connectPresses = 0;
}

const std::string& whyTaken() { return loop().input.runningTakenBecause; }

// Qt's own default where no desktop says.
double doubleClickInterval() {
    constexpr double kQtDefaultSeconds = 0.4;
    constexpr double kMillisecond = 0.001;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return kQtDefaultSeconds;
    }
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() * kMillisecond;
}

bool quitPressed() { return loop().input.quitPresses > 0; }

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

void resetEvents() {
    Loop& l = loop();
    l.timers.dropWaitingTicks();
    l.input = Dispatch{};
    l.quitting = false;
    l.quitStatus = 0;
    setBusy(false);
}

}  // namespace events
