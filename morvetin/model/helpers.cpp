#include "morvetin/model/helpers.h"

#include <cmath>
#include <cstring>

#include "morvetin/model/link_state.h"
#include "morvetin/model/texts.h"
#include "platform/files.h"
#include "platform/popups.h"

namespace {

// The value of one hexadecimal character. Characters above '9' count from
// 'A'; the rest from '0', so '(' to '/' give -8 to -1: images written by
// earlier runs carry them as the high half of a byte 0x80..0xFF.
int hexValue(char c)
{
    return c > '9' ? c - 0x37 : c - 0x30;
}

char hexDigit(int half)
{
    return static_cast<char>(half < 10 ? '0' + half : 0x37 + half);
}

}  // namespace

std::string withFailureReason(std::string_view text)
{
    const std::string reason = files::failureReason();
    return reason.empty() ? std::string(text) : textfmt::join(text, "\n", reason);
}

int checkOnline(const char* title)
{
    if (unitOnline != 0) {
        return 0;
    }
    popups::message(title, msgs[22]);
    return 1;
}

void clearBuf(void* buffer, int count, int value)
{
    std::memset(buffer, value, static_cast<std::size_t>(count));
}

const char* hex_to_byte(std::uint8_t count, const char* text, std::uint8_t* bytes)
{
    for (int i = 0; i < count && text[0] != '\0'; ++i, text += 2) {
        bytes[i] = static_cast<std::uint8_t>(hexValue(text[0]) * 16 + hexValue(text[1]));
    }
    return text;
}

char* byte_to_hex(int count, const std::uint8_t* bytes, char* text)
{
    for (int i = 0; i < count; ++i) {
        *text++ = hexDigit(bytes[i] >> 4);
        *text++ = hexDigit(bytes[i] & 0x0F);
    }
    return text;
}

std::optional<std::string> wireNumber(double value, int decimals, std::size_t width)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return textfmt::real(value, decimals, width);
}
