// ASCII answer lines of the ALMO and the KRT581 (alone or on a daisy
// chain), through the line checks into their decoders.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::array<std::uint8_t, 2> kFamilies = {7, 9};
    fuzzing::Input in(data, size);
    fuzzing::exchangeCommands(in, kFamilies);
    return 0;
}
