#include "bench/online_floor.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "bench/simulated_line.h"

namespace bench {

namespace {

// One exchange: the program writes its bytes, sits out `wait` (during which
// its bytes and a prompt answer cross the line), reads the answer, and sits
// out `timeout` when none comes or the exchange begins by draining the line.
struct Exchange {
    double wait;
    double timeout;
    int bytesOut;
    int bytesIn;
};

double seconds(const Exchange& exchange) {
    return std::max(exchange.wait, wireSeconds(exchange.bytesOut + exchange.bytesIn)) + exchange.timeout;
}

// ---- the waits ----

// Going online opens the port with a read time-out of 0.6 s; a read that
// gets no answer ends after it.
constexpr double kTimeout = 0.6;
// A framed command waits 0.3 s before reading its reply.
constexpr double kFramedWait = 0.3;
// A raw RX3 IS command waits 0.2 s before reading its reply.
constexpr double kRawWait = 0.2;
// An ALMO command line waits 0.2 s before reading its answer.
constexpr double kAlmoLineWait = 0.2;
// Identification wakes a line instrument with CR LF and waits 1.0 s before
// asking an ALMO, and 1.0 s more before asking a KRT581.
constexpr double kWakeWait = 1.0;
// A KRT581 line first drains the input until a read times out; it has no
// wait of its own.
constexpr double kDrain = kTimeout;
// Each of the KRT581's front-panel options 0 to 6 is read after 0.2 s.
constexpr double kKrtOptionWait = 0.2;
// Building the user interface of another family waits 3 s.
constexpr double kRebuildWait = 3.0;

// ---- the bytes ----

// A framed command: STX, the letter, "0001", the end byte, the checksum.
constexpr int kFramedCommand = 8;
// A command line: the start character, two letters, the extra characters,
// "?:" or "=" data ":", two checksum digits, CR, LF.
constexpr int line(int extra) { return 1 + 2 + extra + 2 + 2 + 2; }
// An answer line: the start character, two letters, the text, two checksum
// digits, CR, LF; `text` counts the text up to the last field read from it.
constexpr int answer(int text) { return 1 + 2 + text + 2 + 2; }

constexpr Exchange framed(int reply) { return {kFramedWait, 0, kFramedCommand, reply}; }
constexpr Exchange raw(int reply) { return {kRawWait, 0, 1, reply}; }
constexpr Exchange almoLine(int extra, int answerBytes) { return {kAlmoLineWait, 0, line(extra), answerBytes}; }
constexpr Exchange krtLine(int extra, int answerBytes) { return {0, kDrain, line(extra), answerBytes}; }
constexpr Exchange pause(double seconds) { return {seconds, 0, 0, 0}; }

// Reply lengths of the framed families, ACK to checksum, by letter.
constexpr int kIdentityReply = 12;  // '0'
constexpr int kRx3proA = 51, kRx3proB = 48, kRx3proN = 34, kRx3proG = 60, kRx3proO = 60;
constexpr int kVlmA = 56, kVlmB = 56, kVlmN = 46, kVlmR = 51;
constexpr int kPlainA = 51, kPlainB = 48;  // KORBE, FENDAL, TORVIK
// The RX3 IS's raw blocks: its display (also its answer to identification),
// 'A' and 'B'.
constexpr int kRx3isO = 55, kRx3isA = 15, kRx3isB = 58;

// ---- the steps of identification ----

// The raw RX3 IS identification 'O', which no other instrument answers.
constexpr Exchange kRawUnanswered = {kRawWait, kTimeout, 1, 0};
// The framed '0' (sent twice, with the RX3PRO's user interface loaded) that
// a line instrument does not answer.
constexpr Exchange kFramedUnanswered = {kFramedWait, kTimeout, kFramedCommand, 0};
constexpr Exchange kWake = {kWakeWait, 0, 2, 0};
// The ALMO's "RI": its model at 4, its version in 8 characters from 9.
constexpr Exchange kAlmoIdentity = almoLine(0, answer(14));
constexpr Exchange kAlmoIdentityUnanswered = {kAlmoLineWait, kTimeout, line(0), 0};
// The KRT581's "RI": its model at 4, its version in 8 characters from 12
// (from 14 after the IS model text).
constexpr Exchange kKrtIdentity = krtLine(0, answer(17));
constexpr Exchange kKrtIsIdentity = krtLine(0, answer(19));

// Everything identification asks before it reaches a line instrument.
const std::vector<Exchange> kBeforeLine = {kRawUnanswered, kFramedUnanswered, kFramedUnanswered, kWake};

// ---- the settings read by family ----

// The ALMO's "CD" + '0' (span date, 8 characters from 5), then "RF" (the
// calibration type, the last character but one of a 2-character text).
const std::vector<Exchange> kAlmoSpanDate = {almoLine(1, answer(10)), almoLine(0, answer(2))};
// The header "MU" "=" "HEADER" of a module with one stored range: its
// ranges end at 363, then CR LF and the closing '}'.
// The line sends '=' "HEADER" ':' where a query has "?:".
constexpr Exchange kAlmoHeader = {kAlmoLineWait, 0, line(6), 366};
// The KRT581's "RE" (error, 4 characters at 4), "RB" (battery, a number at
// 4), "SN" (serial, at least one character and ':' from 4), "RF" (range, a
// number in 8 characters at 4, then "bar"), "IU" "1" (unit, 8 characters
// at 5), "IR" "7" (percent, 8 characters at 5), "SF" + 2 digits (an
// option, its digit at 6).
constexpr Exchange kKrtError = krtLine(0, answer(5));
constexpr Exchange kKrtBattery = krtLine(0, answer(2));
constexpr Exchange kKrtSerial = krtLine(0, answer(3));
constexpr Exchange kKrtRange = krtLine(0, answer(12));
constexpr Exchange kKrtUnit = krtLine(1, answer(10));
constexpr Exchange kKrtPercent = krtLine(1, answer(10));
constexpr Exchange kKrtOption = krtLine(2, answer(4));
// Options 0 to 6; the alarm options follow only with the alarm function on,
// which the simulated unit has off.
constexpr int kKrtOptionsRead = 7;

std::vector<Exchange> join(std::initializer_list<std::vector<Exchange>> parts) {
    std::vector<Exchange> all;
    for (const std::vector<Exchange>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<Exchange> krt581(const Exchange& identity) {
    std::vector<Exchange> options;
    for (int option = 0; option < kKrtOptionsRead; ++option) {
        options.push_back(pause(kKrtOptionWait));
        options.push_back(kKrtOption);
    }
    // The first round asks an ALMO; the second, after the extra wait, the
    // KRT581.
    return join({kBeforeLine,
                 {kAlmoIdentityUnanswered},
                 kBeforeLine,
                 {pause(kWakeWait), identity, kKrtError, kKrtBattery, kKrtSerial, kKrtRange, kKrtUnit, kKrtPercent},
                 options,
                 {pause(kRebuildWait), kKrtError}});
}

// Identification of a framed instrument (the raw 'O' first, unanswered),
// its settings, and the rebuild when it is not an RX3PRO.
std::vector<Exchange> framedOnline(std::initializer_list<Exchange> settings, bool rebuilt) {
    std::vector<Exchange> all = {kRawUnanswered, framed(kIdentityReply)};
    all.insert(all.end(), settings);
    if (rebuilt) {
        all.push_back(pause(kRebuildWait));
    }
    return all;
}

std::vector<Exchange> rx3pro() {
    return framedOnline({framed(kRx3proA), framed(kRx3proB), framed(kRx3proN), framed(kRx3proG), framed(kRx3proO)},
                        false);
}

std::vector<Exchange> plain() { return framedOnline({framed(kPlainA), framed(kPlainB)}, true); }

struct FamilyExchanges {
    std::string_view family;
    std::vector<Exchange> exchanges;
};

// By the simulator's family names.
const std::vector<FamilyExchanges>& table() {
    static const std::vector<FamilyExchanges> families = {
        {"rx3pro", rx3pro()},
        {"rx3av", rx3pro()},
        {"vlm", framedOnline({framed(kVlmA), framed(kVlmB), framed(kVlmN), framed(kVlmR)}, true)},
        {"korbe", plain()},
        {"fendal", plain()},
        {"torvik", plain()},
        {"almo", join({kBeforeLine, {kAlmoIdentity}, kAlmoSpanDate, {kAlmoHeader}, kAlmoSpanDate, {pause(kRebuildWait)}})},
        {"rx3is", {raw(kRx3isO), raw(kRx3isA), raw(kRx3isB), raw(kRx3isO), pause(kRebuildWait)}},
        {"krt581", krt581(kKrtIdentity)},
        {"krt581is", krt581(kKrtIsIdentity)},
    };
    return families;
}

}  // namespace

double onlineFloor(std::string_view family) {
    const auto row = std::ranges::find(table(), family, &FamilyExchanges::family);
    if (row == table().end()) {
        return -1;
    }
    double total = 0;
    for (const Exchange& exchange : row->exchanges) {
        total += seconds(exchange);
    }
    return total;
}

}  // namespace bench
