/*
 * Converts text between Windows-1252 bytes and Unicode, one byte to one UTF-16 unit. Both
 * directions share one table for 0x80 to 0x9F and treat the rest as equal to Latin-1. The UTF-8
 * and file name functions are built on these two conversions.
 */
#include "platform/cp1252.h"

#include <array>

namespace cp1252 {
namespace {

// 0x80..0x9F are the only bytes that differ from Latin-1. The five unused
// ones stay C1 controls, so every byte survives a round trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
constexpr unsigned kHighFirst = 0x80;

char16_t decode(unsigned char byte) {
    if (byte >= kHighFirst && byte < kHighFirst + kHighControls.size()) {
        return kHighControls[byte - kHighFirst];
    }
    return byte;
}

char encode(char16_t unit) {
    // The table goes first, since its units lie outside the identity ranges below: U+20AC sits at
    // index 0 and gives 0x80, while U+0080 is in neither and gives '?'.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == unit) {
            return static_cast<char>(kHighFirst + i);
        }
    }
    const bool sameAsLatin1 = unit < kHighFirst || (unit >= 0xA0 && unit <= 0xFF);
    return sameAsLatin1 ? static_cast<char>(unit) : '?';
}

}  // namespace

QString toUnicode(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char byte : bytes) {
        text.append(QChar(decode(static_cast<unsigned char>(byte))));
    }
    return text;
}

std::string fromUnicode(QStringView text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;  // one character outside the code page: one '?'
            bytes.push_back('?');
            continue;
        }
        bytes.push_back(encode(unit.unicode()));
    }
    return bytes;
}

std::string toUtf8(std::string_view bytes) { return toUnicode(bytes).toStdString(); }

std::string fromFileName(std::string_view name) {
    // A name that is not UTF-8, or has a character the page lacks, picks up a '?' here, so the
    // trip back differs and the raw bytes are returned.
    std::string text = fromUnicode(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return toUtf8(text) == name ? text : std::string(name);
}

}  // namespace cp1252
