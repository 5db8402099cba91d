/*
 * Builds the forwarding URL from a record split at its first four semicolons. The address keeps
 * its URL syntax and has only impossible characters escaped, while query values have everything
 * but unreserved characters escaped.
 */
#include "tellux/web_request.h"

#include <array>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// A space, 0x20, becomes "%20". The parameter is unsigned so that bytes from 0x80 up give valid
// indexes into kHex.
std::string percentEscape(unsigned char c) { return {'%', kHex[c >> 4], kHex[c & 0x0F]}; }

bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Characters that may not stand in a URL as they are.
bool notAllowedInUrl(unsigned char c)
{
    // The percent sign is not in this list, so escapes already in the address are not escaped
    // twice.
    constexpr std::string_view kExcluded = " \"<>\\^`{|}";
    return c < 0x21 || c >= 0x7F || kExcluded.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string queryValue(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += unreserved(byte) ? std::string(1, c) : percentEscape(byte);
    }
    return out;
}

// The address as the user typed it, with only what a URL cannot hold escaped.
std::string address(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += notAllowedInUrl(byte) ? percentEscape(byte) : std::string(1, c);
    }
    return out;
}

}  // namespace

// "P;1;x;42;a b" has separators at 1, 3, 5 and 8 and gives
// "P?mydate=1&Myserialno=42&mydata=1%3Bx%3B42%3Ba%20b*". The closing asterisk is added after
// encoding and stays literal.
std::optional<std::string> webRequestUrl(std::string_view record)
{
    std::array<std::size_t, 4> separators{};
    std::size_t from = 0;
    for (std::size_t& at : separators) {
        at = record.find(';', from);
        // The fourth field needs its own closing semicolon, so "P;1;x;42" gives nothing.
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        from = at + 1;
    }
    const auto between = [&](std::size_t first, std::size_t second) {
        // Neighbouring separators give an empty value, which is accepted.
        return record.substr(first + 1, second - first - 1);
    };
    return address(record.substr(0, separators[0])) + "?mydate=" + queryValue(between(separators[0], separators[1])) +
           "&Myserialno=" + queryValue(between(separators[2], separators[3])) +
           "&mydata=" + queryValue(record.substr(separators[0] + 1)) + "*";
}
