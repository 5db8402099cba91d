#include "sim/instrument.h"

#include <algorithm>
#include <array>

#include "platform/clock.h"

namespace sim {

namespace {

// Line noise: none of these is 0, STX or ACK, so noise never looks like the
// start of a good reply.
constexpr std::array<std::uint8_t, 4> kNoisePattern = {0xAA, 0x55, 0xFE, 0x3C};

Bytes noise(int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(kNoisePattern[i % kNoisePattern.size()]);
    return bytes;
}

}  // namespace

void changeDisplayUnit(InstrumentState& state, std::string_view unitText, double conversionFactor) {
    const double scale = state.conversionFactor == 0.0 ? 1.0 : conversionFactor / state.conversionFactor;
    for (double* value : {&state.reading, &state.maxReading, &state.minReading, &state.tare}) *value *= scale;
    state.unitText = unitText;
    state.conversionFactor = conversionFactor;
}

double percentOfRange(const InstrumentState& state) {
    const double span = state.upperRange - state.lowerRange;
    if (span == 0.0 || state.conversionFactor == 0.0) return 0.0;
    return 100.0 * (state.reading / state.conversionFactor - state.lowerRange) / span;
}

void SimInstrument::setFaults(const Faults& faults, int transmissions) {
    faults_ = faults;
    faultTransmissionsLeft_ = transmissions;
}

void SimInstrument::clearFaults() { setFaults(Faults{}); }

void SimInstrument::receive(std::uint8_t byte) {
    written_.push_back(byte);
    onByte(byte);
}

void SimInstrument::poll(double now, std::vector<std::uint8_t>& out) {
    while (!pending_.empty() && pending_.front().due <= now) {
        const Bytes& bytes = pending_.front().bytes;
        out.insert(out.end(), bytes.begin(), bytes.end());
        pending_.pop_front();
    }
}

double SimInstrument::nextDue() const { return pending_.empty() ? -1.0 : pending_.front().due; }

void SimInstrument::transmit(Bytes bytes) {
    const Faults faults = faults_;
    countTransmission();
    if (faults.silent) return;
    if (faults.shortReply && !bytes.empty()) bytes.pop_back();
    Bytes wire = noise(faults.noiseBytes);
    wire.insert(wire.end(), bytes.begin(), bytes.end());
    // Replies leave in the order they were made, whatever the latency.
    double due = clk::now() + latency;
    if (!pending_.empty()) due = std::max(due, pending_.back().due);
    pending_.push_back({due, std::move(wire)});
}

void SimInstrument::countTransmission() {
    if (faultTransmissionsLeft_ == kAlways) return;
    if (--faultTransmissionsLeft_ <= 0) {
        faults_ = Faults{};
        faultTransmissionsLeft_ = kAlways;
    }
}

}  // namespace sim
