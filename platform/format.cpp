/*
 * Turns numbers into padded text and back, and applies real-number format texts given at run time.
 * Numbers are written through rightAligned, which pads but never cuts. Reading takes two steps:
 * skipWhile with a character test finds where a value ends, then parseToken converts exactly that
 * token. A format text first becomes a RealLayout, whose numbers applyRealFormat hands to real. No
 * state is kept between calls, and text that holds no value comes back as an empty optional.
 */
#include "platform/format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace textfmt {
namespace {

// Plain comparisons hold for bytes above 127 too, where std::isspace is undefined for a negative
// char. The Windows-1252 no-break space (0xA0) does not count as a blank.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isWordChar(char c) { return !isSpace(c) && c != '\0'; }

// Returns the first position from `at` on whose character fails the test, or text.size() when none
// does. Callers must therefore check the result against the size before reading a character there.
template <typename Test>
std::size_t skipWhile(std::string_view text, std::size_t at, Test test)
{
    while (at < text.size() && test(text[at])) {
        ++at;
    }
    return at;
}

std::size_t skipSpace(std::string_view text, std::size_t at = 0) { return skipWhile(text, at, isSpace); }

std::string rightAligned(std::string text, std::size_t width, char pad)
{
    if (text.size() < width) {
        text.insert(0, width - text.size(), pad);
    }
    return text;
}

// The characters of a decimal number starting at `at` (sign, digits, point,
// digits, exponent); empty when no digit is there.
std::string_view numberToken(std::string_view text, std::size_t at)
{
    std::size_t end = at < text.size() && isSign(text[at]) ? at + 1 : at;
    const std::size_t wholeStart = end;
    end = skipWhile(text, end, isDigit);
    // One digit on either side of the point is enough: "5." and ".5" are numbers, "-." is not.
    bool anyDigit = end > wholeStart;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fractionStart = end + 1;
        const std::size_t fractionEnd = skipWhile(text, fractionStart, isDigit);
        anyDigit = anyDigit || fractionEnd > fractionStart;
        end = fractionEnd;
    }
    if (!anyDigit) {
        return {};
    }
    // The exponent joins the token only when digits follow. From "5east" the token is "5"; with
    // the 'e' in it, from_chars would stop early and parseToken would refuse the whole number.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && isSign(text[exponent])) {
            ++exponent;
        }
        const std::size_t exponentEnd = skipWhile(text, exponent, isDigit);
        if (exponentEnd > exponent) {
            end = exponentEnd;
        }
    }
    return text.substr(at, end - at);
}

// Reads a whole token with from_chars, which takes no leading '+'.
template <typename Number, typename... Base>
std::optional<Number> parseToken(std::string_view token, Base... base)
{
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
    }
    Number value{};
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, base...);
    // A conversion that stops before the end of the token counts as failed, as does a value out of
    // range for Number.
    if (token.empty() || error != std::errc{} || end != token.data() + token.size()) {
        return std::nullopt;
    }
    return value;
}

// Reads the digits of a "[w8p4]" modifier; false when none are there.
bool readCount(std::string_view text, std::size_t& at, int& count)
{
    const std::size_t end = skipWhile(text, at, isDigit);
    // On overflow from_chars leaves `count` as it was, and `at` has not moved yet.
    if (end == at || std::from_chars(text.data() + at, text.data() + end, count).ec != std::errc{}) {
        return false;
    }
    at = end;
    return true;
}

// What a format text leaves out keeps its default: "%8f" gives width 8 and 6 decimals.
struct RealLayout {
    int decimals = kDefaultDecimals;
    int width = 0;
};

// "[w8p4]", "[p3]", "[w6]" or nothing.
std::optional<RealLayout> fmtModifiers(std::string_view text)
{
    RealLayout layout;
    if (text.empty()) {
        return layout;
    }
    if (text.front() != '[' || text.back() != ']') {
        return std::nullopt;
    }
    // The size is at least 2 here, since one character cannot be both '[' and ']', so the
    // subtraction cannot wrap. "[]" leaves the defaults.
    const std::string_view inside = text.substr(1, text.size() - 2);
    std::size_t at = 0;
    while (at < inside.size()) {
        const char modifier = inside[at++];
        int* target = modifier == 'w' ? &layout.width : modifier == 'p' ? &layout.decimals : nullptr;
        // For "[w8p4]", 'w' reads 8 and leaves `at` on 'p', which then reads 4. A repeated
        // modifier overwrites the earlier one.
        if (!target || !readCount(inside, at, *target)) {
            return std::nullopt;
        }
    }
    return layout;
}

// "%8.2f", "%.3f", "%6f" or "%f" (the text after the '%').
std::optional<RealLayout> printfLayout(std::string_view text)
{
    RealLayout layout;
    std::size_t at = 0;
    if (at < text.size() && isDigit(text[at]) && !readCount(text, at, layout.width)) {
        return std::nullopt;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!readCount(text, at, layout.decimals)) {
            return std::nullopt;
        }
    }
    // The 'f' must be the last character, so flags, other conversions and trailing text are all
    // refused.
    if (at + 1 != text.size() || text[at] != 'f') {
        return std::nullopt;
    }
    return layout;
}

std::optional<RealLayout> realLayout(std::string_view format)
{
    constexpr std::string_view kFmtReal = "%s<%f";
    // Tested before the plain '%' form, because this prefix begins with '%' too and printfLayout
    // would refuse it.
    if (format.starts_with(kFmtReal)) {
        return fmtModifiers(format.substr(kFmtReal.size()));
    }
    if (format.starts_with('%')) {
        return printfLayout(format.substr(1));
    }
    return std::nullopt;
}

}  // namespace

std::string real(double value, int decimals, std::size_t width)
{
    // printf treats a negative precision as if none were given, which would print 6 decimals
    // instead of 0.
    decimals = std::max(decimals, 0);
    // The first call only measures. The second is given one byte more than the text's size, so its
    // closing NUL lands on the string's own terminator.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
    return rightAligned(std::move(text), width, ' ');
}

std::string integer(long long value, std::size_t width) { return rightAligned(std::to_string(value), width, ' '); }

std::string zeroPadded(long long value, std::size_t width)
{
    const bool negative = value < 0;
    // The magnitude as unsigned, so that the lowest value has one too.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // The sign takes one place of the width: -5 in 3 pads "5" to "05" and gives "-05". Width 0 is
    // kept apart because 0 - 1 would wrap to a huge pad.
    const std::size_t digitsWidth = negative && width > 0 ? width - 1 : width;
    return (negative ? "-" : "") + rightAligned(std::to_string(magnitude), digitsWidth, '0');
}

std::string field(std::string_view text, std::size_t width)
{
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::optional<std::string> applyRealFormat(std::string_view format, double value)
{
    // No field of the program is wider than a line: a format asking for a
    // field of millions of characters is none the program builds.
    constexpr int kWidestField = 255;
    const std::optional<RealLayout> layout = realLayout(format);
    // Both numbers come from digits alone and so are never negative; the upper bound is the only
    // check needed before the cast.
    if (!layout || layout->width > kWidestField || layout->decimals > kWidestField) {
        return std::nullopt;
    }
    return real(value, layout->decimals, static_cast<std::size_t>(layout->width));
}

std::optional<double> scanReal(std::string_view text, std::size_t width)
{
    // The cut comes before the blanks are skipped, so blanks use up the width: "  12.5" in 4 reads
    // 12.
    text = text.substr(0, width);
    return parseToken<double>(numberToken(text, skipSpace(text)));
}

std::optional<int> scanInteger(std::string_view text, std::size_t width)
{
    text = text.substr(0, width);
    const std::size_t start = skipSpace(text);
    const std::size_t digits = start < text.size() && isSign(text[start]) ? start + 1 : start;
    const std::size_t end = skipWhile(text, digits, isDigit);
    if (end == digits) {
        return std::nullopt;
    }
    // Reading stops at the point, so "12.9" gives 12.
    return parseToken<int>(text.substr(start, end - start));
}

std::optional<unsigned> scanHex(std::string_view text, std::size_t width)
{
    text = text.substr(0, width);
    const std::size_t start = skipSpace(text);
    const std::size_t end = skipWhile(text, start, isHexDigit);
    // Neither a sign nor a "0x" prefix is known here: "0x1F" ends at the 'x' and gives 0. Without
    // digits the token is empty and parseToken returns nothing.
    return parseToken<unsigned>(text.substr(start, end - start), 16);
}

std::optional<std::string> scanWord(std::string_view text, std::size_t maxLength)
{
    const std::size_t start = skipSpace(text);
    const std::size_t end = skipWhile(text, start, isWordChar);
    if (end == start) {
        return std::nullopt;
    }
    // A longer word is cut, not refused: "status" with maxLength 3 gives "sta".
    return std::string(text.substr(start, std::min(end - start, maxLength)));
}

std::optional<double> scanRealAfterWord(std::string_view text)
{
    // For "dt# 12.5" the word ends at 3 and scanReal skips the blank itself. A text of one word
    // leaves nothing to read.
    const std::size_t wordEnd = skipWhile(text, skipSpace(text), isWordChar);
    return scanReal(text.substr(wordEnd));
}

}  // namespace textfmt
