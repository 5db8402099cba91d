// Images the program fills (a file's bytes, a table of plotted values) are
// put back to zeros by the resets of their state. One never written is
// only read, so that its pages, megabytes of them, are not made to exist.
#pragma once

#include <algorithm>
#include <cstddef>

template <typename T, std::size_t N>
void clearImage(T (&image)[N])
{
    if (std::any_of(image, image + N, [](const T& value) { return value != T{}; })) {
        std::fill(image, image + N, T{});
    }
}
