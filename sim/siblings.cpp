/*
 * Answers requests by leaning on the RX3PRO base class: shared letters go straight to it, 'P' is
 * put to it as an 'N' and relabelled, and 'F' is built here from the instrument's state. The
 * length lookup makes the same split, so a letter added to one must be added to the other.
 */
#include "sim/siblings.h"

#include <string_view>

#include "sim/letter_table.h"

namespace sim {

namespace {

// Letters answered exactly as the RX3PRO answers them.
constexpr std::string_view kSharedLetters = "0ABGO";
// 'P' carries what the RX3PRO's 'N' carries, in the same length.
constexpr char kMaxMinLetter = 'P';
constexpr char kRx3ProMaxMinLetter = 'N';

constexpr char kTemperatureLetter = 'F';
constexpr int kTemperatureLength = 14;
constexpr int kTemperaturePos = 8;
constexpr int kTemperatureWidth = 4;

bool isShared(char letter) { return isOneOf(kSharedLetters, letter); }

}  // namespace

int SiblingCalibrator::replyLength(char letter) {
    if (isShared(letter)) return Rx3Pro::replyLength(letter);
    if (letter == kMaxMinLetter) return Rx3Pro::replyLength(kRx3ProMaxMinLetter);
    return letter == kTemperatureLetter ? kTemperatureLength : 0;
}

FramedInstrument::Reply SiblingCalibrator::answer(const Request& request) {
    if (isShared(request.letter)) return Rx3Pro::answer(request);
    if (request.letter == kMaxMinLetter) {
        // The request is const, so a copy carries the base class's letter; the reply then gets 'P'
        // back, the letter that was asked.
        Request maxMin = request;
        maxMin.letter = kRx3ProMaxMinLetter;
        Reply reply = Rx3Pro::answer(maxMin);
        reply.letter = kMaxMinLetter;
        return reply;
    }
    if (request.letter != kTemperatureLetter) return Reply::none();
    ReplyFields fields(kTemperatureLength);
    fields.number(kTemperaturePos, kTemperatureWidth, state.temperature, 1);
    return Reply::frame(kTemperatureLetter, fields.data());
}

}  // namespace sim
