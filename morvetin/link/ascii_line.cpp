#include "morvetin/link/ascii_line.h"

#include <cctype>
#include <cstring>
#include <optional>

#include "morvetin/link/port.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/family.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/shell_state.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

constexpr int kLineBufferSize = 100;
constexpr int kPreparedBytes = 100;
constexpr int kPcAddress = 22;
// The destination and source addresses of a daisy-chain line.
constexpr int kAddressDigits = 4;
// The two checksum digits, CR and LF that end a line.
constexpr int kChecksumAndEnd = 4;
constexpr double kAlmoAnswerWait = 0.2;
// The shortest answer line: start, two letters, two checksum digits, CR LF.
constexpr int kShortestAnswer = 7;
// A line that keeps talking is drained of at most this many bytes.
constexpr int kDrainLimit = kRxBufferSize;

// A command line being built in a transmit buffer.
class Line {
public:
    explicit Line(char* buffer) : bytes_(buffer) { clearBuf(bytes_, kLineBufferSize, 0xFF); }

    void add(char c)
    {
        if (length_ < kLineBufferSize) {
            bytes_[length_] = c;
        }
        ++length_;
    }
    void add(const char* text, int count)
    {
        for (int i = 0; i < count; ++i) {
            add(text[i]);
        }
    }
    void addNumber(int value) { add(textfmt::zeroPadded(value, 2).c_str(), 2); }

    // The operation part: "?:" query, '=' data ':' set, ':' alone.
    void addOperation(char operation, const char* data, int dataLength)
    {
        if (operation == '?') {
            add("?:", 2);
        } else if (operation == '=') {
            add('=');
            add(data, dataLength);
            add(':');
        } else if (operation == 'N') {
            add(':');
        }
    }

    // Appends the checksum digits and CR LF; false when the line does not
    // fit its buffer (nothing may be sent then).
    bool finish()
    {
        if (length_ + 4 > kLineBufferSize) {
            return false;
        }
        addNumber(asciiChecksum(bytes_, length_));
        add("\r\n", 2);
        return true;
    }

    void send() const { port::writeBytes(bytes_, length_); }

    // True when the answer in the receive buffer is this line come back
    // round a daisy chain: the answer's text (up to the NUL that stands in
    // place of its checksum) is the line's.
    bool cameBack() const
    {
        const int textLength = length_ - kChecksumAndEnd;
        return textLength > 0 && static_cast<int>(strnlen(rxBuffer, kRxBufferSize)) == textLength &&
               std::memcmp(rxBuffer, bytes_, static_cast<std::size_t>(textLength)) == 0;
    }

private:
    char* bytes_;
    int length_ = 0;
};

void readTwoBytes()
{
    port::readByte();
    port::readByte();
}

bool sameCommand(const char* command, const char* letters)
{
    return letters[0] == command[0] && letters[1] == command[1];
}

bool sameLetter(char sent, char answered)
{
    return std::toupper(static_cast<unsigned char>(sent)) == std::toupper(static_cast<unsigned char>(answered));
}

// A KRT581 answer repeats the command's letters (in either case), `offset`
// bytes later on a daisy chain: one that repeats others answers another
// line. What stands after them, where a sub-command was sent, is the
// instrument's own.
bool answersLine(const char* command, int offset)
{
    const char* answered = rxBuffer + 1 + offset;
    return sameLetter(command[0], answered[0]) && sameLetter(command[1], answered[1]);
}

// Lines that begin with '#' or an address, while a daisy chain's instrument
// is looked for too.
bool isAddressedLine()
{
    return trykrt581 == 1 || family::loaded().line.addressedLines;
}

// Reads single bytes until the line is quiet (each quiet read waits for the
// port time-out), or until a line that keeps talking has given its limit.
void drainInput()
{
    for (int drained = 0; drained < kDrainLimit; ++drained) {
        if (port::readByte() < 0) {
            return;
        }
    }
}

enum class Reception { waitingForStart, inLine, lineEnded, inHeader };

// Receives one answer line (or header) into the receive buffer; returns the
// number of bytes stored, or nothing when the reception failed.
std::optional<int> receiveAnswer()
{
    Reception state = Reception::waitingForStart;
    int pos = 0;
    // Bytes before the start count too, so that a line that never sends
    // one is given up at the buffer's size.
    for (int received = 0;; ++received) {
        const int byte = port::readByte();
        if (byte < 0 || received >= kRxBufferSize) {
            return std::nullopt;
        }
        const char c = static_cast<char>(byte);
        rxBuffer[pos] = c;
        switch (state) {
        case Reception::waitingForStart:
            if (c == '*' || c == '!') {
                pos = 1;
                state = Reception::inLine;
            }
            continue;
        case Reception::inLine:
            ++pos;
            if (c == '\r') {
                state = Reception::lineEnded;
            }
            continue;
        case Reception::lineEnded:
            ++pos;
            if (c != '\n') {
                continue;
            }
            if (pos < kShortestAnswer) {
                return std::nullopt;
            }
            if (textfmt::zeroPadded(asciiChecksum(rxBuffer, pos - 4), 2) != reply::rawText(pos - 4, 2)) {
                return std::nullopt;
            }
            if (rxBuffer[1] != 'm' || rxBuffer[2] != 'u') {
                return pos;
            }
            state = Reception::inHeader;
            continue;
        case Reception::inHeader:
            ++pos;
            if (c == '}') {
                return pos;
            }
            continue;
        }
    }
}

// The decoding every ALMO answer gets: the calibration type of "RF" and the
// error word of "RE".
void noteAlmoAnswer(int nulPos)
{
    if (sameCommand("RF", rxBuffer + 1)) {
        const char mark = nulPos - 2 >= 3 ? rxBuffer[nulPos - 2] : 0;
        g_calType = (mark == 'a' || mark == 'b') ? 0 : 1;
    } else if (sameCommand("RE", rxBuffer + 1)) {
        reply::keep(g_ALMO_error_code, textfmt::scanHex(reply::from(4)));
    }
}

}  // namespace

int asciiChecksum(const char* bytes, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += static_cast<unsigned char>(bytes[i]);
        if (sum >= 200) {
            sum -= 200;
        } else if (sum >= 100) {
            sum -= 100;
        }
    }
    return sum;
}

int formatTx_Almo(const char* command, char operation, const char* data, int dataLength, char extra)
{
    char transmit[kLineBufferSize];
    Line line(transmit);
    clearBuf(rxBuffer, kPreparedBytes, 0xFF);
    line.add('*');
    line.add(command, 2);
    if (extra != 0) {
        line.add(extra);
    }
    line.addOperation(operation, data, dataLength);
    if (!line.finish()) {
        return 1;
    }
    // An answer left from an earlier line is no answer to this one.
    port::flushInput();
    line.send();
    clk::sleep(kAlmoAnswerWait);
    if (operation == 'N') {
        readTwoBytes();
        return 0;
    }
    return rx_Almo(command, 20);
}

int formatTx_krt581(const char* command, char operation, const char* data, int dataLength, const char* text,
                    int textLength)
{
    Line line(krttxBuffer);
    clearBuf(rxBuffer, kPreparedBytes, 0xFF);
    drainInput();
    g_krt581daisyAdd = kPcAddress;
    const bool addressed = g_doingDaisy != 0 && !sameCommand("SA", command) && !sameCommand("AA", command);
    if (isAddressedLine()) {
        line.add(addressed ? '*' : '#');
        if (addressed) {
            line.addNumber(g_krt581daisyDestAdd);
            line.addNumber(g_krt581daisyAdd);
        }
    }
    line.add(command, 2);
    if (text != nullptr) {
        line.add(text, textLength);
    }
    line.addOperation(operation, data, dataLength);
    if (!line.finish()) {
        return 1;
    }
    line.send();
    if (operation == 'N' || operation == '=') {
        readTwoBytes();
        return 0;
    }
    int result = rx_Almo(command, 20);
    if (result == 0 && g_doingDaisy == 1 && !sameCommand("SA", command)) {
        result = rx_Almo(command, 20);
    }
    if (result != 0) {
        return result;
    }
    return !line.cameBack() && answersLine(command, addressed ? kAddressDigits : 0) ? 0 : 1;
}

bool answersAnotherLine(const char* command)
{
    const bool started = rxBuffer[0] == '*' || rxBuffer[0] == '!';
    return started && (!sameLetter(command[0], rxBuffer[1]) || !sameLetter(command[1], rxBuffer[2]));
}

int rx_Almo(const char* command, int mode)
{
    if (mode == 0) {
        return 0;
    }
    if (mode == 2) {
        readTwoBytes();
        return 0;
    }
    const std::optional<int> stored = receiveAnswer();
    if (!stored) {
        return 1;
    }
    rxBuffer[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(rxBuffer[1])));
    rxBuffer[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(rxBuffer[2])));
    const int nulPos = *stored - 4;
    rxBuffer[nulPos] = '\0';
    if (isAddressedLine()) {
        return 0;
    }
    if (!sameCommand(command, rxBuffer + 1)) {
        return 1;
    }
    noteAlmoAnswer(nulPos);
    return 0;
}
