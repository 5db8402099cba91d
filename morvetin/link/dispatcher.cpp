#include "morvetin/link/dispatcher.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "morvetin/link/ascii_line.h"
#include "morvetin/link/decoders.h"
#include "morvetin/link/framed.h"
#include "morvetin/link/modem.h"
#include "morvetin/link/port.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/shell_state.h"
#include "platform/clock.h"
#include "platform/events.h"

namespace {

constexpr std::int8_t kAttempts = 6;
constexpr int kIdentifyReplyLength = 12;
constexpr int kRawIdentifyLength = 55;
constexpr int kTemperatureReplyLength = 17;
constexpr double kLineIdentifyWait = 1.0;
// Raw replies shorter than this are not read at all.
constexpr int kShortestRawReply = 3;
// Long enough for more bytes of what follows a raw reply to have come,
// through an adapter that hands bytes on in batches too.
constexpr double kRawReplyStep = 0.05;
// Room for the line ends (CR, LF, NUL) an instrument may send behind a raw
// reply, in front of the next one.
constexpr int kMostLineEnds = 3;

EventPump pumpEvents = events::processEvents;

// One attempt of a letter's exchange; 0 when it succeeded. Identification
// spends attempts of the counter itself.
using Exchange = int (*)(char letter, std::int8_t& counter);

// ---- framed and ALMO exchanges ----

// What may follow a raw reply.
enum class Following : std::uint8_t { nothing, sameKind, record, other };

// How many of the `count` bytes at the start of the receive buffer end a
// line or a block (CR, LF, NUL), as some instruments send behind a reply.
int lineEndsAtStart(int count)
{
    int ends = 0;
    while (ends < count && port::isLineEnd(rxBuffer[ends])) {
        ++ends;
    }
    return ends;
}

// Looks at the bytes that follow a raw reply without taking them, past the
// line ends in front of them; `lineEnds` is set to how many those are.
Following followingReply(char letter, int length, int& lineEnds)
{
    lineEnds = 0;
    const int waiting = port::awaitWaiting(length + kMostLineEnds, kRawReplyStep);
    if (waiting == 0) {
        return Following::nothing;
    }
    std::array<char, kRxBufferSize> reply{};
    std::copy_n(rxBuffer, kRxBufferSize, reply.begin());
    const int replyLength = bytesRead;
    port::peekReply(length + kMostLineEnds);
    lineEnds = lineEndsAtStart(bytesRead);
    std::copy(rxBuffer + lineEnds, rxBuffer + bytesRead, rxBuffer);
    bytesRead -= lineEnds;
    Following following = Following::other;
    if (bytesRead == 0) {
        following = Following::nothing;
    } else if (rx3isRecordStarts()) {
        following = Following::record;
    } else if (bytesRead >= length) {
        bytesRead = length;
        following = rx3isReplyFits(letter) ? Following::sameKind : Following::other;
    }
    std::copy_n(reply.begin(), kRxBufferSize, rxBuffer);
    bytesRead = replyLength;
    return following;
}

void dropBytes(int count)
{
    for (int i = 0; i < count; ++i) {
        port::readByte();
    }
}

// The RX3 IS answers raw, so only the reply's length and what follows it
// tell it from another request's reply; a longer reply is cut at its
// length. A log record in its place belongs to another request, and so does
// a reply that runs on, with no line end, into bytes that are neither a
// record nor a reply of its kind: it is a piece of another kind's reply, or
// one in front of its own. A reply of the same kind right after it shows
// that it was a late one: the later one is the answer. Line ends behind a
// reply are dropped, and what follows them unless it is a record the
// instrument sent on its own, which is left waiting for the acquisition.
bool rawReplyIsOwn(char letter, int length)
{
    if (length < kShortestRawReply) {
        return true;
    }
    for (;;) {
        if (bytesRead != length || rx3isRecordStarts()) {
            return false;
        }
        int lineEnds = 0;
        switch (followingReply(letter, length, lineEnds)) {
        case Following::nothing:
        case Following::record:
            dropBytes(lineEnds);
            return true;
        case Following::sameKind:
            dropBytes(lineEnds);
            port::readReply(length);
            break;
        case Following::other:
            if (lineEnds == 0) {
                return false;
            }
            {
                // The reply waits in the buffer to be decoded: a keeper's
                // reading of records there would overwrite it.
                const port::KeeperPaused replyKept;
                port::flushInput();
            }
            return true;
        }
    }
}

int framedExchange(char letter, std::int8_t&)
{
    const int length = replyLength(g_morvefor, letter);
    if (txCommand(letter, length) != 0) {
        return 1;
    }
    return !family::loaded().line.unframed || rawReplyIsOwn(letter, length) ? 0 : 1;
}

struct AlmoLine {
    char letter;
    const char* command;
    char operation;
    const char* data;
    int dataLength;
    bool lettersChecked;  // the answer must repeat the command's letters
};

constexpr AlmoLine kAlmoLines[] = {
    {'A', "MU", '=', "HEADER", 6, false},
    {'N', "RS", '?', nullptr, 0, false},
    {'R', "RP", '?', nullptr, 0, true},
    {'W', "RC", '?', nullptr, 0, true},
};

int almoLine(const AlmoLine& line)
{
    if (formatTx_Almo(line.command, line.operation, line.data, line.dataLength, 0) != 0) {
        return 1;
    }
    const bool sameLetters = rxBuffer[1] == line.command[0] && rxBuffer[2] == line.command[1];
    return line.lettersChecked && !sameLetters ? 1 : 0;
}

int almoOrFramedExchange(char letter, std::int8_t& counter)
{
    if (family::loaded().line.textReads) {
        if (letter == 'B') {
            return almoSpanDateAndCalType();
        }
        for (const AlmoLine& line : kAlmoLines) {
            if (line.letter == letter) {
                return almoLine(line);
            }
        }
    }
    if (letter == 'W') {
        return txCommand('W', kTemperatureReplyLength);
    }
    return framedExchange(letter, counter);
}

int krt581LineExchange(char letter, std::int8_t&) { return krt581Exchange(letter); }

// ---- identification ----

bool textIs(int pos, std::string_view text) { return reply::from(pos).substr(0, text.size()) == text; }

bool recogniseAlmo()
{
    struct Model {
        std::string_view text;
        int versionAt;
    };
    for (const Model model : {Model{"ALMO", 9}, Model{"TB736", 10}}) {
        if (textIs(4, model.text)) {
            g_talkingto = families::almo;
            g_i_type = families::almo;
            reply::copyText(g_softwareversion, reply::rawText(model.versionAt, 8));
            return true;
        }
    }
    return false;
}

// The serial text of a KRT581 starts with its model text and a '-' (the
// range query completes it); the IS variant keeps its whole model text
// "KRT581IS" before the '-', and its version text is two characters longer.
void noteKrt581(int modelAt)
{
    g_talkingto = families::krt581;
    g_i_type = families::krt581;
    const bool isVariant = textIs(modelAt, "KRT581IS");
    krt581isa_is = isVariant ? 1 : 0;
    const int modelLength = isVariant ? 8 : 6;
    reply::copyText(g_instrumentserialno, reply::rawText(modelAt, modelLength) + '-');
    reply::copyText(g_softwareversion, reply::rawText(modelAt + modelLength + 2, isVariant ? 10 : 8));
}

bool recogniseKrt581()
{
    for (const int modelAt : {4, 8}) {
        if (textIs(modelAt, "KRT581")) {
            noteKrt581(modelAt);
            return true;
        }
    }
    return false;
}

// Asks for an ALMO, or a KRT581 once an ALMO was not found, with an ASCII
// "RI" line; true when the answer names one of them.
bool identifyLineInstrument(std::int8_t& counter)
{
    --counter;
    port::writeByte('\r');
    port::writeByte('\n');
    clk::sleep(kLineIdentifyWait);
    if (trykrt581 == 0) {
        return formatTx_Almo("RI", '?', nullptr, 0, 0) == 0 && (recogniseAlmo() || recogniseKrt581());
    }
    clk::sleep(kLineIdentifyWait);
    return formatTx_krt581("RI", '?', nullptr, 0, nullptr, 0) == 0 && (recogniseAlmo() || recogniseKrt581());
}

int identify(char, std::int8_t& counter)
{
    port::writeByte('O');
    if (rx3isReply(kRawIdentifyLength) == 0 && rawReplyIsOwn('O', kRawIdentifyLength)) {
        g_talkingto = families::rx3is;
        g_i_type = families::rx3is;
        return 0;
    }
    if (txRX3PROCommand('0', kIdentifyReplyLength) == 0 || txCommand('0', kIdentifyReplyLength) == 0) {
        noteRx3Type(8);
        return 0;
    }
    if (identifyLineInstrument(counter)) {
        return 0;
    }
    trykrt581 = 1;
    return 1;
}

// ---- the letters ----

enum class Retry {
    pumped,  // events served between attempts, modem hung up when all failed
    quiet,   // one attempt more, nothing between them, no hang-up
};

struct LetterRule {
    char letter;
    Exchange exchange;
    Retry retry;
    bool goodWithoutDecoder;  // a good reply gives 0 also with no decoder
};

constexpr LetterRule kLetters[] = {
    {'0', identify, Retry::pumped, true},
    {'2', framedExchange, Retry::pumped, true},
    {'3', framedExchange, Retry::pumped, true},
    {'4', framedExchange, Retry::pumped, true},
    {'A', almoOrFramedExchange, Retry::pumped, true},
    {'B', almoOrFramedExchange, Retry::pumped, false},
    {'F', framedExchange, Retry::pumped, true},
    {'G', framedExchange, Retry::pumped, false},
    {'N', almoOrFramedExchange, Retry::pumped, false},
    {'O', framedExchange, Retry::pumped, false},
    {'R', almoOrFramedExchange, Retry::pumped, false},
    {'W', almoOrFramedExchange, Retry::pumped, false},
    {'m', krt581LineExchange, Retry::pumped, false},
    {'n', krt581LineExchange, Retry::pumped, true},
    {'o', krt581LineExchange, Retry::pumped, true},
    {'s', krt581LineExchange, Retry::quiet, true},
    {'t', krt581LineExchange, Retry::quiet, true},
    {'x', krt581LineExchange, Retry::quiet, true},
    {'y', krt581LineExchange, Retry::pumped, true},
    {'z', krt581LineExchange, Retry::quiet, true},
};

const LetterRule* ruleFor(char letter)
{
    for (const LetterRule& rule : kLetters) {
        if (rule.letter == letter) {
            return &rule;
        }
    }
    return nullptr;
}

// ---- the decoders, by family and letter ----

using Decoder = int (*)(char letter);

template <int (*decode)()>
int plain(char)
{
    return decode();
}

struct DecoderRule {
    std::uint8_t family;
    char letter;
    Decoder decode;
};

constexpr DecoderRule kDecoders[] = {
    {families::rx3pro, 'A', plain<decodeRx3proConfiguration>},
    {families::rx3pro, 'B', plain<decodeRx3proIdentity>},
    {families::rx3pro, 'G', plain<nothingToDecode>},
    {families::rx3pro, 'N', plain<decodeRx3proMaxMin>},
    {families::rx3pro, 'O', plain<decodeRx3proDisplay>},
    {families::rx3is, 'A', plain<decodeRx3isConfiguration>},
    {families::rx3is, 'B', plain<decodeRx3isIdentity>},
    {families::rx3is, 'O', plain<decodeRx3isDisplay>},
    {families::vlm, 'A', plain<decodeVlmConfiguration>},
    {families::vlm, 'B', plain<decodeVlmIdentity>},
    {families::vlm, 'N', plain<decodeVlmMaxMin>},
    {families::vlm, 'R', plain<decodeVlmReading>},
    {families::vlm, 'W', plain<decodeVlmTemperature>},
    {families::almo, 'A', plain<decodeAlmoHeader>},
    {families::almo, 'B', plain<nothingToDecode>},
    {families::almo, 'N', plain<nothingToDecode>},
    {families::almo, 'R', plain<decodeAlmoReading>},
    {families::almo, 'W', plain<decodeAlmoTemperature>},
    {families::krt581, 'n', decodeKrt581},
    {families::krt581, 'o', decodeKrt581},
    {families::krt581, 's', decodeKrt581},
    {families::krt581, 't', decodeKrt581},
    {families::krt581, 'x', decodeKrt581},
    {families::krt581, 'y', decodeKrt581},
    {families::krt581, 'z', decodeKrt581},
};

int decodeGoodReply(const LetterRule& rule)
{
    for (const DecoderRule& decoder : kDecoders) {
        if (decoder.family == g_morvefor && decoder.letter == rule.letter) {
            const int result = decoder.decode(rule.letter);
            if (rule.letter == 'O') {
                pumpEvents();
            }
            return result;
        }
    }
    return rule.goodWithoutDecoder ? 0 : 1;
}

// Every attempt of a command failed.
void giveUp(char letter)
{
    if (modem_status == 1) {
        hangup_Modem();
    }
    if (letter == 'R') {
        clearDisplayBox();
    }
}

}  // namespace

int sendAndGet(char letter)
{
    const LetterRule* rule = ruleFor(letter);
    if (rule == nullptr) {
        return 1;
    }
    // The events served between attempts and after a display reply leave a
    // person's input for after the exchange, whose reply it would overwrite.
    const events::InputHold hold;
    trykrt581 = 0;
    std::int8_t counter = kAttempts;
    for (;;) {
        // What an earlier exchange or attempt left, a reply that came after
        // its time-out among it, is no answer to this one.
        port::flushInput();
        if (rule->exchange(letter, counter) == 0) {
            return decodeGoodReply(*rule);
        }
        // Attempts more are for a line that is silent or noisy, not gone.
        if (port::deviceGone()) {
            giveUp(letter);
            return 1;
        }
        --counter;
        if (rule->retry == Retry::pumped) {
            pumpEvents();
            if (counter <= 0) {
                giveUp(letter);
                return 1;
            }
        }
        if (counter < 0 || retry_comms == 0) {
            return 1;
        }
    }
}

void checkmodemstatus()
{
    if (modem_status == 1) {
        hangup_Modem();
    }
}

int nothingToDecode() { return 0; }

void setEventPump(EventPump pump) { pumpEvents = pump != nullptr ? pump : events::processEvents; }

void resetEventPump() { pumpEvents = events::processEvents; }
