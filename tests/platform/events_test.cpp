#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {

const char* const kTimerPanel = R"(
panel 1 "Timers" size 100 100
  control 2 timer "" at 0 0 size 10 10 callback eventsTestTick interval 0.01
end
panel 3 "Before" size 100 100
  control 4 button "Go" at 0 0 size 10 10 callback eventsTestGo
  control 5 button "Only here" at 0 20 size 10 10 callback eventsTestOnlyBefore
end
panel 6 "After" size 100 100
  control 7 button "Other" at 0 0 size 10 10 callback eventsTestOnlyBefore2
  control 9 button "Go" at 0 20 size 10 10 callback eventsTestGo
end
menubar 1
  menu 2 "Options"
    item 3 "RS-232" callback eventsTestRs232
    item 4 "Old" callback eventsTestOld
  end
end
menubar 2
  menu 5 "Options"
    item 6 "Other" callback eventsTestOld2
    item 8 "RS-232" callback eventsTestRs232
  end
end
)";

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Serves events, as the loop does, until `done` or a deadline generous
// enough for a busy machine.
bool servedUntil(const std::function<bool()>& done) {
    constexpr double kGenerous = 60.0;
    const auto start = std::chrono::steady_clock::now();
    while (!done() && secondsSince(start) < kGenerous) {
        events::delayServing(0.01);
    }
    return done();
}

class Events : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        events::init(argc, argv, false);
        ui::registerControlCallback("eventsTestTick", [this](int, int, int, int, int) {
            ++ticks;
            if (onTick) {
                onTick();
            }
            return 0;
        });
        for (const char* name : {"eventsTestGo", "eventsTestOnlyBefore", "eventsTestOnlyBefore2"}) {
            ui::registerControlCallback(name, [](int, int, int, int, int) { return 0; });
        }
        for (const char* name : {"eventsTestRs232", "eventsTestOld", "eventsTestOld2"}) {
            ui::registerMenuCallback(name, [](int, int, int) {});
        }
        ASSERT_EQ(ui::loadResourceText(kTimerPanel, "events_test.uir"), "");
        ui::reset();
        ui::setStrict(true);
    }

    void TearDown() override {
        EXPECT_TRUE(ui::violations().empty());
        ui::reset();
        ui::setStrict(false);
        events::resetEvents();
        clk::useRealClock();
    }

    int ticks = 0;
    std::function<void()> onTick;
};

TEST_F(Events, TimerControlsTickWhileEventsAreServedAndNotWhileSuspended) {
    const int panel = ui::loadPanel(0, 1);
    EXPECT_TRUE(servedUntil([&] { return ticks >= 2; }));

    ui::suspendTimers();
    const int before = ticks;
    events::delayServing(0.1);
    EXPECT_EQ(ticks, before);
    ui::resumeTimers();

    ui::setEnabled(panel, 2, false);
    events::delayServing(0.1);
    EXPECT_EQ(ticks, before);
}

TEST_F(Events, QuitFromACallbackEndsRunWithItsStatus) {
    ui::loadPanel(0, 1);
    bool wasRunning = false;
    onTick = [&] {
        wasRunning = events::running();
        events::quit(4);
    };
    EXPECT_EQ(events::run(), 4);
    EXPECT_TRUE(wasRunning);
    EXPECT_FALSE(events::running());
}

TEST_F(Events, QuitBeforeRunReturnsAtOnce) {
    events::quit(3);
    EXPECT_EQ(events::run(), 3);
}

TEST_F(Events, DelayServingOnTheTestClockAdvancesAtOnce) {
    clk::useTestClock();
    const double start = clk::now();
    events::delayServing(30);
    EXPECT_DOUBLE_EQ(clk::now() - start, 30);
}

// ---- waits and a person's input ----


TEST_F(Events, AnExchangeServesEventsButHoldsInputAndTicksUntilItEnds) {
    ui::loadPanel(0, 1);
    std::vector<std::string> delivered;
    onTick = [&] { delivered.push_back("tick"); };
    bool served = false;
    {
        const events::InputHold exchange;
        events::deliverInput([&] { delivered.push_back("first"); });
        QTimer::singleShot(0, [&] {
            served = true;
            events::deliverInput([&] { delivered.push_back("second"); });
        });
        clk::sleep(0.1);
        events::processEvents();
        EXPECT_TRUE(served);
        EXPECT_TRUE(delivered.empty()) << delivered.front() << " ran inside the exchange";
    }
    EXPECT_TRUE(delivered.empty()) << "input waits for the event loop";
    events::processEvents();
    ASSERT_GE(delivered.size(), 3u);
    // The timer's ticks missed during the exchange give one tick.
    EXPECT_EQ(std::vector<std::string>(delivered.begin(), delivered.begin() + 3),
              (std::vector<std::string>{"first", "second", "tick"}));
}

// The times this thread gave up the processor to wait: each wake-up of a
// wait that serves events is one.
long waitsOfThisThread() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// A 10 ms timer whose tick waits for an exchange stops until the tick has
// run, as every tick it gave meanwhile would be dropped; then it goes on.
TEST_F(Events, ATimerWhoseTickWaitsDoesNotWakeTheProgramAndGoesOnAfterTheTick) {
    ui::loadPanel(0, 1);
    events::delayServing(0.05);
    long wakeUps = 0;
    int ticksInside = 0;
    {
        const events::InputHold exchange;
        const int before = ticks;
        const long waitsBefore = waitsOfThisThread();
        clk::sleep(0.3);
        wakeUps = waitsOfThisThread() - waitsBefore;
        ticksInside = ticks - before;
    }
    EXPECT_EQ(ticksInside, 0);
    EXPECT_LT(wakeUps, 10) << "a held timer kept waking the wait";
    const int afterHold = ticks;
    EXPECT_TRUE(servedUntil([&] { return ticks - afterHold >= 5; })) << "the timer did not go on after its held tick";
}

TEST_F(Events, ADelayOfTheProgramHoldsInputAndACallbackWaitingForAButtonTakesIt) {
    bool clicked = false;
    const auto clickSoon = [&] { QTimer::singleShot(10, [&] { events::deliverInput([&] { clicked = true; }); }); };

    clickSoon();
    clk::sleep(0.1);
    EXPECT_FALSE(clicked);
    events::processEvents();
    EXPECT_TRUE(clicked);

    clicked = false;
    clickSoon();
    EXPECT_TRUE(servedUntil([&] { return clicked; }));
}

// ---- one callback at a time ----

using events::Input;
using events::InputKind;

// Delivers a person's commit aimed at `panel` and `control` that records
// `name` when it runs, then runs `then` as its callback's body.
void press(std::vector<std::string>& ran, Input input, const std::string& name,
           std::function<void()> then = {}) {
    events::deliverInput(input, [&ran, name, then](const Input&) {
        ran.push_back(name);
        if (then) {
            then();
            ran.push_back(name + " ends");
        }
    });
}

// A callback waits for a person: its own button runs inside the wait (but
// not inside an exchange of the wait, nor inside its own button's
// callback); every other press and tick waits for the callback's end and
// then runs in the order it came.
TEST_F(Events, OnlyTheOwnInputOfAWaitRunsInsideItAndTheRestRunsAfterItInOrder) {
    clk::useTestClock();
    constexpr int kOwnPanel = 8;
    const Input own{InputKind::commit, kOwnPanel, 3};
    std::vector<std::string> ran;
    press(ran, {InputKind::commit, 7, 1}, "adjust", [&] {
        const events::OwnInput wait([](const Input& input) { return input.panel == kOwnPanel; });
        press(ran, {InputKind::menu, 9, 4}, "menu");
        press(ran, {InputKind::tick, 9, 2}, "tick");
        {
            const events::InputHold exchange;
            press(ran, own, "ok in exchange");
            events::processEvents();
        }
        events::processEvents();
        press(ran, own, "ok", [&] {
            press(ran, own, "ok again");
            events::processEvents();
        });
        events::processEvents();
    });
    EXPECT_EQ(ran, (std::vector<std::string>{"adjust", "ok in exchange", "ok", "ok ends", "ok again", "adjust ends"}));
    events::processEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"adjust", "ok in exchange", "ok", "ok ends", "ok again", "adjust ends",
                                             "menu", "tick"}));
}

// A popup waits for a person: the ticks the program names run inside it,
// also one that came just before it, but never inside an exchange; every
// other tick and press waits for the callback's end, as it does without a
// popup.
TEST_F(Events, TheTicksTheProgramNamesRunInsideAPopup) {
    constexpr int kSessionTimer = 2;
    events::setTicksDuringPopups([](const Input& tick) { return tick.control == kSessionTimer; });
    const Input sessionTick{InputKind::tick, 1, kSessionTimer};
    std::vector<std::string> ran;
    press(ran, {InputKind::menu, 9, 4}, "menu", [&] {
        press(ran, sessionTick, "tick before the box");
        const events::PopupWait box;
        events::processEvents();
        press(ran, {InputKind::tick, 1, 5}, "other tick");
        press(ran, {InputKind::commit, 7, 1}, "press");
        {
            const events::InputHold exchange;
            press(ran, sessionTick, "tick during an exchange");
            events::processEvents();
            ran.push_back("exchange ends");
        }
        events::processEvents();
    });
    events::processEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"menu", "tick before the box", "exchange ends", "tick during an exchange",
                                             "menu ends", "press", "other tick"}));
}

// Input that comes while the waiting input runs waits for the next
// release, so a callback that keeps delivering never holds the rest off.
TEST_F(Events, AReleaseRunsWhatWaitedWhenItBeganAndNothingInsideAnother) {
    std::vector<std::string> ran;
    {
        const events::InputHold exchange;
        press(ran, {InputKind::tick, 1, 1}, "first tick", [&] {
            press(ran, {InputKind::tick, 1, 1}, "second tick");
            events::processEvents();
        });
        press(ran, {InputKind::tick, 1, 2}, "other timer");
    }
    events::processEvents();
    events::processEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"first tick", "first tick ends", "other timer", "second tick"}));
}

// A tick that comes while a release runs waits for the next one, so the
// loop serves its events in between: a timer whose callback is long enough
// for it to tick again never holds the loop.
TEST_F(Events, ATickThatComesDuringAReleaseWaitsForTheLoopToServeFirst) {
    std::vector<std::string> ran;
    {
        const events::InputHold exchange;
        press(ran, {InputKind::tick, 1, 1}, "tick", [&] {
            QTimer::singleShot(0, [&] { ran.push_back("served"); });
            press(ran, {InputKind::tick, 1, 1}, "next tick");
        });
        press(ran, {InputKind::tick, 1, 2}, "other timer");
    }
    ASSERT_TRUE(servedUntil([&] { return ran.size() == 5; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"tick", "tick ends", "other timer", "served", "next tick"}));
}

// A person's input that waits runs before the ticks that wait, also one
// made while a tick ran: it is answered after the one tick that ran when
// it came, never after those that waited behind it.
TEST_F(Events, APersonsInputRunsBeforeTheTicksThatWait) {
    std::vector<std::string> ran;
    {
        const events::InputHold exchange;
        press(ran, {InputKind::tick, 1, 1}, "scan", [&] { press(ran, {InputKind::commit, 2, 1}, "stop"); });
        press(ran, {InputKind::tick, 1, 2}, "upload");
        press(ran, {InputKind::menu, 3, 1}, "menu");
        press(ran, {InputKind::value, 2, 2}, "value");
    }
    ASSERT_TRUE(servedUntil([&] { return ran.size() == 6; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"menu", "value", "scan", "scan ends", "stop", "upload"}));
}

// Start-up runs as a callback: a press during its wait runs after it.
TEST_F(Events, APressDuringStartUpRunsOnceStartUpHasEnded) {
    std::vector<std::string> ran;
    events::runAsCallback([&] {
        QTimer::singleShot(10, [&] { press(ran, {InputKind::commit, 1, 2}, "connect"); });
        events::delayServing(0.2);
        ran.push_back("start-up ends");
    });
    ASSERT_TRUE(servedUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"start-up ends", "connect"}));
}

// Presses on a panel and its menu bar that a callback replaces before they
// run go to the replacement's control, menu item and close box of the same
// callback; one with no counterpart keeps its old target, which no longer
// exists.
TEST_F(Events, APressOnAReplacedPanelGoesToTheReplacementsControlOfTheSameCallback) {
    const int before = ui::loadPanel(0, 3);
    const int beforeBar = ui::loadMenuBar(before, 1);
    const std::vector<Input> pressed = {
        {InputKind::commit, before, 4},
        {InputKind::commit, before, 5},
        {InputKind::menu, beforeBar, 3},
        {InputKind::menu, beforeBar, 4},
        {InputKind::close, before},
    };
    std::vector<Input> targets;
    int after = 0;
    int afterBar = 0;
    events::deliverInput({InputKind::commit, 50, 1}, [&](const Input&) {
        for (const Input& input : pressed) {
            events::deliverInput(input, [&](const Input& target) { targets.push_back(target); });
        }
        ui::discardPanel(before);
        after = ui::loadPanel(0, 6);
        afterBar = ui::loadMenuBar(after, 2);
        events::panelReplaced(before, after);
    });
    ASSERT_TRUE(servedUntil([&] { return targets.size() == pressed.size(); }));
    EXPECT_EQ(targets, (std::vector<Input>{
                           {InputKind::commit, after, 9},
                           pressed[1],
                           {InputKind::menu, afterBar, 8},
                           pressed[3],
                           {InputKind::close, after},
                       }));
}

// QUIT pressed inside a callback ends its waits at once and runs before
// the input that came earlier; pressed on a panel that has been replaced,
// it goes to the new panel's QUIT. Connect only ends waits for a person.
TEST_F(Events, QuitEndsTheRunningWaitAndGoesToTheQuitOfThePanelThatReplacedItsOwn) {
    constexpr int kQuit = 2;
    int mainPanel = ui::loadPanel(0, 1);
    events::setRoles(
        [&](const Input& input) {
            if (input.panel != mainPanel) {
                return events::Role::none;
            }
            return input.control == kQuit ? events::Role::quit : events::Role::connect;
        });

    constexpr double kLongDelay = 120.0;
    std::vector<std::string> ran;
    Input quitTarget;
    double waited = -1;
    press(ran, {InputKind::commit, 50, 1}, "going online", [&] {
        press(ran, {InputKind::menu, 9, 4}, "menu");
        events::deliverInput({InputKind::commit, mainPanel, 5}, [&](const Input&) { ran.push_back("connect"); });
        EXPECT_TRUE(events::waitEnding());
        EXPECT_FALSE(events::quitPressed());
        events::deliverInput({InputKind::commit, mainPanel, kQuit}, [&](const Input& target) {
            quitTarget = target;
            ran.push_back("quit");
        });
        EXPECT_TRUE(events::quitPressed());
        EXPECT_TRUE(clk::givingUp());
        const auto start = std::chrono::steady_clock::now();
        events::delayServing(kLongDelay);
        waited = secondsSince(start);
        const int replaced = mainPanel;
        ui::discardPanel(mainPanel);
        mainPanel = ui::loadPanel(0, 1);
        events::panelReplaced(replaced, mainPanel);
    });
    events::processEvents();
    EXPECT_LT(waited, kLongDelay / 2) << "the delay was not cut short";
    EXPECT_EQ(ran, (std::vector<std::string>{"going online", "going online ends", "quit", "menu", "connect"}));
    EXPECT_EQ(quitTarget, (Input{InputKind::commit, mainPanel, kQuit}));
    EXPECT_FALSE(events::quitPressed());
    EXPECT_FALSE(events::waitEnding());
}

// Presses of the Connect button on a panel of its own, each noting how its
// turn came: with its target, or taken and why.
class ConnectPresses {
public:
    static constexpr int kConnect = 5;

    ConnectPresses() : panel_(ui::loadPanel(0, 1)) {
        events::setRoles([this](const Input& input) {
            return input.panel == panel_ ? events::Role::connect : events::Role::none;
        });
    }

    // Made at `pressed` on the clock; without it, as it comes.
    void press(const std::string& name, std::function<void()> then = {},
               std::optional<double> pressed = std::nullopt) {
        events::deliverInput(
            {InputKind::commit, panel_, kConnect},
            [this, name, then](const Input& target) {
                const std::string& why = events::whyTaken();
                ran.push_back(ui::panelExists(target.panel) ? name : name + " taken: " + why);
                if (then) {
                    then();
                    ran.push_back(name + " ends");
                }
            },
            pressed);
    }

    std::vector<std::string> ran;

private:
    int panel_;
};

// A wait that takes Connect as its own stop button ends on it, and the
// presses it took do not run afterwards; what else came still runs. Each
// taken press still gets its turn, with a target that does not exist and
// the reason, so that a client that sent it gets its one reply.
TEST_F(Events, AWaitThatTakesConnectPressesEndsOnThemAndTheyDoNotRunAfterIt) {
    ConnectPresses connect;
    std::vector<std::string>& ran = connect.ran;
    // Each press made well apart from the one before: none is a double click.
    const double apart = 2 * events::doubleClickInterval();
    const double first = clk::now();
    press(ran, {InputKind::commit, 50, 1}, "dial", [&] {
        connect.press("connect", {}, first);
        press(ran, {InputKind::menu, 9, 4}, "menu");
        connect.press("connect again", {}, first + apart);
        EXPECT_TRUE(events::waitEnding());
        events::takeConnectPresses("dialling");
        EXPECT_FALSE(events::waitEnding());
    });
    events::processEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"dial", "dial ends", "connect taken: dialling", "menu",
                                             "connect again taken: dialling"}));
    connect.press("connect later", {}, first + 2 * apart);
    events::processEvents();
    EXPECT_EQ(ran.back(), "connect later");
}

// The second click of a double click on Connect is taken: a Connect press
// made within the double-click interval of the one before it, counted
// between the presses themselves, however long the first one's action
// runs (a KRT581's Disconnect takes seconds) and whenever the press is
// read. A later press runs once the first has ended.
TEST_F(Events, TheSecondClickOfADoubleClickOnConnectIsTaken) {
    clk::useTestClock();
    const double interval = events::doubleClickInterval();
    ASSERT_GT(interval, 0.0);
    constexpr double kLongDisconnect = 4.0;
    const struct {
        const char* when;
        double after;  // seconds after the first press was made
        bool whileTheFirstRuns;
        bool runs;
    } cases[] = {
        {"within the interval, read while the first runs", interval * 0.9, true, false},
        {"within the interval, read once the first has ended", interval * 0.9, false, false},
        {"after the interval, while the first runs", interval * 1.1, true, true},
        {"after the interval, once the first has ended", interval * 1.1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        ConnectPresses connect;
        const double first = clk::now();
        const double second = first + c.after;
        connect.press("disconnect", [&] {
            if (c.whileTheFirstRuns) {
                clk::advance(c.after);
                connect.press("connect", {}, second);
                EXPECT_EQ(events::waitEnding(), c.runs) << "only a press that runs ends a wait";
            }
            clk::advance(kLongDisconnect);
        });
        if (!c.whileTheFirstRuns) {
            connect.press("connect", {}, second);
        }
        events::processEvents();
        EXPECT_EQ(connect.ran,
                  (std::vector<std::string>{
                      "disconnect", "disconnect ends",
                      c.runs ? "connect" : "connect taken: the second click of a double click on Connect was dropped"}));
        EXPECT_FALSE(events::waitEnding());
        events::resetEvents();
    }
    EXPECT_EQ(events::whyTaken(), "");
}

// A press is timed from its input event's time stamp, on the display's
// own clock: read late, it keeps the time it was made. A press with no
// stamp is made as it comes.
TEST_F(Events, PressesAreTimedFromTheirEventsTimeStamps) {
    clk::useTestClock();
    // Within a rounding: the clock may start from a large time.
    constexpr double kRounding = 1e-6;
    const double readAt = clk::now();
    const double first = events::pressTime(1000);
    EXPECT_NEAR(first, readAt, kRounding) << "read as it was made";
    clk::advance(3.0);
    EXPECT_NEAR(events::pressTime(1500) - first, 0.5, kRounding) << "read 3 s late";
    EXPECT_DOUBLE_EQ(events::pressTime(0), clk::now());
}

// The display's clock counts milliseconds in 32 bits: after it wraps, a
// press is still timed after the one before it.
TEST_F(Events, PressesAreTimedAcrossTheWrapOfTheDisplaysClock) {
    clk::useTestClock();
    constexpr double kRounding = 1e-6;
    constexpr std::uint64_t kLastBeforeWrap = 0xFFFFFFFFu;
    const double before = events::pressTime(kLastBeforeWrap - 500);
    clk::advance(1.0);
    EXPECT_NEAR(events::pressTime(499) - before, 1.0, kRounding);
}

// COM3 on a pseudo-terminal whose master side the test holds.
class ServedRead : public Events {
protected:
    void SetUp() override {
        Events::SetUp();
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        ::setenv("MORVETIN_COM3", ::ptsname(master), 1);
        ASSERT_EQ(serial::open(kCom, {}), 0);
        ASSERT_EQ(serial::setTimeout(kCom, kTimeout), 0);
    }

    void TearDown() override {
        serial::close(kCom);
        if (master >= 0) {
            ::close(master);
        }
        ::unsetenv("MORVETIN_COM3");
        Events::TearDown();
    }

    static constexpr int kCom = 3;
    // Far beyond what a byte or a hang-up takes to come, even on a busy
    // machine: a read that ends before half of it ended on what came.
    static constexpr double kTimeout = 120;
    int master = -1;
};

TEST_F(ServedRead, AReadServesEventsAndEndsWhenTheByteComes) {
    bool served = false;
    QTimer::singleShot(10, [&] { served = true; });
    QTimer::singleShot(50, [&] { ASSERT_EQ(::write(master, "x", 1), 1); });
    const auto start = std::chrono::steady_clock::now();

    EXPECT_EQ(serial::readByte(kCom), 'x');

    EXPECT_TRUE(served);
    EXPECT_LT(secondsSince(start), kTimeout / 2);
}

TEST_F(ServedRead, AHangUpEndsAServedRead) {
    QTimer::singleShot(20, [&] {
        ::close(master);
        master = -1;
    });
    const auto start = std::chrono::steady_clock::now();

    EXPECT_EQ(serial::readByte(kCom), serial::kErrIo);

    EXPECT_LT(secondsSince(start), kTimeout / 2);
}

// A read on a device that stays quiet times out at its deadline (the wait
// tells it so, with no read of the device), and a byte that comes just
// after it is the next read's.
TEST_F(ServedRead, AReadOnAQuietDeviceTimesOutAndTheByteAfterItIsTheNextReads) {
    ASSERT_EQ(serial::setTimeout(kCom, 0.1), 0);
    for (const char byte : {'a', 'b'}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(serial::readByte(kCom), serial::kErrTimeout);
        EXPECT_GE(secondsSince(start), 0.09);
        ASSERT_EQ(::write(master, &byte, 1), 1);
        EXPECT_EQ(serial::readByte(kCom), byte);
    }
}

TEST_F(ServedRead, InputBetweenReadsWaitsForTheNextAndAPortOpenedAgainIsStillWatched) {
    QTimer::singleShot(20, [&] { ASSERT_EQ(::write(master, "x", 1), 1); });
    EXPECT_EQ(serial::readByte(kCom), 'x');

    // Comes while no read waits: events are served, the byte stays.
    ASSERT_EQ(::write(master, "y", 1), 1);
    events::delayServing(0.1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(serial::readByte(kCom), 'y');
    EXPECT_LT(secondsSince(start), kTimeout / 2);

    serial::close(kCom);
    ASSERT_EQ(serial::open(kCom, {}), 0);
    ASSERT_EQ(serial::setTimeout(kCom, kTimeout), 0);
    QTimer::singleShot(20, [&] { ASSERT_EQ(::write(master, "z", 1), 1); });
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(serial::readByte(kCom), 'z');
    EXPECT_LT(secondsSince(start), kTimeout / 2);
}

}  // namespace
