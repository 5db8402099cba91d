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

// The command frame the PC sends for a letter: STX, letter, "0001", end
// byte, checksum.
inline Bytes commandFrame(char letter) {
    Bytes frame{0x02, static_cast<std::uint8_t>(letter), '0', '0', '0', '1', 0x19};
    unsigned sum = 0;
    for (std::size_t i = 1; i + 1 < frame.size(); ++i) sum += frame[i];
    frame.push_back(static_cast<std::uint8_t>(sum % 256 == 0 ? 1 : sum % 256));
    return frame;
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

inline Bytes exchange(sim::SimInstrument& instrument, char letter) {
    write(instrument, commandFrame(letter));
    return drain(instrument);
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
