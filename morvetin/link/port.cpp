/*
 * Wraps the serial calls on `comsport` and leaves replies in the shared `rxBuffer`, `bytesRead`
 * and `comsStatus`. A flush first offers the waiting input to an optional keeper, whose pointer is
 * taken out while it runs.
 */
#include "morvetin/link/port.h"

#include <algorithm>
#include <utility>

#include "morvetin/model/link_state.h"
#include "platform/clock.h"
#include "platform/serial.h"

namespace port {

namespace {

InputKeeper inputKeeper = nullptr;

}  // namespace

void writeByte(std::uint8_t byte) { serial::writeByte(comsport, byte); }

void writeBytes(const char* bytes, int count)
{
    serial::writeBytes(comsport, reinterpret_cast<const std::uint8_t*>(bytes), count);
}

bool readReply(int count)
{
    count = std::clamp(count, 0, kRxBufferSize);
    auto* buffer = reinterpret_cast<std::uint8_t*>(rxBuffer);
    bytesRead = serial::readTerminated(comsport, buffer, count, 0);
    comsStatus = serial::lastError();
    return comsStatus == 0 && bytesRead > 0;
}

int readByte() { return serial::readByte(comsport); }

void handInputToKeeper()
{
    // Copied first, because `KeeperPaused` nulls `inputKeeper`; a keeper that itself calls
    // `flushInput` then does not re-enter.
    if (const InputKeeper keeper = inputKeeper; keeper != nullptr) {
        const KeeperPaused paused;
        keeper();
    }
}

void flushInput()
{
    handInputToKeeper();
    serial::flushInput(comsport);
}

int inputWaiting() { return std::max(serial::inputQueueLength(comsport), 0); }

bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }

void dropLineEnds()
{
    std::uint8_t next = 0;
    // Peeks before it reads, so the first byte of real data stays in the queue.
    while (serial::peekInput(comsport, &next, 1) == 1 && isLineEnd(static_cast<char>(next))) {
        serial::readByte(comsport);
    }
}

void setInputKeeper(InputKeeper keeper) { inputKeeper = keeper; }

void resetInputKeeper() { inputKeeper = nullptr; }

KeeperPaused::KeeperPaused() : paused_(std::exchange(inputKeeper, nullptr)) {}

// With nested pauses the inner one puts back null and the outer one the keeper.
KeeperPaused::~KeeperPaused() { inputKeeper = paused_; }

int awaitWaiting(int count, double step)
{
    int waiting = 0;
    for (;;) {
        clk::sleep(step);
        const int now = serial::inputQueueLength(comsport);
        // With `count` 10, lengths of 4, 8, 8 return 8 after the third sleep, and 4, 12 return 12
        // after the second. A negative length counts as no growth and returns 0.
        if (now <= waiting || now >= count) {
            return std::max(now, 0);
        }
        waiting = now;
    }
}

void peekReply(int count)
{
    count = std::clamp(count, 0, kRxBufferSize);
    bytesRead = std::max(serial::peekInput(comsport, reinterpret_cast<std::uint8_t*>(rxBuffer), count), 0);
}

bool deviceGone() { return serial::deviceGone(comsport); }

}  // namespace port
