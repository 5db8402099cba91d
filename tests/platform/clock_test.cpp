#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

class Clock : public ::testing::Test {
protected:
    void TearDown() override {
        clk::setAdvanceHook(nullptr);
        clk::useRealClock();
    }
};

TEST_F(Clock, TestClockMovesOnlyWhenAdvancedAndTellsTheHook) {
    clk::useTestClock();
    ASSERT_TRUE(clk::isTestClock());
    std::vector<double> seen;
    clk::setAdvanceHook([&](double now) { seen.push_back(now); });
    const double start = clk::now();

    clk::sleep(2.5);
    clk::advance(0.5);
    clk::advance(0);
    clk::advance(-1);
    EXPECT_DOUBLE_EQ(clk::now() - start, 3.0);
    EXPECT_EQ(seen, (std::vector<double>{start + 2.5, start + 3.0, start + 3.0}));
}

TEST_F(Clock, TestClockNeverRunsBackwardsAcrossSwitches) {
    clk::useTestClock();
    clk::advance(10);
    const double before = clk::now();
    clk::useRealClock();
    clk::useTestClock();
    EXPECT_DOUBLE_EQ(clk::now(), before);
}

TEST_F(Clock, RealClockSleeps) {
    std::vector<double> seen;
    clk::setAdvanceHook([&](double now) { seen.push_back(now); });
    const double start = clk::now();
    clk::sleep(0.02);
    clk::advance(5);
    EXPECT_GE(clk::now() - start, 0.02);
    EXPECT_LT(clk::now() - start, 5) << "advance does not move the real clock";
    EXPECT_TRUE(seen.empty());
}

}  // namespace
