/*
 * Decodes values from the shared `rxBuffer` and stores them in the variables that a table of
 * fields points to, so the reply must be in the buffer first. `readFields` walks the table,
 * `readField` picks a parser by the field's rule, and a visitor converts a numeric result to the
 * type of its slot. A parser that returns an empty optional leaves the target with its former
 * value.
 */
#include "morvetin/link/reply_fields.h"

#include <algorithm>

#include "morvetin/model/link_state.h"
#include "platform/format.h"

namespace reply {
namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Expects a character that `isHex` accepted. Setting bit 0x20 makes a letter lower case, so 'B'
// and 'b' both give 11.
int hexValue(char c)
{
    if (c <= '9') {
        return c - '0';
    }
    return (c | 0x20) - 'a' + 10;
}

// The text from `pos` up to its NUL.
std::string_view textFrom(int pos)
{
    const std::string_view rest = from(pos);
    // Without a NUL, `find` returns npos and the text runs to the end of the buffer.
    return rest.substr(0, rest.find('\0'));
}

std::optional<int> hexIn(int pos, int width)
{
    const std::string_view text = from(pos).substr(0, static_cast<std::size_t>(width));
    // A field cut short by the buffer's end, or with one wrong character, gives no value instead
    // of a partial one.
    if (static_cast<int>(text.size()) < width || !std::all_of(text.begin(), text.end(), isHex)) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        // "1A3" goes 1, 26, 419.
        value = value * 16 + hexValue(c);
    }
    return value;
}

// Stores a whole-number value into an integer slot of either width.
struct StoreInteger {
    int value;
    void operator()(std::int32_t* target) const { *target = value; }
    void operator()(std::int8_t* target) const { *target = static_cast<std::int8_t>(value); }
    void operator()(double* target) const { *target = value; }
    // `std::visit` needs an overload for the text slot too; text is stored by `readText`.
    void operator()(const TextSlot&) const {}
};

struct StoreNumber {
    double value;
    void operator()(double* target) const { *target = value; }
    // The cast drops the fraction, 12.7 becoming 12; the value must fit the target.
    void operator()(std::int32_t* target) const { *target = static_cast<std::int32_t>(value); }
    void operator()(std::int8_t* target) const { *target = static_cast<std::int8_t>(value); }
    void operator()(const TextSlot&) const {}
};

std::optional<double> readNumber(const Field& field, int pos)
{
    switch (field.rule) {
    case Rule::Number:
        return numberAt(pos);
    case Rule::NumberIn:
        return numberIn(pos, field.width);
    // Stands for `NumberAfterColon`, the one other rule that `readField` sends here.
    default:
        return numberAfterColon(pos);
    }
}

std::optional<int> readInteger(const Field& field, int pos)
{
    switch (field.rule) {
    case Rule::Integer:
        return integerAt(pos);
    case Rule::Digit:
        return digitAt(pos);
    case Rule::Hex3:
        return hex3At(pos);
    default:
        return hex1At(pos);
    }
}

void readText(const Field& field, int pos)
{
    const auto text = field.rule == Rule::Text ? textAt(pos, field.width) : textToSemicolon(pos, field.width);
    if (text) {
        // Throws when the slot holds another type, so a text rule must be paired with a
        // `TextSlot`.
        const TextSlot& slot = std::get<TextSlot>(field.slot);
        copyText(slot.text, slot.size, *text);
    }
}

void readField(const Field& field, int offset)
{
    // The offset shifts a whole table: position 5 with offset 10 reads from 15.
    const int pos = field.pos + offset;
    switch (field.rule) {
    case Rule::Number:
    case Rule::NumberIn:
    case Rule::NumberAfterColon:
        if (const auto value = readNumber(field, pos)) {
            std::visit(StoreNumber{*value}, field.slot);
        }
        return;
    case Rule::Integer:
    case Rule::Digit:
    case Rule::Hex3:
    case Rule::Hex1:
        // A value that `accept` refuses is dropped like one that did not parse.
        if (const auto value = readInteger(field, pos); value && (!field.accept || field.accept(*value))) {
            std::visit(StoreInteger{*value}, field.slot);
        }
        return;
    case Rule::Text:
    case Rule::TextToSemicolon:
        readText(field, pos);
        return;
    }
}

}  // namespace

std::string_view from(int pos)
{
    // An empty view lets the parsers built on it find nothing, where `byteAt` and `digitAt` index
    // directly and need a position inside the buffer.
    if (pos < 0 || pos >= kRxBufferSize) {
        return {};
    }
    return std::string_view(rxBuffer + pos, static_cast<std::size_t>(kRxBufferSize - pos));
}

int byteAt(int pos)
{
    return static_cast<unsigned char>(rxBuffer[pos]);
}

std::optional<double> numberAt(int pos) { return textfmt::scanReal(from(pos)); }

std::optional<double> numberIn(int pos, int width)
{
    return textfmt::scanReal(from(pos), static_cast<std::size_t>(width));
}

std::optional<double> numberAfterColon(int pos)
{
    // Cut at the NUL first, so a colon in bytes behind the text is not taken.
    const std::string_view text = textFrom(pos);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    return textfmt::scanReal(text.substr(colon + 1));
}

std::optional<int> integerAt(int pos)
{
    const std::string_view text = from(pos);
    // `min` turns npos into the text's length, so blanks alone give `end == start`. For "  42;"
    // start is 2 and end 4; a sign is no digit, so "-5" gives nothing.
    const std::size_t start = std::min(text.find_first_not_of(' '), text.size());
    const std::size_t end = std::min(text.find_first_not_of("0123456789", start), text.size());
    if (end == start) {
        return std::nullopt;
    }
    return textfmt::scanInteger(text.substr(start, end - start));
}

std::optional<int> integerIn(int pos, int width)
{
    return textfmt::scanInteger(from(pos), static_cast<std::size_t>(width));
}

// Not limited to digits: '7' gives 7 but a space gives -16, which leaves the range check to
// `accept`.
int digitAt(int pos) { return rxBuffer[pos] - '0'; }

std::optional<int> hex3At(int pos) { return hexIn(pos, 3); }

std::optional<int> hex1At(int pos) { return hexIn(pos, 1); }

std::optional<std::string> textAt(int pos, int width)
{
    return textfmt::scanWord(from(pos), static_cast<std::size_t>(width));
}

std::optional<std::string> textToSemicolon(int pos, int maxLength)
{
    const std::string_view text = textFrom(pos);
    // A missing semicolon gives npos, the largest value, so the other two limits decide. "AB;CD"
    // gives "AB", and a leading semicolon gives nothing.
    const std::size_t end = std::min({text.find(';'), text.size(), static_cast<std::size_t>(maxLength)});
    if (end == 0) {
        return std::nullopt;
    }
    return std::string(text.substr(0, end));
}

std::optional<double> firstNumberIn(int pos, int width)
{
    const std::string_view text = from(pos).substr(0, static_cast<std::size_t>(width));
    // Moves the start on one character at a time until a number parses; the width was cut
    // beforehand, so digits past the field stay out.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const auto value = textfmt::scanReal(text.substr(i))) {
            return value;
        }
    }
    return std::nullopt;
}

int decimalsInWord(int pos)
{
    return decimalsOf(textAt(pos, kRxBufferSize).value_or(""));
}

int decimalsOf(std::string_view number)
{
    const std::size_t point = number.find('.');
    // "12.345" has size 6 and its point at 2, which gives 3; "12." gives 0.
    return point == std::string_view::npos ? 0 : static_cast<int>(number.size() - point - 1);
}

std::string rawText(int pos, int length)
{
    return std::string(from(pos).substr(0, static_cast<std::size_t>(length)));
}

void copyText(char* target, std::size_t size, std::string_view text)
{
    // `size` includes the NUL and must be at least 1, as 0 would wrap around. With size 5,
    // "ABCDEF" is stored as "ABCD".
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

void readFields(std::span<const Field> fields, int offset)
{
    // Fields are read in table order, so if two share a target, the later one that parses stays.
    for (const Field& field : fields) {
        readField(field, offset);
    }
}

}  // namespace reply
