/*
 * Turns unit-and-count settings into seconds, times an instrument's own log readings and formats
 * the stamps on them. The timer has no clock of its own: the time is passed in, and each takeDue
 * call hands out at most one reading, so catching up after a gap takes repeated calls until it
 * returns nothing.
 */
#include "sim/logging.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/clock.h"

namespace sim {

namespace {

constexpr std::array<double, 4> kUnitSeconds = {1.0, 60.0, 3600.0, 86400.0};
constexpr std::array<std::string_view, 4> kTimeBaseWords = {"Sec", "Min", "Hr ", "Day"};

std::string formatted(const char* format, int a, int b, int c) {
    char text[16];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

double timeUnitSeconds(int unit, int count) {
    const std::size_t index = unit >= 0 && unit < static_cast<int>(kUnitSeconds.size()) ? unit : 0;
    return kUnitSeconds[index] * count;
}

std::string_view timeBaseWord(int unit) {
    return unit >= 0 && unit < static_cast<int>(kTimeBaseWords.size()) ? kTimeBaseWords[unit] : kTimeBaseWords[0];
}

double logInterval(const InstrumentState& state) {
    return std::max(timeUnitSeconds(state.eventUnit, state.eventTime), 1.0);
}

void LogTimer::start(double now, double interval, int readings) {
    running_ = true;
    // The first reading is due at once: start(100, 60, 3) gives readings at 100, 160 and 220, then
    // the timer stops itself.
    next_ = now;
    interval_ = interval > 0 ? interval : 1.0;
    readings_ = readings;
    taken_ = 0;
}

std::optional<double> LogTimer::takeDue(double now) {
    if (!running_ || next_ > now) return std::nullopt;
    const double due = next_;
    // Steps from the due time, not from `now`, so late calls do not shift the schedule.
    next_ += interval_;
    ++taken_;
    if (readings_ > 0 && taken_ >= readings_) running_ = false;
    return due;
}

Stamp stampAt(double at) {
    using namespace std::chrono;
    // Only the distance from clk::now() is carried over to the system clock, so the two need not
    // share a zero point.
    const auto wall = system_clock::now() + duration_cast<system_clock::duration>(duration<double>(at - clk::now()));
    const std::time_t seconds = system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_mon counts from 0 and tm_year from 1900, so a tm_year of 124 is written as 24.
    return {formatted("%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec),
            formatted("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec),
            formatted("%02d%02d%02d", local.tm_mday, local.tm_mon + 1, local.tm_year % 100)};
}

}  // namespace sim
