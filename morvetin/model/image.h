// Images the program fills (a file's bytes, a table of plotted values) are
// put back to zeros by the resets of their state. One never written is
// only read, so that its pages, megabytes of them, are not made to exist.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

inline constexpr unsigned char kZeroBlock[4096]{};

// Compared a block at a time: a reset looks over megabytes, and a value at
// a time costs far more wherever each comparison is counted (a fuzzer).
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

template <typename T, std::size_t N>
void clearImage(T (&image)[N])
{
    static_assert(std::is_trivially_copyable_v<T>, "an image is plain values");
    if (!allBytesZero(image, sizeof image)) {
        std::fill(image, image + N, T{});
    }
}
