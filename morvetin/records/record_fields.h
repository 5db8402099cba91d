// Reading the fields of a stored header or record at fixed offsets, and the
// text rules the record decoders share. Reads that run past the end of the
// bytes see nothing there, so a short or damaged record gives empty texts
// and no numbers instead of the bytes of something else.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class RecordBytes {
public:
    explicit RecordBytes(std::string_view bytes) : bytes_(bytes) {}

    // The byte at `offset`, or NUL past the end.
    char at(int offset) const;
    // The bytes from `from` on, `length` of them as they stand (fewer at
    // the end).
    std::string raw(int from, int length) const;
    bool holds(int offset, std::string_view text) const { return raw(offset, static_cast<int>(text.size())) == text; }
    // A word: leading blanks skipped, ending before the first blank or NUL;
    // "" when there is none. `wordIn` looks at `width` bytes only.
    std::string word(int from) const;
    std::string wordIn(int from, int width) const;
    // The word behind the first word from `from` (a value and its unit).
    std::string secondWord(int from) const;
    // A decimal number, leading blanks skipped; none when none stands there.
    std::optional<double> number(int from) const;
    std::optional<double> numberIn(int from, int width) const;
    // The first number anywhere in the `width` bytes from `from`.
    std::optional<double> firstNumberIn(int from, int width) const;
    // An accuracy code of three digits MME: MM / 10^E percent of full scale;
    // none when the code holds no number.
    std::optional<double> accuracyCode(int from) const;

private:
    std::string_view tail(int from) const;
    std::string_view bytes_;
};

// ---- text rules of the record decoders ----

// "Local" or "Sea" followed by "(ft)" or "(m )".
std::string altitudeText(bool local, bool feet);
// A unit text beginning with "mV" gets " V" in place of those two
// characters: millivolt readings are shown in volts.
std::string voltsInPlaceOfMillivolts(std::string unit);
bool beginsWithMillivolts(std::string_view unit);
// Six digits DDMMYY written DD/MM/YY.
std::string slashedDate(std::string_view sixDigits);
