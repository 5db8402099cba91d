// How the pressure a simulated instrument measures moves with time, in the
// unit the instrument shows: held, ramped, swinging, leaking away, or
// stepping through a list of values as a calibration run meets them; or
// moving a step each time the instrument is asked for its pressure, so
// that every reading differs from the one before by that step however
// long it took.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Profile {
public:
    struct Step {
        double value;
        double seconds;
    };

    // Today's reading, held for good.
    static Profile fixed(double value);
    // From `from` to `to` over `seconds`, then held at `to`.
    static Profile ramp(double from, double to, double seconds);
    static Profile sine(double mean, double amplitude, double period);
    // Falls from `start` by `dropPerMinute` every minute.
    static Profile leak(double start, double dropPerMinute);
    // Each value held for its seconds, the list repeated.
    static Profile steps(std::vector<Step> steps);
    // `from` until the pressure is first asked for, then `step` more each
    // time it is asked for.
    static Profile perReading(double from, double step);

    // "static:VALUE", "ramp:FROM:TO:SECONDS", "sine:MEAN:AMPLITUDE:PERIOD",
    // "leak:START:DROP_PER_MINUTE", "steps:V1@S1,V2@S2,..." or
    // "per-reading:FROM:STEP"; nothing, with `error` saying why, when the
    // text is none of them.
    static std::optional<Profile> parse(std::string_view text, std::string& error);

    // The value `seconds` after the profile's start; before its start a
    // ramp holds its first value and the others run on backwards.
    // A per-reading profile holds its first value all the while.
    double valueAt(double seconds) const;
    bool movesByReading() const { return kind_ == Kind::PerReading; }
    // The value once `readings` readings were asked for (a per-reading
    // profile).
    double valueAfter(long readings) const { return a_ + b_ * static_cast<double>(readings); }

private:
    enum class Kind { Fixed, Ramp, Sine, Leak, Steps, PerReading };
    Profile(Kind kind, double a, double b, double c) : kind_(kind), a_(a), b_(b), c_(c) {}

    double stepValueAt(double seconds) const;

    Kind kind_;
    double a_;
    double b_;
    double c_;
    std::vector<Step> steps_;
};

// A profile running on the clock, with random jitter of at most `jitter`
// either way on every reading taken.
class MovingReading {
public:
    MovingReading(Profile profile, double jitter, double start, std::uint32_t seed = 1);

    // The reading taken at clock time `now`.
    double takeAt(double now);
    double start() const { return start_; }
    bool movesByReading() const { return profile_.movesByReading(); }
    // The pressure was asked for: a per-reading profile moves on a step.
    void readingAsked() { ++readingsAsked_; }

private:
    Profile profile_;
    double jitter_;
    double start_;
    long readingsAsked_ = 0;
    std::minstd_rand random_;
};

}  // namespace sim
