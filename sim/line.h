// The ASCII command lines of the pressure modules and indicators: a start
// character, two command letters, an operation part and a two-digit
// checksum, ended by CR LF. Written for the simulators on their own, apart
// from the program's link code, so that the two check each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/frame.h"

namespace sim {

inline constexpr std::uint8_t kCr = '\r';
inline constexpr std::uint8_t kLf = '\n';
// Longer than any command line the PC sends; a longer run of bytes is no line.
inline constexpr std::size_t kMaxCommandLine = 80;
// The start character of every answer line the simulators send.
inline constexpr char kAnswerStart = '!';
// What a unit gives for a line whose answer the PC reads as two bytes and
// does not look at (the plain form of the modules, the set form of the
// indicators).
inline constexpr std::string_view kShortAnswer = "OK";

// The running sum of the bytes, reduced after every addition: 200 taken off
// from 200 up, else 100 from 100 up. For 7-bit text this is the sum modulo
// 100.
int lineChecksum(std::span<const std::uint8_t> bytes);

// The text, its checksum as two digits with a leading zero, CR and LF.
// `checksumOffset` is added to the checksum (modulo 100), to send a wrong one.
Bytes encodeLine(std::string_view text, int checksumOffset = 0);

// A command line as the PC sends it.
struct CommandLine {
    enum class Operation {
        Query,  // "?:"
        Set,    // '=', the data, ':'
        Plain,  // ':' alone
        None,   // no operation characters
    };

    char start = 0;  // '*' or '#'
    // Both addresses of a daisy-chain line ('*', destination and source as
    // two digits each); -1 on any other line.
    int destination = -1;
    int source = -1;
    std::string letters;
    // The characters between the letters and the operation: an extra
    // character, a sub-command or an item number.
    std::string extra;
    Operation operation = Operation::None;
    std::string data;  // the value of a set line
    Bytes wire;        // the line as it came, checksum and CR LF included

    bool addressed() const { return destination >= 0; }
    bool is(std::string_view command, Operation form) const { return letters == command && operation == form; }
};

// Splits a whole line (start character to LF); nothing when it is not a
// line or its checksum does not match.
std::optional<CommandLine> parseCommandLine(std::span<const std::uint8_t> line);

// Collects command lines from the bytes the PC writes. A line begins at '*'
// or '#' (a start character inside a line begins it again, so framed
// packets and raw probes before a line do no harm) and ends at CR LF.
class LineReader {
public:
    // The line completed by this byte, if it is a good one.
    std::optional<CommandLine> feed(std::uint8_t byte);

private:
    Bytes line_;
};

}  // namespace sim
