/*
 * Turns received bytes into requests and answers into framed bytes. A lone ACK is reported as
 * such; other bytes go to the frame reader, and a finished frame is parsed, answered by the
 * derived class and sent, after which that class may start more. ReplyFields lays out reply data
 * by position. Replies and packets pushed unasked share one framing step, so the checksum fault
 * touches both.
 */
#include "sim/framed_instrument.h"

#include <cstdio>
#include <stdexcept>

namespace sim {

namespace {

constexpr std::string_view kReplyNumber = "0001";
constexpr char kReplyStatus = '0';

std::string formatted(const char* format, int precision, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, precision, value);
    return text;
}

}  // namespace

// Tries fewer decimals until the text fits: 1234.56 in 6 characters goes from "1234.5600" down to
// "1234.6". If even the whole number is too long, it is cut on the right.
std::string fitNumber(double value, int width, int maxDecimals) {
    for (int decimals = maxDecimals; decimals > 0; --decimals) {
        std::string text = formatted("%.*f", decimals, value);
        if (static_cast<int>(text.size()) <= width) return text;
    }
    return formatted("%.*f", 0, value).substr(0, width);
}

// A reply of 30 bytes gets 20 data bytes, at positions 8 to 27. The length must be at least the 10
// bytes of overhead.
ReplyFields::ReplyFields(int replyLength) : ReplyFields(replyLength - kFramedReplyOverhead, kReplyDataStart) {}

ReplyFields::ReplyFields(int size, int firstPosition) : firstPosition_(firstPosition), data_(size, ' ') {}

ReplyFields ReplyFields::rawBlock(int length) { return ReplyFields(length, 0); }

// The other writers all go through here, so a field that runs past the data throws instead of
// writing outside it; the characters before that point are already written.
std::uint8_t& ReplyFields::at(int position) {
    const int index = position - firstPosition_;
    if (index < 0 || index >= static_cast<int>(data_.size()))
        throw std::out_of_range("reply field outside the reply's data");
    return data_[index];
}

void ReplyFields::text(int position, std::string_view text) {
    for (char c : text) at(position++) = static_cast<std::uint8_t>(c);
}

void ReplyFields::text(int position, int width, std::string_view value) {
    for (int i = 0; i < width; ++i)
        at(position + i) = static_cast<std::uint8_t>(i < static_cast<int>(value.size()) ? value[i] : ' ');
}

void ReplyFields::textToSemicolon(int position, int width, std::string_view value) {
    // "ABC" becomes "ABC;  " in 6 characters, but stays "ABC" in 3.
    const bool fills = static_cast<int>(value.size()) >= width;
    text(position, width, fills ? std::string(value) : std::string(value) + ";");
}

void ReplyFields::byte(int position, std::uint8_t value) { at(position) = value; }

void ReplyFields::digit(int position, int value) { at(position) = static_cast<std::uint8_t>('0' + value); }

void ReplyFields::number(int position, int width, double value, int maxDecimals) {
    text(position, width, fitNumber(value, width, maxDecimals));
}

void ReplyFields::hex3(int position, int value) {
    char hex[8];
    // Only the low 12 bits are kept, so the text is three digits for any value: -1 gives "FFF".
    std::snprintf(hex, sizeof hex, "%03X", static_cast<unsigned>(value) & 0xFFFu);
    text(position, hex);
}

void FramedInstrument::pushPacket(char letter, int number, std::span<const std::uint8_t> data,
                                  std::optional<double> due) {
    char digits[8];
    // Hexadecimal here, though requests carry decimal digits: 26 goes out as "001A".
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(number) & 0xFFFFu);
    Bytes payload{static_cast<std::uint8_t>(letter)};
    payload.insert(payload.end(), digits, digits + 4);
    payload.insert(payload.end(), data.begin(), data.end());
    if (due) transmitAt(frameOnWire(payload), *due);
    else pushFrame(payload);
}

void FramedInstrument::pushFrame(std::span<const std::uint8_t> payload) { transmit(frameOnWire(payload)); }

void FramedInstrument::onByte(std::uint8_t byte) {
    // Inside a frame the same value is payload or checksum, so it counts as an ACK only between
    // frames.
    if (byte == kAck && reader_.betweenFrames()) {
        onAck();
        return;
    }
    if (auto payload = reader_.feed(byte)) {
        const Request request = parseRequest(*payload);
        // Sent before afterAnswer runs, so that packets pushed from there queue behind the answer.
        send(answer(request));
        afterAnswer(request);
    }
}

void FramedInstrument::send(const Reply& reply) {
    if (reply.kind == Reply::Kind::None) return;
    if (reply.kind == Reply::Kind::Refusal) {
        transmit({kNak, static_cast<std::uint8_t>(reply.status)});
        return;
    }
    // ACK and frame are gathered into one transmission, so that they count once against the faults
    // and nothing comes between them.
    Bytes wire;
    if (!faults().missingAck) wire.push_back(kAck);
    if (reply.kind == Reply::Kind::Status) {
        wire.push_back(static_cast<std::uint8_t>(reply.status));
    } else {
        Bytes payload;
        payload.reserve(1 + kReplyNumber.size() + 1 + reply.data.size());
        payload.push_back(static_cast<std::uint8_t>(reply.letter));
        payload.insert(payload.end(), kReplyNumber.begin(), kReplyNumber.end());
        payload.push_back(kReplyStatus);
        payload.insert(payload.end(), reply.data.begin(), reply.data.end());
        const Bytes frame = frameOnWire(payload);
        wire.insert(wire.end(), frame.begin(), frame.end());
    }
    transmit(std::move(wire));
}

Bytes FramedInstrument::frameOnWire(std::span<const std::uint8_t> payload) const {
    Bytes frame = encodeFrame(payload);
    // One off, and never 0 (a zero byte would end the PC's read early).
    if (faults().badChecksum) frame.back() = static_cast<std::uint8_t>(frame.back() == 0xFF ? 2 : frame.back() + 1);
    return frame;
}

}  // namespace sim
