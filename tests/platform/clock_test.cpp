#include <gtest/gtest.h>

#include <chrono>
#include <vector>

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
    // The clock keeps its time across tests, so `start` may be large: the
    // sums are compared within a rounding, not bit for bit.
    constexpr double kRounding = 1e-6;
    EXPECT_NEAR(clk::now() - start, 3.0, kRounding);
    const std::vector<double> expected{2.5, 3.0, 3.0};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i] - start, expected[i], kRounding) << "advance " << i;
    }
}

TEST_F(Clock, TestClockNeverRunsBackwardsAcrossSwitches) {
    clk::useTestClock();
    clk::advance(10);
    const double before = clk::now();
    clk::useRealClock();
    clk::useTestClock();
    EXPECT_DOUBLE_EQ(clk::now(), before);
}

// The real clock moves as the system's steady clock does, and no more.
TEST_F(Clock, RealClockSleeps) {
    std::vector<double> seen;
    clk::setAdvanceHook([&](double now) { seen.push_back(now); });
    const auto steadyStart = std::chrono::steady_clock::now();
    const double start = clk::now();
    clk::sleep(0.02);
    clk::advance(5);
    const double moved = clk::now() - start;
    const double steadyMoved = std::chrono::duration<double>(std::chrono::steady_clock::now() - steadyStart).count();
    EXPECT_GE(moved, 0.02);
    EXPECT_LE(moved, steadyMoved + 1e-6) << "advance does not move the real clock";
    EXPECT_TRUE(seen.empty());
}

}  // namespace
