// Raw replies of the RX3 IS, through the dispatcher into its decoders.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::array<std::uint8_t, 1> kFamilies = {8};
    fuzzing::Input in(data, size);
    fuzzing::exchangeCommands(in, kFamilies);
    return 0;
}
