// An instrument that talks in framed packets. A request frame gets, after
// the latency, either a framed reply with ACK in front, a two-byte status
// answer, or nothing.
//
// A framed reply as the PC receives it, positions from 0:
//   0 ACK, 1 STX, 2 the letter answered, 3..6 the packet number "0001",
//   7 the status digit '0', 8.. the data, then the end byte and checksum.
// So a reply of L bytes carries L - 10 data bytes, and every field of the
// reply tables is addressed by its position in this whole count.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/frame.h"
#include "sim/instrument.h"

namespace sim {

inline constexpr int kReplyDataStart = 8;
// ACK, STX, the 6 header bytes, the end byte and the checksum.
inline constexpr int kFramedReplyOverhead = 10;

// The data bytes of one framed reply, written field by field at the
// positions the reply tables give (counted from the ACK), or the bytes of a
// raw block (counted from its first byte). Bytes no field covers are blanks.
class ReplyFields {
public:
    explicit ReplyFields(int replyLength);
    // A raw block of `length` bytes (no framing), positions counted from its
    // first byte.
    static ReplyFields rawBlock(int length);

    void text(int position, std::string_view text);
    // The text in exactly `width` characters: cut, or padded with blanks.
    void text(int position, int width, std::string_view text);
    // The text ended by ';' unless it fills its whole field, padded with
    // blanks.
    void textToSemicolon(int position, int width, std::string_view text);
    void byte(int position, std::uint8_t value);
    void digit(int position, int value);
    // A decimal number left-aligned in `width` characters, with as many
    // decimals (up to `maxDecimals`) as fit.
    void number(int position, int width, double value, int maxDecimals = 4);
    // Three upper-case hexadecimal digits.
    void hex3(int position, int value);

    const Bytes& data() const { return data_; }

private:
    ReplyFields(int size, int firstPosition);
    std::uint8_t& at(int position);
    int firstPosition_;
    Bytes data_;
};

// A number in at most `width` characters, with as many decimals (up to
// `maxDecimals`) as fit.
std::string fitNumber(double value, int width, int maxDecimals);

class FramedInstrument : public SimInstrument {
public:
    // Sends a frame unasked, as a logging or importing instrument does: the
    // letter, the number as 4 upper-case hexadecimal digits, the data. No
    // ACK goes in front. It goes out after the latency, or at `due`.
    void pushPacket(char letter, int number, std::span<const std::uint8_t> data, std::optional<double> due = {});
    void pushFrame(std::span<const std::uint8_t> payload);

protected:
    struct Reply {
        // Refusal: NAK and a reason byte in place of ACK and a status.
        enum class Kind { None, Frame, Status, Refusal };
        Kind kind = Kind::None;
        char letter = 0;
        Bytes data;
        char status = '0';

        static Reply none() { return {}; }
        static Reply frame(char letter, Bytes data) { return {Kind::Frame, letter, std::move(data), '0'}; }
        static Reply statusDigit(char status) { return {Kind::Status, 0, {}, status}; }
        static Reply refusal(char reason) { return {Kind::Refusal, 0, {}, reason}; }
    };

    virtual Reply answer(const Request& request) = 0;
    // After the answer to a request is on its way: what the request starts
    // besides (an event reading, an export).
    virtual void afterAnswer(const Request&) {}
    // The PC sent a lone ACK, as it does for each frame pushed to it.
    virtual void onAck() {}

private:
    void onByte(std::uint8_t byte) final;
    void send(const Reply& reply);
    Bytes frameOnWire(std::span<const std::uint8_t> payload) const;

    FrameReader reader_;
};

}  // namespace sim
