/*
 * Turns key presses into timed readings and builds the 33-character text of the screens other than
 * the live one. A key sets the timer and the leak state; the owner then polls takeDue, which marks
 * each reading as leak or plain and puts the leak state back to idle after the last of a test.
 * screenText keeps no state and works from its arguments alone.
 */
#include "sim/rx3_logging.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

constexpr char kLogKey = 'P';
constexpr char kStopKey = 'M';
constexpr char kLeakKey = 'e';

constexpr int kScreenWidth = 33;
constexpr int kStoredNamePos = 17;
constexpr int kStoredCountPos = 28;
constexpr int kLeakDurationPos = 26;
constexpr int kLeakTimeBasePos = 30;
constexpr int kUnitWidth = 6;

void place(std::string& text, int position, std::string_view value) {
    // Overwrites in place and cuts the value at the end, so the text keeps its length; the
    // position must not lie beyond that end.
    text.replace(position, std::min(value.size(), text.size() - position), value.substr(0, text.size() - position));
}

std::string threeDigits(int value) {
    char digits[8];
    // The remainder keeps a count to three places: 10 gives " 10" and 1234 gives "234".
    std::snprintf(digits, sizeof digits, "%3d", value % 1000);
    return digits;
}

// The start reading and one each interval up to the end of the duration.
int leakReadings(const InstrumentState& state) {
    const double duration = timeUnitSeconds(state.leakUnit, state.leakDuration);
    // The quotient is cut to a whole number: 60 s at an interval of 7 s gives 1 + 8 readings, the
    // last at 56 s.
    return 1 + static_cast<int>(duration / logInterval(state));
}

}  // namespace

bool Rx3Logging::key(char letter, double now, const InstrumentState& state, Rx3Screen screen) {
    if (letter == kStopKey) {
        timer_.stop();
        leak_ = Leak::Idle;
        return false;
    }
    if (letter == kLogKey) {
        // Asking for a single reading leaves the timer and a leak test in progress as they are.
        if (state.autoLogStatus != 1) return true;
        leak_ = Leak::Idle;
        timer_.start(now, logInterval(state));
        return false;
    }
    if (letter == kLeakKey && screen == Rx3Screen::Leak) {
        if (leak_ == Leak::Idle) {
            leak_ = Leak::Armed;
        } else if (leak_ == Leak::Armed) {
            leak_ = Leak::Running;
            timer_.start(now, logInterval(state), leakReadings(state));
        }
    }
    return false;
}

std::string screenText(Rx3Screen screen, const Rx3ScreenWords& words, const StoredLog& log,
                       const InstrumentState& state) {
    std::string text(kScreenWidth, ' ');
    switch (screen) {
    case Rx3Screen::Live: break;
    case Rx3Screen::Export:
        place(text, 0, words.exportHeading);
        place(text, kStoredNamePos, log.name);
        place(text, kStoredCountPos, threeDigits(log.records));
        break;
    case Rx3Screen::Import: place(text, 0, words.importHeading); break;
    case Rx3Screen::Leak:
        place(text, 0, words.leakHeading);
        place(text, words.leakUnitPos, state.unitText.substr(0, kUnitWidth));
        place(text, kLeakDurationPos, threeDigits(state.leakDuration));
        place(text, kLeakTimeBasePos, timeBaseWord(state.leakUnit));
        break;
    }
    return text;
}

std::optional<Rx3Reading> Rx3Logging::takeDue(double now) {
    const std::optional<double> at = timer_.takeDue(now);
    if (!at) return std::nullopt;
    const Rx3Reading reading{*at, leak_ == Leak::Running, timer_.taken() == 1};
    // Cleared after the reading is built, so that the last one of the test is still marked as a
    // leak reading.
    if (reading.leak && !timer_.running()) leak_ = Leak::Idle;
    return reading;
}

}  // namespace sim
