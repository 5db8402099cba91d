// Whole pages of memory handed back to the system, which gives them out
// again as zeros when they are next used. Handing back a page that was
// never used reads and writes nothing, so clearing megabytes that a run
// did not touch costs nothing.
#pragma once

#include <cstddef>

namespace pages {

struct Range {
    unsigned char* begin;
    unsigned char* end;
};

// Hands back the whole pages within [bytes, bytes + size), which must be
// private memory that starts as zeros (static storage without an
// initializer, the heap, the stack): they read as zeros from then on. The
// range handed back; an empty one at `bytes` when there is no whole page
// or the system refused, so that the caller clears every byte itself.
Range handBack(unsigned char* bytes, std::size_t size);

}  // namespace pages
