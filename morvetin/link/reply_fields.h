// Reading the text fields of a reply in the receive buffer. Every rule takes
// a buffer position; a field that cannot be read gives nothing and its
// target keeps its value. Replies whose fields form a table are read with a
// table of `Field`s by `readFields`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace reply {

// The receive buffer from `pos` to its end.
std::string_view from(int pos);
// The byte at `pos` as 0..255.
int byteAt(int pos);

// Number at N: leading blanks skipped, sign, digits, point, digits.
std::optional<double> numberAt(int pos);
// The same within the `width` characters from N only.
std::optional<double> numberIn(int pos, int width);
// The characters up to and including the first ':' from N are skipped
// (within the text, up to a NUL), then a number is read.
std::optional<double> numberAfterColon(int pos);
// Leading blanks skipped, then the decimal digits.
std::optional<int> integerAt(int pos);
std::optional<int> integerIn(int pos, int width);
// The one character at N minus '0'.
int digitAt(int pos);
// Three hexadecimal characters / one hexadecimal character.
std::optional<int> hex3At(int pos);
std::optional<int> hex1At(int pos);
// Leading blanks skipped, at most `width` characters up to the first blank.
std::optional<std::string> textAt(int pos, int width);
// The characters up to the first ';', at most `maxLength`, blanks included.
std::optional<std::string> textToSemicolon(int pos, int maxLength);
// The first number anywhere in the `width` characters from N.
std::optional<double> firstNumberIn(int pos, int width);
// Exactly `length` raw characters from N, whatever they are.
std::string rawText(int pos, int length);
// The decimals of the number written at N: the characters after its '.' up
// to the next blank (leading blanks skipped); 0 without a '.'.
int decimalsInWord(int pos);
// The characters after the '.' of a number's text; 0 without a '.'.
int decimalsOf(std::string_view number);

// Copies `text` into a fixed text field, cut to fit, NUL after it.
void copyText(char* target, std::size_t size, std::string_view text);
template <std::size_t N>
void copyText(char (&target)[N], std::string_view text) { copyText(target, N, text); }

template <typename Target, typename Value>
void keep(Target& target, const std::optional<Value>& value)
{
    if (value) {
        target = static_cast<Target>(*value);
    }
}
template <std::size_t N>
void keep(char (&target)[N], const std::optional<std::string>& value)
{
    if (value) {
        copyText(target, *value);
    }
}

// ---- replies laid out as tables ----

enum class Rule { Number, NumberIn, NumberAfterColon, Integer, Digit, Hex3, Hex1, Text, TextToSemicolon };

struct TextSlot {
    char* text;
    std::size_t size;
};
template <std::size_t N>
TextSlot textSlot(char (&text)[N]) { return TextSlot{text, N}; }

using Slot = std::variant<double*, std::int32_t*, std::int8_t*, TextSlot>;

// One field: how it is read, where, and where it is kept. `width` is the
// width of NumberIn and Text fields and the most of TextToSemicolon.
// `accept`, when given, refuses values that the program cannot use (they
// leave the target unchanged).
struct Field {
    Rule rule;
    int pos;
    int width;
    Slot slot;
    bool (*accept)(std::int32_t) = nullptr;
};

// Reads every field of the table, each at its position plus `offset`.
void readFields(std::span<const Field> fields, int offset = 0);

}  // namespace reply
