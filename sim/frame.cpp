/*
 * Packs payloads into frames and takes them apart again. FrameReader goes byte by byte from the
 * start byte through the payload to the checksum and hands out a payload whose checksum matches;
 * parseRequest then splits that into letter, number and data.
 */
#include "sim/frame.h"

namespace sim {

namespace {

constexpr std::size_t kNumberOffset = 1;
constexpr std::size_t kNumberWidth = 4;
constexpr std::size_t kDataOffset = kNumberOffset + kNumberWidth;

// It is given four digits, so the value cannot pass 9999; "0012" gives 12.
int decimalNumber(std::span<const std::uint8_t> digits) {
    int value = 0;
    for (std::uint8_t c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::uint8_t frameChecksum(std::span<const std::uint8_t> payload) {
    std::uint8_t sum = 0;
    // The sum wraps at 256: bytes 0x80 and 0x80 give 0, which is returned as 1.
    for (std::uint8_t b : payload) sum = static_cast<std::uint8_t>(sum + b);
    return sum == 0 ? 1 : sum;
}

Bytes encodeFrame(std::span<const std::uint8_t> payload) {
    Bytes frame;
    frame.reserve(payload.size() + 3);
    frame.push_back(kStx);
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(kEnd);
    frame.push_back(frameChecksum(payload));
    return frame;
}

Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Request parseRequest(std::span<const std::uint8_t> payload) {
    Request request;
    if (payload.empty()) return request;
    request.letter = static_cast<char>(payload[0]);
    // Too short for a number: the letter stands, the number stays -1 and the bytes after the
    // letter are dropped.
    if (payload.size() < kDataOffset) return request;
    request.number = decimalNumber(payload.subspan(kNumberOffset, kNumberWidth));
    request.data.assign(payload.begin() + kDataOffset, payload.end());
    return request;
}

std::optional<Bytes> FrameReader::feed(std::uint8_t byte) {
    switch (stage_) {
    case Stage::WaitingForStx:
        if (byte == kStx) {
            payload_.clear();
            stage_ = Stage::Payload;
        }
        return std::nullopt;
    case Stage::Payload:
        if (byte == kEnd) {
            stage_ = Stage::Checksum;
        } else if (payload_.size() == kMaxPayload) {
            // No end byte where one must be: this was no frame.
            stage_ = Stage::WaitingForStx;
        } else {
            payload_.push_back(byte);
        }
        return std::nullopt;
    case Stage::Checksum:
        // Set before the comparison, so that a bad checksum also leaves the reader ready for the
        // next frame. Whatever byte comes here is taken as the checksum, even a start byte.
        stage_ = Stage::WaitingForStx;
        if (byte != frameChecksum(payload_)) return std::nullopt;
        return payload_;
    }
    return std::nullopt;
}

}  // namespace sim
