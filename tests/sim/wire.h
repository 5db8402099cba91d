// Helpers for the simulator tests: talking to an instrument in process and
// checking frames with a sum written here, apart from the simulator's own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "sim/instrument.h"

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

// A data packet as the PC frames it: STX, the letter, "0001", the data,
// end byte, checksum.
inline Bytes dataPacket(char letter, std::string_view data) {
    constexpr std::string_view kNumber = "0001";
    Bytes frame;
    frame.reserve(1 + 1 + kNumber.size() + data.size() + 2);
    frame.push_back(0x02);
    frame.push_back(static_cast<std::uint8_t>(letter));
    frame.insert(frame.end(), kNumber.begin(), kNumber.end());
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(0x19);
    unsigned sum = 0;
    for (std::size_t i = 1; i + 1 < frame.size(); ++i) sum += frame[i];
    frame.push_back(static_cast<std::uint8_t>(sum % 256 == 0 ? 1 : sum % 256));
    return frame;
}

// The command frame the PC sends for a letter: STX, letter, "0001", end
// byte, checksum.
inline Bytes commandFrame(char letter) { return dataPacket(letter, ""); }

// An ASCII command line as the PC sends it: the text, the sum of its bytes
// modulo 100 as two digits, CR, LF.
inline Bytes commandLine(std::string_view text) {
    unsigned sum = 0;
    for (char c : text) sum += static_cast<unsigned char>(c);
    std::string line(text);
    line += static_cast<char>('0' + sum % 100 / 10);
    line += static_cast<char>('0' + sum % 10);
    line += "\r\n";
    return Bytes(line.begin(), line.end());
}

// True when a line's two digits before CR LF are the sum of the bytes
// before them modulo 100.
inline bool lineChecksumMatches(const Bytes& line) {
    if (line.size() < 5 || line[line.size() - 2] != '\r' || line.back() != '\n') return false;
    unsigned sum = 0;
    for (std::size_t i = 0; i + 4 < line.size(); ++i) sum += line[i];
    return line[line.size() - 4] == '0' + sum % 100 / 10 && line[line.size() - 3] == '0' + sum % 10;
}

// The bytes cut after every LF; a rest without LF is the last piece.
inline std::vector<Bytes> splitLines(const Bytes& bytes) {
    std::vector<Bytes> lines(1);
    for (std::uint8_t b : bytes) {
        lines.back().push_back(b);
        if (b == '\n') lines.emplace_back();
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

inline void write(sim::SimInstrument& instrument, const Bytes& bytes) {
    for (std::uint8_t b : bytes) instrument.receive(b);
}

// Everything the instrument has to say within a second.
inline Bytes drain(sim::SimInstrument& instrument) {
    Bytes out;
    instrument.poll(clk::now() + 1.0, out);
    return out;
}

inline Bytes exchangeBytes(sim::SimInstrument& instrument, const Bytes& request) {
    write(instrument, request);
    return drain(instrument);
}

inline Bytes exchange(sim::SimInstrument& instrument, char letter) {
    return exchangeBytes(instrument, commandFrame(letter));
}

inline Bytes exchangeLine(sim::SimInstrument& instrument, std::string_view text) {
    return exchangeBytes(instrument, commandLine(text));
}

// True when the bytes after STX up to the end byte sum (0 taken as 1) to
// the byte after the end byte.
inline bool checksumMatches(const Bytes& bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != 0x02) ++i;
    unsigned sum = 0;
    for (++i; i < bytes.size() && bytes[i] != 0x19; ++i) sum += bytes[i];
    if (i + 1 >= bytes.size()) return false;
    sum %= 256;
    return bytes[i + 1] == (sum == 0 ? 1 : sum);
}

inline std::string textAt(const Bytes& bytes, std::size_t position, std::size_t width) {
    return std::string(bytes.begin() + position, bytes.begin() + position + width);
}

}  // namespace simtest
