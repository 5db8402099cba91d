// Small rules the certificate panels share: the decimals a value is shown
// with, the connected instrument as the certificate's standard, and the
// panels' resources.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Panel resources of a certificate session.
inline constexpr int kCertTypePanelResource = 9;
inline constexpr int kCertPanelResource = 5;
inline constexpr int kCertParamsPanelResource = 4;
inline constexpr int kCertDataPanelResource = 6;

// `loadPan` selectors of those panels.
inline constexpr int kCertPanelSelector = 21;
inline constexpr int kCertParamsSelector = 10;
inline constexpr int kCertDataSelector = 17;

// A decimals count as the formats take it: 0 to 5 stays, anything else
// becomes `otherwise`.
inline int decimalsOr(int decimals, int otherwise) { return decimals >= 0 && decimals <= 5 ? decimals : otherwise; }

// The accuracy in % FS of a three-digit accuracy code (two-digit mantissa,
// one-digit power of ten to divide by); 0.05 when it is unreadable or
// outside 0.001 to 10.
double accuracyFromCode(const char* code);

// The standard's serial: the instrument's own serial for an RX3PRO on its
// internal port, else the unit number of the module or unit in use.
std::string standardSerialText();

// A held text up to its end mark (at most `size` bytes).
inline std::string cText(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// Copies `text` into a held text, cut to fit with its end mark.
template <std::size_t N>
void copyText(char (&to)[N], const std::string& text)
{
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(to, text.data(), length);
    to[length] = 0;
}

// The digits after the first '.' of a number text, 0 without one.
int decimalsOfText(const std::string& text);

// An RX3PRO whose bottom line shows mV as the actual value: its readings
// are taken in volts.
bool showsMvActual();

// Every spelling of `nameWithDot` followed by `extension` in any letter case
// ("cal." and "txt": "cal.txt", "cal.Txt" ... "cal.TXT"): a certificate's
// files keep the case of the extension the person typed.
std::vector<std::string> extensionSpellings(std::string_view nameWithDot, std::string_view extension);
