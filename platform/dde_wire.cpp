/*
 * Turns messages into length-prefixed byte frames and cuts them back out of an inbox that may hold
 * part of a frame or several. encode appends the body fields in the order the offset constants
 * give, so both must change together. takeFrame waits until a whole body has arrived, then
 * decodeBody checks its lengths before copying name and data. Between calls, the only state is the
 * caller's inbox.
 */
#include "platform/dde_wire.h"

#include <utility>

namespace dde::wire {

namespace {

// Kinds above this are rejected on decoding, so it must stay the highest MessageKind.
constexpr std::uint8_t kLastKind = static_cast<std::uint8_t>(MessageKind::DataReady);

constexpr std::size_t kLengthSize = 4;
constexpr std::size_t kKindOffset = 0;
constexpr std::size_t kSequenceOffset = 1;
constexpr std::size_t kAcceptedOffset = 5;
constexpr std::size_t kFormatOffset = 6;
constexpr std::size_t kNameLengthOffset = 10;
constexpr std::size_t kNameOffset = 14;
// The data length follows the name, then the data.
constexpr std::size_t kFixedBodySize = kNameOffset + kLengthSize;
// Far above the largest transfer (a 100,000-byte spreadsheet column).
constexpr std::uint32_t kMaxBodySize = 16u << 20;

// Most significant byte first: 258 becomes 0, 0, 1, 2.
void putU32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The caller must ensure that four bytes exist at `offset`.
std::uint32_t getU32(std::string_view in, std::size_t offset)
{
    std::uint32_t value = 0;
    // The cast stops bytes from 0x80 up being sign-extended over the higher bits.
    for (std::size_t i = 0; i < kLengthSize; ++i)
        value = (value << 8) | static_cast<std::uint8_t>(in[offset + i]);
    return value;
}

std::optional<Message> decodeBody(std::string_view body)
{
    if (body.size() < kFixedBodySize)
        return std::nullopt;
    const auto kind = static_cast<std::uint8_t>(body[kKindOffset]);
    if (kind == 0 || kind > kLastKind)
        return std::nullopt;
    Message message;
    message.kind = static_cast<MessageKind>(kind);
    message.sequence = getU32(body, kSequenceOffset);
    message.accepted = body[kAcceptedOffset] != 0;
    message.format = getU32(body, kFormatOffset);
    const std::size_t nameLength = getU32(body, kNameLengthOffset);
    // Cannot wrap, given the size check above, and keeps the data length field inside the body.
    if (nameLength > body.size() - kFixedBodySize)
        return std::nullopt;
    message.name = std::string(body.substr(kNameOffset, nameLength));
    // With a 2-byte name and 3 data bytes, the body is 23 bytes: data length at 16, data at 20.
    const std::size_t dataLengthOffset = kNameOffset + nameLength;
    const std::size_t dataLength = getU32(body, dataLengthOffset);
    // An exact match is required, so surplus bytes also break the frame.
    if (dataLength != body.size() - kFixedBodySize - nameLength)
        return std::nullopt;
    message.data = std::string(body.substr(dataLengthOffset + kLengthSize, dataLength));
    return message;
}

}  // namespace

std::string encode(const Message& message)
{
    std::string body;
    body.push_back(static_cast<char>(message.kind));
    putU32(body, message.sequence);
    body.push_back(message.accepted ? 1 : 0);
    putU32(body, message.format);
    putU32(body, static_cast<std::uint32_t>(message.name.size()));
    body += message.name;
    putU32(body, static_cast<std::uint32_t>(message.data.size()));
    body += message.data;
    std::string frame;
    putU32(frame, static_cast<std::uint32_t>(body.size()));
    frame += body;
    return frame;
}

// Removes at most one frame per call; `message` changes only on Complete, and Incomplete leaves
// the inbox as it was.
Frame takeFrame(std::string& inbox, Message& message)
{
    if (inbox.size() < kLengthSize)
        return Frame::Incomplete;
    const std::uint32_t bodySize = getU32(inbox, 0);
    // Tested before waiting for the body, so an oversized length fails once its four bytes are in.
    if (bodySize > kMaxBodySize)
        return Frame::Broken;
    if (inbox.size() < kLengthSize + bodySize)
        return Frame::Incomplete;
    auto decoded = decodeBody(std::string_view(inbox).substr(kLengthSize, bodySize));
    // The decoded strings are copies, so they outlive this erase, which also drops a malformed
    // body.
    inbox.erase(0, kLengthSize + bodySize);
    if (!decoded)
        return Frame::Broken;
    message = std::move(*decoded);
    return Frame::Complete;
}

}  // namespace dde::wire
