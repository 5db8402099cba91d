/*
 * Holds what the instruments have in common: the measured state, which may follow a moving
 * profile, and the queue of bytes to send. A received byte first brings the reading up to date and
 * then goes to the derived class, whose answers pass through transmitAt. There the faults are
 * applied and the bytes get a due time, and poll hands them out once that has come.
 */
#include "sim/instrument.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/clock.h"

namespace sim {

namespace {

// The instrument measures ten times a second.
constexpr double kSamplePeriod = 0.1;

// Line noise: none of these is 0, STX or ACK.
constexpr std::array<std::uint8_t, 4> kNoisePattern = {0xAA, 0x55, 0xFE, 0x3C};

double atResolution(double value, int decimals) {
    const double scale = std::pow(10.0, std::max(decimals, 0));
    return std::round(value * scale) / scale;
}

char rangeFlag(const InstrumentState& state, double value) {
    if (state.conversionFactor == 0.0) return ' ';
    const double bar = value / state.conversionFactor;
    if (bar > state.overload) return '*';
    if (bar > state.upperRange) return '>';
    if (bar < state.lowerRange) return '<';
    return ' ';
}

}  // namespace

Bytes lineNoise(int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(kNoisePattern[i % kNoisePattern.size()]);
    return bytes;
}

void changeDisplayUnit(InstrumentState& state, std::string_view unitText, double conversionFactor) {
    // Taken before the factor is overwritten: from 1 to 1000 the values grow a thousandfold. With
    // no old factor they stay as they are. The range limits are not scaled.
    const double scale = state.conversionFactor == 0.0 ? 1.0 : conversionFactor / state.conversionFactor;
    for (double* value : {&state.reading, &state.maxReading, &state.minReading, &state.tare}) *value *= scale;
    state.unitText = unitText;
    state.conversionFactor = conversionFactor;
}

double percentOfRange(const InstrumentState& state) {
    const double span = state.upperRange - state.lowerRange;
    if (span == 0.0 || state.conversionFactor == 0.0) return 0.0;
    // For 0 to 4 bar and a factor of 1000, a reading of 1000 gives 25. Readings outside the range
    // give results below 0 or above 100.
    return 100.0 * (state.reading / state.conversionFactor - state.lowerRange) / span;
}

void showReading(InstrumentState& state, double value, bool restart) {
    state.reading = atResolution(value, state.decimals);
    // Uses the rounded reading, so the maximum and minimum never show digits the reading lacks.
    state.maxReading = restart ? state.reading : std::max(state.maxReading, state.reading);
    state.minReading = restart ? state.reading : std::min(state.minReading, state.reading);
    state.limitFlag = rangeFlag(state, state.reading);
}

void SimInstrument::setProfile(const Profile& profile, double jitter) {
    moving_.emplace(profile, jitter, clk::now());
    // Makes the sample taken next start both maximum and minimum afresh.
    restartMaxMin_ = true;
    followProfile(clk::now(), true);
}

void SimInstrument::followProfile(double now, bool always) {
    // A due restart is not held back by the sample period.
    if (!moving_ || (!always && !restartMaxMin_ && now < lastSample_ + kSamplePeriod)) return;
    show(moving_->takeAt(now), restartMaxMin_);
    restartMaxMin_ = false;
    lastSample_ = now;
}

void SimInstrument::readingAsked() {
    if (!moving_ || !moving_->movesByReading()) return;
    moving_->readingAsked();
    followProfile(clk::now(), true);
}

double SimInstrument::readingAt(double at) { return moving_ ? moving_->takeAt(at) : state.reading; }

void SimInstrument::setFaults(const Faults& faults, int transmissions) {
    faults_ = faults;
    faultTransmissionsLeft_ = transmissions;
    lateCount_ = 0;
}

void SimInstrument::clearFaults() { setFaults(Faults{}); }

void SimInstrument::receive(std::uint8_t byte) {
    written_.push_back(byte);
    followProfile(clk::now());
    onByte(byte);
}

void SimInstrument::poll(double now, std::vector<std::uint8_t>& out) {
    // Comes first, so that what an event of the instrument's own sends for now still leaves in
    // this poll.
    runDue(now);
    while (!pending_.empty() && pending_.front().due <= now) {
        const Bytes& bytes = pending_.front().bytes;
        out.insert(out.end(), bytes.begin(), bytes.end());
        pending_.pop_front();
    }
}

// A negative time means nothing is due, so it must not win the comparison.
double SimInstrument::nextDue() const {
    const double own = nextOwnEvent();
    const double reply = pending_.empty() ? -1.0 : pending_.front().due;
    if (own < 0) return reply;
    if (reply < 0) return own;
    return std::min(own, reply);
}

void SimInstrument::transmit(Bytes bytes) { transmitAt(std::move(bytes), clk::now() + latency); }

void SimInstrument::transmitAt(Bytes bytes, double due) {
    // Copied because counting may clear the faults, and the last faulty transmission must still be
    // faulty. A silent one counts too.
    const Faults faults = faults_;
    countTransmission();
    if (faults.silent) return;
    if (faults.shortReply && !bytes.empty()) bytes.pop_back();
    if (faults.lineEnds) bytes.insert(bytes.end(), {'\r', '\n'});
    Bytes wire = lineNoise(faults.noiseBytes);
    wire.insert(wire.end(), bytes.begin(), bytes.end());
    if (holdsBack(faults)) {
        heldBack_.insert(heldBack_.end(), wire.begin(), wire.end());
        return;
    }
    // Bytes held back earlier go out in front of the next transmission that is not held.
    wire.insert(wire.begin(), heldBack_.begin(), heldBack_.end());
    heldBack_.clear();
    // Replies leave in the order they were made, whatever the latency.
    if (!pending_.empty()) due = std::max(due, pending_.back().due);
    pending_.push_back({due, std::move(wire)});
}

bool SimInstrument::holdsBack(const Faults& faults) {
    if (faults.lateEvery <= 0) return false;
    // With lateEvery at 3, the third, sixth and ninth transmissions are held back.
    return ++lateCount_ % faults.lateEvery == 0;
}

void SimInstrument::countTransmission() {
    if (faultTransmissionsLeft_ == kAlways) return;
    // A count of 1 covers just the present transmission; the faults are then cleared.
    if (--faultTransmissionsLeft_ <= 0) {
        faults_ = Faults{};
        faultTransmissionsLeft_ = kAlways;
    }
}

}  // namespace sim
