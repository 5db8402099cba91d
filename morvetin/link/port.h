// The link's use of the serial port `comsport`: byte writes, the terminated
// read into the receive buffer with its status, single-byte reads and the
// input-queue flush.
#pragma once

#include <cstdint>

namespace port {

void writeByte(std::uint8_t byte);
void writeBytes(const char* bytes, int count);

// Terminated read (terminator 0, not stored) of up to `count` bytes into the
// receive buffer; stores the count in `bytesRead` and the status in
// `comsStatus`. True for a good reply: at least one byte and no error.
bool readReply(int count);

// The next byte 0..255, or a negative status (-99 the time-out passed).
int readByte();

// Drops what waits in the input. The keeper, where one is set, first takes
// what it keeps of it (the records a running session is sent).
void flushInput();
// Lets the keeper take what it keeps of the input, dropping nothing.
void handInputToKeeper();

// How many bytes wait to be read.
int inputWaiting();

// CR, LF and NUL end a line or a block: some instruments send them behind
// a reply or a record.
bool isLineEnd(char c);
// Drops the line ends that wait in front of the next bytes.
void dropLineEnds();

using InputKeeper = void (*)();
void setInputKeeper(InputKeeper keeper);
void resetInputKeeper();

// While it lives, a flush drops the input without asking the keeper: the
// keeper's own steps, which take what they keep themselves.
class KeeperPaused {
public:
    KeeperPaused();
    ~KeeperPaused();
    KeeperPaused(const KeeperPaused&) = delete;
    KeeperPaused& operator=(const KeeperPaused&) = delete;

private:
    InputKeeper paused_;
};

// Waits a step at a time while bytes keep coming, until `count` wait to be
// read or a step brought none; returns how many wait.
int awaitWaiting(int count, double step);

// Copies up to `count` of the bytes waiting to be read into the receive
// buffer without taking them, and stores how many in `bytesRead`.
void peekReply(int count);

// True when the port's device is gone (hung up, failed, its device file
// removed): no exchange can succeed until the port is opened again.
bool deviceGone();

}  // namespace port
