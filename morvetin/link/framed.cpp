#include "morvetin/link/framed.h"

#include <cctype>
#include <cstring>
#include <string>

#include "morvetin/link/port.h"
#include "morvetin/model/family.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/shell_state.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/serial.h"

namespace {

constexpr int kDefaultReplyLength = 12;
constexpr int kPreparedBytes = 100;  // bytes a command marks before its read
constexpr int kAckPreparedBytes = 60;
constexpr int kCommandPayload = 5;  // the letter and "0001"
constexpr int kStatusAnswerLength = 2;

constexpr double kReplyWait = 0.3;
constexpr double kDataReplyWait = 0.4;
constexpr double kRawReplyWait = 0.2;

struct LengthOverride {
    int family;
    char letter;
    std::uint8_t length;
};

// Every letter not listed here is answered in 12 bytes.
constexpr LengthOverride kReplyLengthOverrides[] = {
    {1, 'A', 51}, {1, 'B', 48}, {1, 'F', 14}, {1, 'G', 60}, {1, 'N', 34}, {1, 'O', 60},
    {2, '2', 2},  {2, '3', 2},  {2, '4', 2},  {2, 'A', 56}, {2, 'B', 56}, {2, 'G', 60},
    {2, 'N', 46}, {2, 'O', 60}, {2, 'R', 51}, {2, 'T', 2},  {2, 'W', 17}, {2, 'Z', 2},
    {3, 'A', 51}, {3, 'B', 48}, {3, 'F', 14}, {3, 'G', 60}, {3, 'O', 60}, {3, 'P', 34},
    {4, 'A', 51}, {4, 'B', 48}, {4, 'F', 14}, {4, 'G', 60}, {4, 'O', 60}, {4, 'P', 34},
    {5, 'A', 51}, {5, 'B', 48}, {5, 'F', 14}, {5, 'G', 60}, {5, 'O', 60}, {5, 'P', 34},
    {8, '0', 15}, {8, 'A', 15}, {8, 'B', 58}, {8, 'F', 10}, {8, 'O', 55}, {8, 'P', 2},
    {8, 'Q', 2},  {8, 'U', 2},
};

constexpr ReplyLengths buildReplyLengths()
{
    ReplyLengths table{};
    for (auto& row : table) {
        row.fill(kDefaultReplyLength);
    }
    for (const LengthOverride& entry : kReplyLengthOverrides) {
        table[entry.family][entry.letter - kFirstTableLetter] = entry.length;
    }
    return table;
}

unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

// Where the frame's STX stands among `count` bytes of the buffer; `count`
// when there is none.
int stxPos(int count)
{
    int i = 0;
    while (i < count && byteOf(rxBuffer[i]) != STX) {
        ++i;
    }
    return i;
}

// The frame check over `count` bytes of the buffer: skip to STX, sum the
// payload up to the end byte, then look for the sum (0 taken as 1) among
// the bytes after it.
bool frameChecks(int count)
{
    int i = stxPos(count);
    unsigned sum = 0;
    for (++i; i < count && byteOf(rxBuffer[i]) != kFrameEnd; ++i) {
        sum = (sum + byteOf(rxBuffer[i])) % 256;
    }
    if (sum == 0) {
        sum = 1;
    }
    for (++i; i < count; ++i) {
        if (byteOf(rxBuffer[i]) == sum) {
            return true;
        }
    }
    return false;
}

char upper(char c) { return static_cast<char>(std::toupper(byteOf(c))); }

// A reply is late when the byte after its STX, which the instrument may
// fill as it likes, names the command whose reply did not come in time and
// not this one: it is that command's reply. A letter in another case or a
// blank there is no sign of lateness. The sign is taken once: the command
// asked again after a late reply is answered whatever that byte holds.
bool lateReply(char letter)
{
    const char unanswered = unansweredLetter;
    unansweredLetter = 0;
    const int letterPos = stxPos(bytesRead) + 1;
    if (unanswered == 0 || letterPos >= bytesRead) {
        return false;
    }
    const char answered = upper(rxBuffer[letterPos]);
    return answered == upper(unanswered) && answered != upper(letter);
}

int sendFramedCommand(char letter, int replyLength)
{
    const char payload[kCommandPayload] = {letter, '0', '0', '0', '1'};
    txPacket(payload, kCommandPayload);
    const int result = waitingForACKNAK(replyLength);
    if (result != 0 && comsStatus == serial::kErrTimeout) {
        unansweredLetter = letter;
    }
    if (result != 0 || replyLength == kStatusAnswerLength) {
        return result;
    }
    return lateReply(letter) ? 1 : 0;
}

void prepareCommand()
{
    port::flushInput();
    clearBuf(rxBuffer, kPreparedBytes, ' ');
}

// Builds and sends a data packet; false when it would not fit a frame.
bool sendDataPacket(const char* data, char letter, int dataLength, int number)
{
    if (dataLength < 0 || kCommandPayload + dataLength > kMaxPayload) {
        return false;
    }
    char payload[kMaxPayload];
    payload[0] = letter;
    const std::string digits = textfmt::zeroPadded(number % 10000, 4);
    std::memcpy(payload + 1, digits.data(), 4);
    std::memcpy(payload + kCommandPayload, data, static_cast<std::size_t>(dataLength));
    txPacket(payload, kCommandPayload + dataLength);
    return true;
}

}  // namespace

constexpr ReplyLengths instrument = buildReplyLengths();

int replyLength(int family, char letter)
{
    if (family < 0 || family >= kFamilyCount || letter < kFirstTableLetter || letter > kLastTableLetter) {
        return kDefaultReplyLength;
    }
    return instrument[family][letter - kFirstTableLetter];
}

std::uint8_t frameChecksum(const char* payload, int length)
{
    unsigned sum = 0;
    for (int i = 0; i < length; ++i) {
        sum += byteOf(payload[i]);
    }
    sum %= 256;
    return static_cast<std::uint8_t>(sum == 0 ? 1 : sum);
}

void txPacket(const char* payload, int length)
{
    port::writeByte(STX);
    port::writeBytes(payload, length);
    port::writeByte(kFrameEnd);
    port::writeByte(frameChecksum(payload, length));
}

int txCommand(char letter, int replyLength)
{
    if (!family::loaded().line.unframed) {
        return txRX3PROCommand(letter, replyLength);
    }
    prepareCommand();
    port::writeByte(static_cast<std::uint8_t>(letter));
    if (replyLength < 3) {
        return 0;
    }
    return rx3isReply(replyLength);
}

int txRX3PROCommand(char letter, int replyLength)
{
    prepareCommand();
    return sendFramedCommand(letter, replyLength);
}

int formatPacket(const char* data, char letter, int dataLength, int number)
{
    if (!sendDataPacket(data, letter, dataLength, number)) {
        return 1;
    }
    return waitingJustForACKNAK(2);
}

int formatPacketrx(const char* data, char letter, int dataLength, int number, int replyLength)
{
    if (!sendDataPacket(data, letter, dataLength, number)) {
        return 1;
    }
    clk::sleep(kDataReplyWait);
    return waitingForACKNAK(replyLength);
}

int waitingForACKNAK(int replyLength)
{
    clearBuf(rxBuffer, kPreparedBytes, 0xFF);
    clk::sleep(kReplyWait);
    if (!port::readReply(replyLength)) {
        return 1;
    }
    if (replyLength == 2) {
        return static_cast<signed char>(rxBuffer[1] - '0');
    }
    if (byteOf(rxBuffer[0]) != ACK) {
        return 1;
    }
    return frameChecks(bytesRead) ? 0 : 1;
}

int waitingJustForACKNAK(int length)
{
    clearBuf(rxBuffer, kAckPreparedBytes, 0xFF);
    clk::sleep(kReplyWait);
    if (!port::readReply(length)) {
        return 1;
    }
    if (byteOf(rxBuffer[0]) == ACK) {
        return 0;
    }
    return static_cast<signed char>(rxBuffer[1]);
}

int rx3isReply(int length)
{
    clk::sleep(kRawReplyWait);
    return port::readReply(length) ? 0 : 1;
}

int rxPacket(int length)
{
    clk::sleep(kReplyWait);
    if (!port::readReply(length)) {
        return 1;
    }
    // Only the bytes this read stored are judged: a read that a zero byte
    // ended early must not be completed by what an earlier reply left.
    return frameChecks(bytesRead) ? 0 : 1;
}

void sendJustACKNAK(std::uint8_t byte) { port::writeByte(byte); }
