// Images the program fills (a file's bytes, a table of plotted values) are
// put back to zeros by the resets of their state. An image is an array of
// numbers in static storage that starts as zeros. Its whole pages are
// handed back to the system, which gives them out again as zeros: a reset
// neither reads nor writes an image a run never used, megabytes of them
// at every start, and gives back the memory of one it used.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/pages.h"

inline constexpr unsigned char kZeroBlock[4096]{};

// Compared a block at a time: a value at a time costs far more wherever
// each comparison is counted (a fuzzer).
inline bool allBytesZero(const void* bytes, std::size_t size)
{
    const auto* at = static_cast<const unsigned char*>(bytes);
    for (std::size_t done = 0; done < size; done += sizeof kZeroBlock) {
        if (std::memcmp(at + done, kZeroBlock, std::min(sizeof kZeroBlock, size - done)) != 0) {
            return false;
        }
    }
    return true;
}

// Bytes beside the whole pages: read, and written only when one is not zero.
inline void clearWrittenBytes(unsigned char* begin, unsigned char* end)
{
    if (!allBytesZero(begin, static_cast<std::size_t>(end - begin))) {
        std::memset(begin, 0, static_cast<std::size_t>(end - begin));
    }
}

template <typename T, std::size_t N>
void clearImage(T (&image)[N])
{
    static_assert(std::is_arithmetic_v<T>, "an image is numbers, whose zero is all zero bytes");
    auto* bytes = reinterpret_cast<unsigned char*>(image);
    const pages::Range handedBack = pages::handBack(bytes, sizeof image);
    clearWrittenBytes(bytes, handedBack.begin);
    clearWrittenBytes(handedBack.end, bytes + sizeof image);
}
