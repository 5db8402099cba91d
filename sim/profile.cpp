/*
 * Reads a profile from text and works out its value at a given time or reading count. A profile is
 * a kind and three numbers whose meaning depends on the kind, plus a list for steps.
 * Profile::parse splits the text, checks the numbers and calls the matching factory; the factories
 * themselves check nothing. MovingReading then ties a profile to a start time, a count of readings
 * and a random source for the jitter.
 */
#include "sim/profile.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace sim {

namespace {

constexpr double kSecondsPerMinute = 60.0;

// Always returns at least one part: empty text gives one empty part, and "1::3" gives "1", "" and
// "3". The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

std::optional<double> number(std::string_view text) {
    // strtod needs a terminating null, which a view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // Empty text needs its own test, as strtod stops at its end without complaint. Trailing
    // characters, infinities and NaN are refused, so "5x" is no number.
    if (copy.empty() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The numbers of a profile's fields; nothing when one is not a number.
std::optional<std::vector<double>> numbers(const std::vector<std::string_view>& fields) {
    std::vector<double> values;
    for (std::string_view field : fields) {
        const std::optional<double> value = number(field);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

std::optional<Profile> parseSteps(std::string_view list, std::string& error) {
    std::vector<Profile::Step> steps;
    for (std::string_view item : split(list, ',')) {
        const std::vector<std::string_view> pair = split(item, '@');
        const std::optional<std::vector<double>> values = pair.size() == 2 ? numbers(pair) : std::nullopt;
        // Lengths above 0 give a cycle above 0, which stepValueAt divides by. An item without
        // exactly one '@', such as the empty one after a trailing comma, ends up here as well.
        if (!values || (*values)[1] <= 0) {
            error = "steps: each step is VALUE@SECONDS with SECONDS above 0: " + std::string(item);
            return std::nullopt;
        }
        steps.push_back({(*values)[0], (*values)[1]});
    }
    return Profile::steps(std::move(steps));
}

struct Form {
    std::string_view name;
    std::string_view fields;  // as the usage names them
    std::size_t count;
    int positiveField;  // the field that must be above 0, or -1
    Profile (*make)(const std::vector<double>&);
};

// A positive field has to be the last of its form, since the error text in parse says "the last
// above 0". The lambdas capture nothing, so they convert to the plain function pointer in Form.
constexpr Form kForms[] = {
    {"static", "VALUE", 1, -1, [](const std::vector<double>& v) { return Profile::fixed(v[0]); }},
    {"ramp", "FROM:TO:SECONDS", 3, 2, [](const std::vector<double>& v) { return Profile::ramp(v[0], v[1], v[2]); }},
    {"sine", "MEAN:AMPLITUDE:PERIOD", 3, 2,
     [](const std::vector<double>& v) { return Profile::sine(v[0], v[1], v[2]); }},
    {"leak", "START:DROP_PER_MINUTE", 2, -1, [](const std::vector<double>& v) { return Profile::leak(v[0], v[1]); }},
    {"per-reading", "FROM:STEP", 2, -1,
     [](const std::vector<double>& v) { return Profile::perReading(v[0], v[1]); }},
};

}  // namespace

Profile Profile::fixed(double value) { return Profile(Kind::Fixed, value, 0.0, 0.0); }

Profile Profile::ramp(double from, double to, double seconds) { return Profile(Kind::Ramp, from, to, seconds); }

Profile Profile::sine(double mean, double amplitude, double period) {
    return Profile(Kind::Sine, mean, amplitude, period);
}

Profile Profile::leak(double start, double dropPerMinute) { return Profile(Kind::Leak, start, dropPerMinute, 0.0); }

Profile Profile::perReading(double from, double step) { return Profile(Kind::PerReading, from, step, 0.0); }

Profile Profile::steps(std::vector<Step> steps) {
    Profile profile(Kind::Steps, 0.0, 0.0, 0.0);
    // For steps, c_ holds the length of one whole cycle. It is summed before the list is moved
    // away.
    for (const Step& step : steps) profile.c_ += step.seconds;
    profile.steps_ = std::move(steps);
    return profile;
}

std::optional<Profile> Profile::parse(std::string_view text, std::string& error) {
    const std::size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    const std::string_view rest = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
    // Steps are handled apart from the table because their number of items is open and they are
    // separated by commas, not colons.
    if (name == "steps") return parseSteps(rest, error);
    for (const Form& form : kForms) {
        if (form.name != name) continue;
        const std::vector<std::string_view> fields = split(rest, ':');
        const std::optional<std::vector<double>> values =
            !rest.empty() && fields.size() == form.count ? numbers(fields) : std::nullopt;
        // The missing-values test must come first, as the second one reads from them. "ramp:1:2"
        // has two fields where three are needed and is refused here.
        if (!values || (form.positiveField >= 0 && (*values)[form.positiveField] <= 0)) {
            error = std::string(name) + " takes " + std::string(name) + ":" + std::string(form.fields) +
                    (form.positiveField >= 0 ? " (the last above 0)" : "") + ", not " + std::string(text);
            return std::nullopt;
        }
        return form.make(*values);
    }
    error = "not a profile: " + std::string(text) + " (static, ramp, sine, leak, steps or per-reading)";
    return std::nullopt;
}

double Profile::valueAt(double seconds) const {
    switch (kind_) {
    case Kind::Fixed:
    case Kind::PerReading: return a_;
    case Kind::Ramp:
        if (seconds <= 0) return a_;
        if (seconds >= c_) return b_;
        // From 10 to 20 over 60 seconds, 30 seconds in gives 10 + 10 * 30 / 60 = 15.
        return a_ + (b_ - a_) * seconds / c_;
    case Kind::Sine: return a_ + b_ * std::sin(2.0 * std::numbers::pi * seconds / c_);
    // The drop is per minute: 100 falling by 0.5 a minute is 99 after 120 seconds.
    case Kind::Leak: return a_ - b_ * seconds / kSecondsPerMinute;
    case Kind::Steps: return stepValueAt(seconds);
    }
    return a_;
}

// Finds the place in the current cycle, then walks the list, taking off each step's length. With
// 10@5,20@5 the cycle is 10 seconds: at 17 the remainder is 7, less 5 leaves 2, so the value is
// 20. The list must not be empty.
double Profile::stepValueAt(double seconds) const {
    double intoCycle = std::fmod(seconds, c_);
    // fmod keeps the sign of its first argument, so -3 in a cycle of 10 is moved to 7.
    if (intoCycle < 0) intoCycle += c_;
    for (const Step& step : steps_) {
        if (intoCycle < step.seconds) return step.value;
        intoCycle -= step.seconds;
    }
    // Reached when rounding in the subtractions leaves a little more than the last step's length.
    return steps_.back().value;
}

MovingReading::MovingReading(Profile profile, double jitter, double start, std::uint32_t seed)
    : profile_(std::move(profile)), jitter_(jitter), start_(start), random_(seed) {}

double MovingReading::takeAt(double now) {
    // Taking a value does not move a per-reading profile on; only readingAsked does, so repeated
    // calls in between give the same value apart from jitter.
    const double value = movesByReading() ? profile_.valueAfter(readingsAsked_) : profile_.valueAt(now - start_);
    // Also keeps the distribution from being built with its bounds reversed.
    if (jitter_ <= 0) return value;
    return value + std::uniform_real_distribution<double>(-jitter_, jitter_)(random_);
}

}  // namespace sim
