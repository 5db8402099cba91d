// The framed packet layer as the instruments speak it: STX, payload, end
// byte and a one-byte sum. Written for the simulators on their own, apart
// from the program's link code, so that the two check each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEnd = 0x19;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::size_t kMaxPayload = 127;

// Sum of the payload bytes modulo 256; a sum of 0 goes on the wire as 1, so
// no byte of a frame is ever 0 (the PC's reader stops at a zero byte).
std::uint8_t frameChecksum(std::span<const std::uint8_t> payload);

// STX, the payload, the end byte and the checksum.
Bytes encodeFrame(std::span<const std::uint8_t> payload);

Bytes toBytes(std::string_view text);

// A request as the PC frames it: the command letter, a number written as 4
// decimal digits, then the data bytes (none for a plain command).
struct Request {
    char letter = 0;
    int number = -1;  // -1 when the 4 characters are not decimal digits
    Bytes data;
};

Request parseRequest(std::span<const std::uint8_t> payload);

// Collects frames from the bytes the PC writes. Bytes outside a frame are
// ignored (raw probes and ASCII lines of other families); a frame whose
// checksum does not match is dropped.
class FrameReader {
public:
    // The payload of a frame completed by this byte, if any.
    std::optional<Bytes> feed(std::uint8_t byte);
    // No frame has begun: a byte now is one on its own.
    bool betweenFrames() const { return stage_ == Stage::WaitingForStx; }

private:
    enum class Stage { WaitingForStx, Payload, Checksum };
    Stage stage_ = Stage::WaitingForStx;
    Bytes payload_;
};

}  // namespace sim
