/*
 * Reads an outage setting and applies it to the bytes between a line and an instrument.
 * FailingLine holds no up or down state: for each byte received and each poll it works out the
 * time since `start_` and asks the Outage whether it is down, so failure and recovery need no call
 * to switch them.
 */
#include "sim/outage.h"

#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "sim/instrument.h"

namespace sim {

namespace {

struct ModeName {
    std::string_view name;
    OutageMode mode;
};

constexpr ModeName kModes[] = {
    {"silent", OutageMode::Silent},
    {"hangup", OutageMode::Hangup},
    {"noise", OutageMode::Noise},
};

}  // namespace

bool Outage::downAt(double elapsed) const {
    if (elapsed < after) return false;
    // The start counts as down and the end does not: after 10 with resumeAfter 5 is down from 10
    // up to, but not including, 15.
    return resumeAfter < 0 || elapsed < backAt();
}

std::optional<Outage> parseOutage(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string seconds(text.substr(0, colon));
    char* end = nullptr;
    const double after = std::strtod(seconds.c_str(), &end);
    // Written as !(after >= 0) so that NaN is refused too.
    if (seconds.empty() || *end != '\0' || !(after >= 0)) return std::nullopt;
    for (const ModeName& mode : kModes)
        if (mode.name == text.substr(colon + 1)) return Outage{after, mode.mode};
    return std::nullopt;
}

FailingLine::FailingLine(serial::Transport& inner, const Outage& outage, double start)
    : inner_(inner), outage_(outage), start_(start) {}

bool FailingLine::down(OutageMode mode, double now) const {
    return outage_.mode == mode && outage_.downAt(now - start_);
}

void FailingLine::receive(std::uint8_t byte) {
    // Only silence stops incoming bytes; during noise they still reach the instrument.
    if (!down(OutageMode::Silent, clk::now())) inner_.receive(byte);
}

void FailingLine::poll(double now, std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> sent;
    // Polled even while silent, so that what the instrument sends then is lost here.
    inner_.poll(now, sent);
    if (down(OutageMode::Silent, now)) return;
    if (down(OutageMode::Noise, now)) sent = lineNoise(static_cast<int>(sent.size()));
    out.insert(out.end(), sent.begin(), sent.end());
}

}  // namespace sim
