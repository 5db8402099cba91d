// Framed replies of the RX3PRO family (AV mode included) and the VLM,
// through the frame checks into each family's decoders.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::array<std::uint8_t, 7> kFamilies = {0, 1, 2, 3, 4, 5, 6};
    fuzzing::Input in(data, size);
    fuzzing::exchangeCommands(in, kFamilies);
    return 0;
}
