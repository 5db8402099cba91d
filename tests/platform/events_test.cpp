#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/ui.h"

namespace {

const char* const kTimerPanel = R"(
panel 1 "Timers" size 100 100
  control 2 timer "" at 0 0 size 10 10 callback eventsTestTick interval 0.01
end
)";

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
        ASSERT_EQ(ui::loadResourceText(kTimerPanel, "events_test.uir"), "");
        ui::reset();
        ui::setStrict(true);
    }

    void TearDown() override {
        EXPECT_TRUE(ui::violations().empty());
        ui::reset();
        ui::setStrict(false);
        clk::useRealClock();
    }

    int ticks = 0;
    std::function<void()> onTick;
};

TEST_F(Events, TimerControlsTickWhileEventsAreServedAndNotWhileSuspended) {
    const int panel = ui::loadPanel(0, 1);
    events::delayServing(0.2);
    EXPECT_GE(ticks, 2);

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

}  // namespace
