/*
 * Helpers that turn raw certificate input into usable values: an accuracy code into a percentage,
 * a number text into its count of decimals, an extension into its letter-case spellings. The other
 * two combine the loaded family's traits with shared globals, so their answers can change when
 * another family is loaded.
 */
#include "morvetin/certificates/cert_common.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/shell_state.h"
#include "platform/format.h"

namespace {

constexpr double kFallbackAccuracy = 0.05;
constexpr double kLowestAccuracy = 0.001;
constexpr double kHighestAccuracy = 10.0;

}  // namespace

double accuracyFromCode(const char* code)
{
    const std::string digits = cText(code, 3);
    const std::optional<double> mantissa = textfmt::scanReal(digits, 2);
    // A code shorter than three characters has no exponent digit and takes the fallback. "502"
    // reads as 50 and 2, giving 50 / 10 / 10 = 0.5.
    const std::optional<int> exponent = digits.size() == 3 ? textfmt::scanInteger(digits.substr(2), 1) : std::nullopt;
    if (!mantissa || !exponent) {
        return kFallbackAccuracy;
    }
    double accuracy = *mantissa;
    for (int i = 0; i < *exponent; ++i) {
        accuracy /= 10.0;
    }
    // NaN needs its own test, since both comparisons are false for it. "990" gives 99 and falls
    // back to 0.05.
    if (std::isnan(accuracy) || accuracy < kLowestAccuracy || accuracy > kHighestAccuracy) {
        return kFallbackAccuracy;
    }
    return accuracy;
}

std::string standardSerialText()
{
    if (family::loaded().views.ownSensorPort && g_portNo == 0) {
        return cText(g_instrumentserialno, sizeof g_instrumentserialno);
    }
    return cText(g_pmUnitNumber, sizeof g_pmUnitNumber);
}

int decimalsOfText(const std::string& text)
{
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        return 0;
    }
    // Counting stops at the first non-digit, so "12.50 kPa" gives 2 and "7." gives 0.
    std::size_t end = point + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
        ++end;
    }
    return static_cast<int>(end - point - 1);
}

bool showsMvActual()
{
    const char millivolts = family::loaded().views.millivoltLine;
    return millivolts != family::kNoLetter && g_BottomLineDisplay == millivolts && g_VIActualorConverted == 0;
}

std::vector<std::string> extensionSpellings(std::string_view nameWithDot, std::string_view extension)
{
    // Each bit of `variant` makes one letter upper case.
    std::vector<std::string> spellings;
    // The count doubles with each letter (8 for "txt"), so the extension must stay short enough
    // for the shift.
    const unsigned variants = 1U << extension.size();
    for (unsigned variant = 0; variant < variants; ++variant) {
        std::string spelled(extension);
        for (std::size_t letter = 0; letter < spelled.size(); ++letter) {
            const auto lower = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(spelled[letter])));
            spelled[letter] = static_cast<char>((variant & (1U << letter)) != 0 ? std::toupper(lower) : lower);
        }
        spellings.push_back(std::string(nameWithDot) + spelled);
    }
    return spellings;
}
