/*
 * Feeds written bytes to the line reader, hands each good line to onLine, and turns an answer into
 * its wire bytes.
 */
#include "sim/line_instrument.h"

namespace sim {

Bytes LineInstrument::answerBytes(const LineAnswer& answer, std::string_view address) const {
    switch (answer.kind) {
    case LineAnswer::Kind::None:
        return {};
    case LineAnswer::Kind::Short:
        return toBytes(kShortAnswer);
    case LineAnswer::Kind::Raw:
        return answer.raw;
    case LineAnswer::Kind::Line:
        // The address goes in before encoding because the checksum covers it and the start
        // character too.
        return encodeLine(std::string(1, kAnswerStart).append(address).append(answer.text), checksumOffset(faults()));
    }
    return {};
}

void LineInstrument::onByte(std::uint8_t byte) {
    if (auto line = reader_.feed(byte)) onLine(*line);
}

}  // namespace sim
