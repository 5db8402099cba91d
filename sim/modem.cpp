/*
 * Plays a modem between a program and a far-end transport. Each received byte goes by the current
 * mode either to the far end or into a command line, which runs when its CR arrives. Replies are
 * not written directly: they are queued with a due time, and poll releases them. Releasing the
 * entry of a successful dial is also what switches to data mode, so the mode depends on poll being
 * called. Three pluses in a row lead back to command mode with the call still up.
 */
#include "sim/modem.h"

#include <algorithm>
#include <cctype>

#include "platform/clock.h"

namespace sim {

namespace {

constexpr std::uint8_t kCr = '\r';
constexpr std::uint8_t kLf = '\n';
constexpr std::uint8_t kEscapeByte = '+';
constexpr int kEscapeLength = 3;

struct ResultRow {
    ModemResult result;
    std::string_view words;
    int number;
};

constexpr ResultRow kResults[] = {
    {ModemResult::Ok, "OK", 0},           {ModemResult::Connect, "CONNECT", 1},
    {ModemResult::NoCarrier, "NO CARRIER", 3}, {ModemResult::Error, "ERROR", 4},
    {ModemResult::NoDialtone, "NO DIALTONE", 6}, {ModemResult::Busy, "BUSY", 7},
    {ModemResult::NoAnswer, "NO ANSWER", 8},
};

// The extended CONNECT codes of the line speeds.
struct SpeedRow {
    int speed;
    int number;
};

constexpr SpeedRow kConnectSpeeds[] = {{1200, 5}, {2400, 10}, {4800, 11}, {9600, 12}, {14400, 15}, {19200, 16}};

// Speeds that are not in the table fall back to the plain CONNECT number: 9600 gives 12, but 7200
// gives 1.
int connectNumber(int speed) {
    for (const SpeedRow& row : kConnectSpeeds)
        if (row.speed == speed) return row.number;
    return 1;
}

// What the far end's behaviour gives as the dial's result, and how a
// person names it.
struct OutcomeRow {
    CallOutcome outcome;
    ModemResult result;
    std::string_view name;
};

// The Silence row is there for its name, which parseDialResult matches; dial returns before it
// would ask for that row's result.
constexpr OutcomeRow kOutcomes[] = {
    {CallOutcome::Answer, ModemResult::Connect, "CONNECT"},
    {CallOutcome::NoCarrier, ModemResult::NoCarrier, "NO CARRIER"},
    {CallOutcome::Busy, ModemResult::Busy, "BUSY"},
    {CallOutcome::NoDialtone, ModemResult::NoDialtone, "NO DIALTONE"},
    {CallOutcome::NoAnswer, ModemResult::NoAnswer, "NO ANSWER"},
    {CallOutcome::Silence, ModemResult::Error, "NONE"},
};

ModemResult dialResult(CallOutcome outcome) {
    for (const OutcomeRow& row : kOutcomes)
        if (row.outcome == outcome) return row.result;
    return ModemResult::Error;
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    // toupper is undefined for negative values, which a plain char above 127 can have, hence the
    // cast.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A line speed after CONNECT: digits only; 0 for none, -1 when not digits.
int speedOf(std::string_view text) {
    if (text.empty()) return 0;
    // At most six digits keeps the value well inside an int, so stoi cannot throw for range.
    if (text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(std::string(text));
}

// Where "AT" starts in the line, in either case; npos when it has none.
std::size_t findAt(std::string_view line) {
    // Written as i + 1 < size so that an empty line does not wrap around below zero.
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) == 'A' &&
            std::toupper(static_cast<unsigned char>(line[i + 1])) == 'T')
            return i;
    return std::string_view::npos;
}

}  // namespace

std::optional<DialResult> parseDialResult(std::string_view text) {
    const std::string upper = upperCase(text);
    for (const OutcomeRow& row : kOutcomes) {
        if (row.outcome == CallOutcome::Answer && upper.starts_with(row.name)) {
            // What follows the word must be nothing or a space and a speed: "CONNECT" gives speed
            // 0, "connect 9600" gives 9600, and "CONNECT9600" is refused.
            std::string_view rest = std::string_view(upper).substr(row.name.size());
            if (!rest.empty() && rest.front() != ' ') return std::nullopt;
            if (!rest.empty()) rest.remove_prefix(1);
            const int speed = speedOf(rest);
            if (speed < 0) return std::nullopt;
            return DialResult{row.outcome, speed};
        }
        if (upper == row.name) return DialResult{row.outcome, 0};
    }
    return std::nullopt;
}

Bytes resultCode(ModemResult result, bool verbal, int speed) {
    // The row is used below without a check, so kResults must keep a row for every ModemResult.
    const auto row = std::find_if(std::begin(kResults), std::end(kResults),
                                  [result](const ResultRow& r) { return r.result == result; });
    const bool withSpeed = result == ModemResult::Connect && speed > 0;
    if (verbal) {
        std::string words(row->words);
        if (withSpeed) words += " " + std::to_string(speed);
        return toBytes("\r\n" + words + "\r\n");
    }
    const int number = withSpeed ? connectNumber(speed) : row->number;
    return toBytes(std::to_string(number) + "\r");
}

HayesModem::HayesModem(std::shared_ptr<serial::Transport> farEnd) : farEnd_(std::move(farEnd)) {}

void HayesModem::receive(std::uint8_t byte) {
    if (inDataMode()) onDataByte(byte);
    else onCommandByte(byte);
}

void HayesModem::poll(double now, std::vector<std::uint8_t>& out) {
    // Looking at the front alone is enough because send keeps the due times in the queue from ever
    // decreasing.
    while (!pending_.empty() && pending_.front().due <= now) {
        const Pending& next = pending_.front();
        out.insert(out.end(), next.bytes.begin(), next.bytes.end());
        // The call comes up only as its result leaves, so the program gets that result ahead of
        // any byte from the far end, even when both fall into this one poll.
        if (next.connects) callUp_ = dataMode_ = true;
        pending_.pop_front();
    }
    // The far end is always listened to; what it says outside a call in
    // data mode is lost.
    std::vector<std::uint8_t> fromFarEnd;
    if (farEnd_) farEnd_->poll(now, fromFarEnd);
    if (inDataMode()) out.insert(out.end(), fromFarEnd.begin(), fromFarEnd.end());
}

double HayesModem::nextDue() const {
    const double own = pending_.empty() ? -1.0 : pending_.front().due;
    // The far end's due time counts only in data mode, since outside it poll throws its bytes away
    // and there is nothing to wake up for. Negative stands for nothing due and must not reach
    // std::min, where it would win over a real time.
    const double far = inDataMode() && farEnd_ ? farEnd_->nextDue() : -1.0;
    if (own < 0) return far;
    if (far < 0) return own;
    return std::min(own, far);
}

void HayesModem::onDataByte(std::uint8_t byte) {
    if (farEnd_) farEnd_->receive(byte);
    // The pluses have already gone to the far end when they are counted. Any other byte starts the
    // count again, so "++a+" stays in data mode.
    plusCount_ = byte == kEscapeByte ? plusCount_ + 1 : 0;
    if (plusCount_ == kEscapeLength) {
        // callUp_ is left set: the call itself ends with H, not with the escape.
        dataMode_ = false;
        plusCount_ = 0;
        line_.clear();
    }
}

void HayesModem::onCommandByte(std::uint8_t byte) {
    // Echo happens before the byte is acted on, so the CR that ends an "ATE0" line is still
    // echoed, and the echo is queued ahead of the line's result.
    if (echo) send({byte}, 0.0);
    if (byte == kLf) return;
    if (byte != kCr) {
        line_.push_back(static_cast<char>(byte));
        return;
    }
    const std::string line = std::move(line_);
    // A moved-from string has no guaranteed content, so it is cleared before the next line is
    // collected.
    line_.clear();
    runCommandLine(line);
}

void HayesModem::runCommandLine(std::string_view line) {
    const std::size_t at = findAt(line);
    // A line without "AT" is dropped without any result, not even ERROR. Anything in front of "AT"
    // is skipped, so "+++ATH" received in command mode runs as "H".
    if (at == std::string_view::npos) return;
    const std::string_view commands = line.substr(at + 2);
    commandLines_.emplace_back(commands);
    // Everything after the first D belongs to the dial string and must not be read as commands:
    // "ATE0DT123" runs "E0" and then dials "T123". Without a D, the substr below takes the whole
    // text.
    const std::size_t dialAt = commands.find_first_of("Dd");
    if (!runCommands(commands.substr(0, dialAt))) {
        answer(ModemResult::Error, latency);
        return;
    }
    if (dialAt == std::string_view::npos) answer(ModemResult::Ok, latency);
    else dial(commands.substr(dialAt + 1));
}

// Works from left to right and stops at the first unknown letter; settings made before it stay
// changed, so "E1Z" turns echo on and still gives ERROR.
bool HayesModem::runCommands(std::string_view commands) {
    std::size_t i = 0;
    while (i < commands.size()) {
        const char command = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[i++])));
        if (command == ' ') continue;
        // A command without digits counts as 0, so "E" means the same as "E0".
        int value = 0;
        while (i < commands.size() && std::isdigit(static_cast<unsigned char>(commands[i])))
            value = value * 10 + (commands[i++] - '0');
        switch (command) {
        case 'V': verbal = value != 0; break;
        case 'E': echo = value != 0; break;
        case 'Q': quiet = value != 0; break;
        case 'H': callUp_ = dataMode_ = false; break;
        // These are accepted with their value and change nothing, so that setup lines holding them
        // still get OK.
        case 'X':
        case 'L':
        case 'M':
        case 'I': break;
        default: return false;
        }
    }
    return true;
}

void HayesModem::dial(std::string_view dialString) {
    dialled_ = std::string(dialString);
    if (outcome == CallOutcome::Silence) return;
    const ModemResult result = dialResult(outcome);
    const bool connects = result == ModemResult::Connect;
    // In quiet mode an empty entry is still queued, because the entry's `connects` flag is what
    // brings the call up in poll.
    send(quiet ? Bytes{} : resultCode(result, verbal, connectSpeed), dialTime, connects);
}

void HayesModem::answer(ModemResult result, double delay) {
    if (!quiet) send(resultCode(result, verbal), delay);
}

void HayesModem::send(Bytes bytes, double delay, bool connects) {
    // Everything leaves in the order it was made.
    double due = clk::now() + delay;
    // A reply never overtakes an earlier one: with a dial result due at 11.0, an answer that would
    // be due at 10.05 waits until 11.0 as well.
    if (!pending_.empty()) due = std::max(due, pending_.back().due);
    pending_.push_back({due, std::move(bytes), connects});
}

}  // namespace sim
