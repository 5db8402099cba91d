// A line that fails a while after it began to serve, and may come back: it
// falls silent, hangs up as an adapter pulled out, or turns to noise.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/serial.h"

namespace sim {

enum class OutageMode { Silent, Hangup, Noise };

struct Outage {
    double after = 0.0;  // seconds after serving began
    OutageMode mode = OutageMode::Silent;
    double resumeAfter = -1.0;  // seconds after the failure; negative: never

    // Whether the line is down `elapsed` seconds after serving began.
    bool downAt(double elapsed) const;
    // Seconds after serving began at which the line comes back; negative
    // when it never does.
    double backAt() const { return resumeAfter < 0 ? -1.0 : after + resumeAfter; }
};

// "SECONDS:MODE" with MODE silent, hangup or noise; nothing when the text
// is not that.
std::optional<Outage> parseOutage(std::string_view text);

// Puts a silent or noisy outage on the line in front of an instrument:
// while it lasts, a silent line carries nothing either way, and a noisy
// one turns every byte the instrument sends into noise. A hang-up is the
// server's to make, so this line passes everything then.
class FailingLine : public serial::Transport {
public:
    // `start`: the clock time at which serving began.
    FailingLine(serial::Transport& inner, const Outage& outage, double start);

    void receive(std::uint8_t byte) override;
    void poll(double now, std::vector<std::uint8_t>& out) override;
    double nextDue() const override { return inner_.nextDue(); }

private:
    bool down(OutageMode mode, double now) const;

    serial::Transport& inner_;
    Outage outage_;
    double start_;
};

}  // namespace sim
