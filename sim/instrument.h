// A simulated instrument: the other end of a serial port. It turns the
// bytes the program writes into replies that fall due a little later on the
// clock, pushes frames unasked as a logging instrument does, and can be
// switched to misbehave in the ways a real line does.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial.h"
#include "sim/frame.h"
#include "sim/profile.h"

namespace sim {

// What the instrument knows about itself and shows. Tests set any of it
// before or between exchanges; commands of the program change it.
struct InstrumentState {
    std::string serialNumber = "RX3-004711";
    std::string moduleSerial = "PM25-0815";
    // Accuracy code: two-digit mantissa and a one-digit exponent, percent of
    // full scale (mantissa / 10^exponent).
    std::string accuracyCode = "253";

    // Range, in the instrument's pressure unit.
    double upperRange = 20.0;
    double lowerRange = -1.0;
    double overload = 30.0;

    // The reading as the display shows it, in the display unit; the
    // conversion factor is display units per bar.
    std::string unitText = "bar";
    double conversionFactor = 1.0;
    double reading = 0.0;
    double maxReading = 0.0;
    double minReading = 0.0;
    double tare = 0.0;
    int decimals = 3;
    double temperature = 21.5;
    // ' ' in limits, 'N' not calibrated, '*' overload, '<' and '>' alarms.
    char limitFlag = ' ';

    // Settings, as digits and counts the instrument reports.
    int leakTestFlag = 0;
    int leakUnit = 1;  // time units: 0 s, 1 min, 2 h, 3 days
    int leakDuration = 5;
    int eventUnit = 0;
    int eventTime = 10;
    int resolution = 1;
    int rs232Status = 1;
    int logStatus = 0;
    int autoLogStatus = 0;
    int tempComp = 1;
    int port = 0;  // selected module or port, 0..4
    int calUnitType = 0;
    int language = 0;

    // The status digit given to key presses: '0' accepted, else refused.
    char statusDigit = '0';
    // Key letters received, oldest first.
    std::string keysPressed;
};

// Shows the values in another display unit: the reading, maximum, minimum
// and tare are converted from the old conversion factor to the new one.
void changeDisplayUnit(InstrumentState& state, std::string_view unitText, double conversionFactor);

// The reading as a percentage of the range, for instruments that keep their
// range in bar; 0 when the range is empty.
double percentOfRange(const InstrumentState& state);

// Shows a measured value (in the display unit) as the instrument does: at
// the display's resolution, with the maximum and minimum kept (restarted
// when `restart`), and the range flag from the range in bar: '*' beyond
// the overload, '>' above the upper range, '<' below the lower range.
void showReading(InstrumentState& state, double value, bool restart);

// Garbage bytes as line noise makes them: none is 0, STX or ACK, so noise
// never looks like the start of a good reply.
Bytes lineNoise(int count);

// Fault switches; they apply to every transmission of the instrument
// (replies and pushed frames) until cleared.
struct Faults {
    bool silent = false;       // nothing is sent at all
    bool shortReply = false;   // the last byte is not sent
    bool badChecksum = false;  // the checksum byte is one off
    bool missingAck = false;   // no ACK in front of a reply
    int noiseBytes = 0;        // garbage bytes sent in front
    // Every `lateEvery`-th transmission (0: none) is held back and goes out
    // in front of the next one: a reply that comes after the program's
    // time-out, into the exchange that follows.
    int lateEvery = 0;
    // CR LF sent behind every transmission, as some instruments end a block.
    bool lineEnds = false;
};

class SimInstrument : public serial::Transport {
public:
    static constexpr int kAlways = -1;

    InstrumentState state;
    // Seconds from the program's last byte of a request to the reply.
    double latency = 0.05;

    // Switches faults on for the next `transmissions` transmissions (or for
    // good), after which the instrument behaves again.
    void setFaults(const Faults& faults, int transmissions = kAlways);
    void clearFaults();
    const Faults& faults() const { return faults_; }

    // Every byte the program has written, oldest first.
    const Bytes& written() const { return written_; }

    // From now on the reading follows `profile`, with random jitter of at
    // most `jitter` either way; without a profile it stays as set.
    void setProfile(const Profile& profile, double jitter = 0.0);
    // The reading the instrument shows now, in its display unit.
    virtual double presentReading() const { return state.reading; }

    void receive(std::uint8_t byte) final;
    void poll(double now, std::vector<std::uint8_t>& out) final;
    double nextDue() const final;

protected:
    virtual void onByte(std::uint8_t byte) = 0;
    // Queues bytes to go out at now + latency, after the general faults
    // (silent, short, noise) are applied.
    void transmit(Bytes bytes);
    // The same, for bytes that go out at `due` on the clock.
    void transmitAt(Bytes bytes, double due);

    // The program asks for the pressure: a profile that moves by the
    // reading moves on a step and shows it before the answer is made.
    void readingAsked();
    // Takes the reading the profile gives at `now` and shows it, when the
    // instrument's next sample is due by then, or `always`.
    void followProfile(double now, bool always = false);
    // The reading the profile gives at `at` without showing it (the records
    // an instrument stored earlier); the shown reading without a profile.
    double readingAt(double at);
    // Shows a newly measured value; the default shows it in the common state.
    virtual void show(double value, bool restart) { showReading(state, value, restart); }

    // What the instrument does of its own accord (logging, exporting) by
    // `now`; called before due bytes are handed over.
    virtual void runDue(double) {}
    // When `runDue` has something to do next; negative when nothing.
    virtual double nextOwnEvent() const { return -1.0; }

private:
    struct Pending {
        double due;
        Bytes bytes;
    };
    void countTransmission();
    // True when the late switch holds this transmission back.
    bool holdsBack(const Faults& faults);

    std::optional<MovingReading> moving_;
    bool restartMaxMin_ = false;
    double lastSample_ = 0.0;
    Faults faults_;
    int faultTransmissionsLeft_ = kAlways;
    int lateCount_ = 0;
    Bytes heldBack_;
    Bytes written_;
    std::deque<Pending> pending_;
};

}  // namespace sim
