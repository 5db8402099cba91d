// The formatting module: every reader on any text and width, and the
// run-time real formats the program builds and applies.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"
#include "platform/format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::Input in(data, size);
    const std::size_t width = in.byte() == 0 ? textfmt::kWhole : in.byte();
    const std::string_view format = in.untilNul();
    const std::string_view text = in.rest();
    textfmt::scanReal(text, width);
    textfmt::scanInteger(text, width);
    textfmt::scanHex(text, width);
    textfmt::scanWord(text, width);
    textfmt::scanRealAfterWord(text);
    if (const auto value = textfmt::scanReal(text)) {
        textfmt::applyRealFormat(format, *value);
        textfmt::real(*value, static_cast<int>(width % 20), width % 40);
    }
    textfmt::field(text, width % 300);
    return 0;
}
