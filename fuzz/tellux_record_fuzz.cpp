// tellux's input: the published record it turns into a web request.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tellux/web_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    webRequestUrl(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
