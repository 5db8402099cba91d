/*
 * Rounds a byte range inward to page borders and gives those pages up with madvise.
 */
#include "platform/pages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace pages {

Range handBack(unsigned char* bytes, std::size_t size)
{
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(bytes);
    // With 4096-byte pages, 10000 bytes at 5000 give 8192 to 12288; the partial pages outside stay
    // untouched.
    const std::uintptr_t first = (start + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t last = (start + size) / pageSize * pageSize;
    if (first >= last || ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
        return {bytes, bytes};
    }
    return {reinterpret_cast<unsigned char*>(first), reinterpret_cast<unsigned char*>(last)};
}

}  // namespace pages
