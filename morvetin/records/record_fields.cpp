/*
 * Picks texts and numbers out of a block of bytes at fixed offsets and reshapes unit, altitude and
 * date texts. Every read goes through `tail`, which turns an offset outside the bytes into an
 * empty view, so the other methods need no bounds checks of their own. The object holds a view,
 * not a copy: the bytes must outlive it, and it sees any change made to them.
 */
#include "morvetin/records/record_fields.h"

#include <algorithm>

#include "platform/format.h"

namespace {

constexpr std::string_view kMillivolts = "mV";
constexpr std::string_view kVolts = " V";
constexpr int kMantissaWidth = 2;

}  // namespace

std::string_view RecordBytes::tail(int from) const
{
    if (from < 0 || static_cast<std::size_t>(from) >= bytes_.size()) {
        return {};
    }
    return bytes_.substr(static_cast<std::size_t>(from));
}

char RecordBytes::at(int offset) const
{
    const std::string_view rest = tail(offset);
    return rest.empty() ? '\0' : rest.front();
}

std::string RecordBytes::raw(int from, int length) const
{
    // A negative length counts as 0; cast unchecked it would become a huge size and take
    // everything to the end.
    return std::string(tail(from).substr(0, static_cast<std::size_t>(std::max(length, 0))));
}

std::string RecordBytes::word(int from) const { return textfmt::scanWord(tail(from), textfmt::kWhole).value_or(""); }

std::string RecordBytes::wordIn(int from, int width) const
{
    const std::size_t size = static_cast<std::size_t>(std::max(width, 0));
    return textfmt::scanWord(tail(from).substr(0, size), size).value_or("");
}

std::string RecordBytes::secondWord(int from) const
{
    const std::string_view text = tail(from);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // The separator list is given with its length, 5, so that its NUL counts as a character. A NUL
    // right behind the first word ends the text: "12.5 bar" gives "bar", "12.5" followed by NUL
    // gives "".
    const std::size_t gap =
        first == std::string_view::npos ? first : text.find_first_of(std::string_view(" \t\r\n\0", 5), first);
    if (gap == std::string_view::npos || text[gap] == '\0') {
        return "";
    }
    return textfmt::scanWord(text.substr(gap), textfmt::kWhole).value_or("");
}

std::optional<double> RecordBytes::number(int from) const { return textfmt::scanReal(tail(from)); }

std::optional<double> RecordBytes::numberIn(int from, int width) const
{
    return textfmt::scanReal(tail(from), static_cast<std::size_t>(std::max(width, 0)));
}

std::optional<double> RecordBytes::firstNumberIn(int from, int width) const
{
    const std::string_view field = tail(from).substr(0, static_cast<std::size_t>(std::max(width, 0)));
    // Tries each start position in turn, so "x12.5" fails at 'x' and gives 12.5 from the next one.
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (const auto value = textfmt::scanReal(field.substr(i))) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<double> RecordBytes::accuracyCode(int from) const
{
    // "052" splits into mantissa 05 and exponent 2: 5 is divided by 10 twice, giving 0.05.
    const auto mantissa = textfmt::scanInteger(tail(from), kMantissaWidth);
    const auto exponent = textfmt::scanInteger(tail(from + kMantissaWidth), 1);
    if (!mantissa || !exponent) {
        return std::nullopt;
    }
    double accuracy = *mantissa;
    for (int i = 0; i < *exponent; ++i) {
        accuracy /= 10.0;
    }
    return accuracy;
}

std::string altitudeText(bool local, bool feet)
{
    return textfmt::join(local ? "Local" : "Sea", feet ? "(ft)" : "(m )");
}

bool beginsWithMillivolts(std::string_view unit) { return unit.substr(0, kMillivolts.size()) == kMillivolts; }

std::string voltsInPlaceOfMillivolts(std::string unit)
{
    if (beginsWithMillivolts(unit)) {
        // Both texts have two characters, so whatever follows the unit keeps its column.
        unit.replace(0, kVolts.size(), kVolts);
    }
    return unit;
}

std::string slashedDate(std::string_view sixDigits)
{
    // "123456" gives "12/34/56"; the digits are not checked as a date.
    const std::string digits = textfmt::field(sixDigits, 6);
    return textfmt::join(digits.substr(0, 2), "/", digits.substr(2, 2), "/", digits.substr(4, 2));
}
