// Small helpers the whole program calls: the online test, buffer filling,
// the hexadecimal text form of bytes and numbers written for an instrument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/format.h"

// A message of a file that could not be read or written, with the reason
// the system gave for the last file operation that failed on a line of its
// own after it, when it gave one.
std::string withFailureReason(std::string_view text);

// Shows "Unit not ONLINE" under `title` and returns 1 when no instrument is
// online; returns 0 and shows nothing otherwise.
int checkOnline(const char* title);

// Sets `count` bytes of `buffer` to `value` (taken as one byte).
void clearBuf(void* buffer, int count, int value);

// Converts up to `count` pairs of hexadecimal characters of `text` into
// bytes, first pair first, stopping early at a pair that starts with a NUL.
// Returns the position in the text after the last pair used.
const char* hex_to_byte(std::uint8_t count, const char* text, std::uint8_t* bytes);

// Writes `count` bytes as pairs of upper-case hexadecimal characters, high
// half first, without a terminating NUL; returns the position after them.
char* byte_to_hex(int count, const std::uint8_t* bytes, char* text);

// A number as it is sent to an instrument, written as textfmt::real writes
// it: the values the program works out for an instrument (limits, zero,
// span and points scaled by the unit's factor) are written here. Nothing
// when the value is not a finite number, which no instrument can take: the
// caller then sends nothing and reports the failure.
std::optional<std::string> wireNumber(double value, int decimals = textfmt::kDefaultDecimals, std::size_t width = 0);
