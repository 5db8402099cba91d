// The text conversions of the program: numbers written into fields and read
// back from them. Each conversion of the original formatting language the
// program uses is one function here; the form it replaces is named beside
// it ("%s<%f[w8p2]" and so on). Texts are bytes (Windows-1252).
//
// Composing a text from literal pieces and converted values is `join`:
//     join("Port : ", integer(port), " \nName : ", name)
// A '%' in a literal piece is just a '%' (the original wrote it as "%%").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace textfmt {

inline constexpr int kDefaultDecimals = 6;
inline constexpr std::size_t kWhole = std::string_view::npos;

// Writing. A value wider than its field widens the field (no digit is
// lost); where a stored field is fixed, the caller cuts the text to it.

// "%s<%f" (6 decimals), "%s<%f[pP]", "%s<%f[wN]", "%s<%f[wNpP]": rounded to
// `decimals`, right-aligned and blank-padded to `width` (0: no field).
std::string real(double value, int decimals = kDefaultDecimals, std::size_t width = 0);
// "%s<%i", "%s<%i[wN]": right-aligned and blank-padded to `width`. A pad
// given without a width ("%s<%i[p0]") changes nothing, so it is this too.
std::string integer(long long value, std::size_t width = 0);
// "%s<%i[wNp0]": zero-padded to `width`, the sign in front ("-05").
std::string zeroPadded(long long value, std::size_t width);
// "%s<%s[wN]", "%s[wN]<...": exactly `width` characters of the text, cut
// when longer, blank-padded on the right when shorter (so "bar" in 7 is
// "bar    ", as unit texts stand in their fields).
std::string field(std::string_view text, std::size_t width);

// Applies a real-number format text the program keeps and rewrites at run
// time: the forms "%s<%f", "%s<%f[...]" with the modifiers wN and pP in any
// order, and the printf form "%W.Df". Nothing for any other text (an empty
// format that has not been built yet, for one).
std::optional<std::string> applyRealFormat(std::string_view format, double value);

template <typename... Pieces>
std::string join(const Pieces&... pieces);

// Reading. Each reader looks at the first `width` characters only
// ("%s>%f[w5]"), skips leading white space (blanks, tabs, line ends) and
// reads up to the first character that cannot continue its value. A field
// holding no value gives nothing, and the caller keeps its old value.

// "%s>%f" (a precision, "[p2]", does not change reading): sign, digits,
// point, digits, and an exponent when digits follow the 'e'.
std::optional<double> scanReal(std::string_view text, std::size_t width = kWhole);
// "%s>%i": sign and decimal digits; nothing when the value overflows.
std::optional<int> scanInteger(std::string_view text, std::size_t width = kWhole);
// "%s>%x[w4]": hexadecimal digits in either case.
std::optional<unsigned> scanHex(std::string_view text, std::size_t width = kWhole);
// "%s>%s[wN]": at most `maxLength` characters, ending before the first
// blank (or NUL).
std::optional<std::string> scanWord(std::string_view text, std::size_t maxLength);
// "%s>%s[dt#]%f": the number after the first word.
std::optional<double> scanRealAfterWord(std::string_view text);

namespace detail {
template <typename Piece>
void append(std::string& out, const Piece& piece)
{
    if constexpr (std::is_same_v<Piece, char>) {
        out.push_back(piece);
    } else {
        static_assert(std::is_convertible_v<const Piece&, std::string_view>,
                      "join takes texts and characters; convert numbers with real or integer");
        out.append(std::string_view(piece));
    }
}
}  // namespace detail

template <typename... Pieces>
std::string join(const Pieces&... pieces)
{
    std::string out;
    (detail::append(out, pieces), ...);
    return out;
}

}  // namespace textfmt
