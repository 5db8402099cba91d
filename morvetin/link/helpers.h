// Small helpers the whole program calls: the online test, buffer filling
// and the hexadecimal text form of bytes.
#pragma once

#include <cstdint>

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
