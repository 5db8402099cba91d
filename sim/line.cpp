/*
 * Turns written bytes into parsed command lines and answer text into wire bytes. LineReader::feed
 * gathers bytes from a start character to CR LF and passes the whole line to parseCommandLine,
 * which checks length, ending and checksum before it splits off addresses, letters and operation.
 * encodeLine builds lines with the same checksum rule. A bad line gives nothing, and the reader
 * then waits for the next start character.
 */
#include "sim/line.h"

#include <cctype>
#include <cstdio>

namespace sim {

namespace {

constexpr std::size_t kChecksumDigits = 2;
// The checksum digits, CR and LF.
constexpr std::size_t kLineTail = kChecksumDigits + 2;
constexpr std::size_t kLetterCount = 2;
constexpr std::size_t kAddressDigits = 2;

bool isStart(std::uint8_t byte) { return byte == '*' || byte == '#'; }

bool allDigits(std::string_view text) {
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Checks nothing itself: the caller makes sure that there are two characters and that both are
// digits.
int twoDigits(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// Takes the two addresses off the front of a daisy-chain line's body.
void takeAddresses(CommandLine& line, std::string_view& body) {
    const std::size_t width = 2 * kAddressDigits;
    // Room for the letters must remain behind the four digits. "0501IR1?:" gives destination 5,
    // source 1 and leaves "IR1?:"; otherwise the body stays whole and both addresses stay -1.
    if (line.start != '*' || body.size() < width + kLetterCount || !allDigits(body.substr(0, width))) return;
    line.destination = twoDigits(body.substr(0, kAddressDigits));
    line.source = twoDigits(body.substr(kAddressDigits, kAddressDigits));
    body.remove_prefix(width);
}

// The part after the letters: extra characters, then the operation.
void takeOperation(CommandLine& line, std::string_view rest) {
    using Operation = CommandLine::Operation;
    // The order of the tests matters: '=' goes first so that a value ending in '?' is not taken
    // for a query, and "?:" goes before ':' because it ends in one too. "15=20.0:" gives extra
    // "15" and data "20.0"; a second '=' would belong to the data.
    if (const std::size_t equals = rest.find('='); equals != std::string_view::npos) {
        line.operation = Operation::Set;
        line.extra = rest.substr(0, equals);
        std::string_view data = rest.substr(equals + 1);
        if (data.ends_with(':')) data.remove_suffix(1);
        line.data = data;
    } else if (rest.ends_with("?:")) {
        line.operation = Operation::Query;
        line.extra = rest.substr(0, rest.size() - 2);
    } else if (rest.ends_with(':')) {
        line.operation = Operation::Plain;
        line.extra = rest.substr(0, rest.size() - 1);
    } else {
        line.extra = rest;
    }
}

}  // namespace

int lineChecksum(std::span<const std::uint8_t> bytes) {
    int sum = 0;
    for (std::uint8_t b : bytes) {
        sum += b;
        // For "#RI?:" the sum runs 35, 117 to 17, 90, 153 to 53, 111 to 11, so the digits are
        // "11".
        if (sum >= 200) sum -= 200;
        else if (sum >= 100) sum -= 100;
    }
    return sum;
}

Bytes encodeLine(std::string_view text, int checksumOffset) {
    Bytes line = toBytes(text);
    char digits[4];
    // Taken before the digits are added, so it covers the start character and the text alone. The
    // modulo keeps an offset sum to two digits: 99 and 1 give "00".
    std::snprintf(digits, sizeof digits, "%02d", (lineChecksum(line) + checksumOffset) % 100);
    line.insert(line.end(), digits, digits + kChecksumDigits);
    line.push_back(kCr);
    line.push_back(kLf);
    return line;
}

std::optional<CommandLine> parseCommandLine(std::span<const std::uint8_t> line) {
    // At least 7 bytes: start, two letters and the four of the tail. The fixed positions read
    // below rely on this.
    if (line.size() < 1 + kLetterCount + kLineTail || !isStart(line[0])) return std::nullopt;
    const std::size_t checked = line.size() - kLineTail;
    if (line[checked + 2] != kCr || line[checked + 3] != kLf) return std::nullopt;
    const std::string digits(line.begin() + checked, line.begin() + checked + kChecksumDigits);
    if (!allDigits(digits) || twoDigits(digits) != lineChecksum(line.first(checked))) return std::nullopt;

    CommandLine parsed;
    parsed.start = static_cast<char>(line[0]);
    parsed.wire.assign(line.begin(), line.end());
    // The views below point into this string; the parsed line copies what it keeps, so it can
    // outlive it.
    const std::string text(line.begin() + 1, line.begin() + checked);
    std::string_view body = text;
    takeAddresses(parsed, body);
    if (body.size() < kLetterCount) return std::nullopt;
    parsed.letters = body.substr(0, kLetterCount);
    takeOperation(parsed, body.substr(kLetterCount));
    return parsed;
}

std::optional<CommandLine> LineReader::feed(std::uint8_t byte) {
    if (isStart(byte)) {
        line_.assign(1, byte);
        return std::nullopt;
    }
    if (line_.empty()) return std::nullopt;
    line_.push_back(byte);
    // The rest of an overlong run is ignored until the next start character.
    if (line_.size() > kMaxCommandLine) {
        line_.clear();
        return std::nullopt;
    }
    // The start character is already stored, so there is a byte before this one to look at. A LF
    // without CR does not end the line.
    if (byte != kLf || line_[line_.size() - 2] != kCr) return std::nullopt;
    std::optional<CommandLine> line = parseCommandLine(line_);
    line_.clear();
    return line;
}

}  // namespace sim
