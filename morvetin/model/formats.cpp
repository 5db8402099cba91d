#include "morvetin/model/formats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/shell_state.h"
#include "platform/format.h"

namespace {

// The digits in front of the point plus one, at least 2: trunc(log10|v| + 2),
// the logarithm taken in double precision of the single-precision value.
int magnitudeDigits(float value)
{
    const double magnitude = std::fabs(static_cast<double>(value));
    if (!(magnitude > 0.0) || !std::isfinite(magnitude)) {
        return magnitude > 0.0 ? 99 : 2;
    }
    const int digits = static_cast<int>(std::trunc(std::log10(magnitude) + 2.0));
    return digits < 2 ? 2 : digits;
}

int decimalsFor(float value, int resolution)
{
    const int digits = magnitudeDigits(value);
    return digits <= resolution ? resolution - digits : 0;
}

constexpr int kKrtWidth = 6;
constexpr int kKrtMostDecimals = 4;

// Decimals of the KRT581 for a full scale: 4 less the digits in front of
// the point beyond the first. The logarithm is taken in single precision,
// so 9,999.999 counts as 10,000.
int krtDecimalsFor(double fullScale)
{
    const float logarithm = static_cast<float>(std::log10(fullScale));
    if (logarithm >= static_cast<float>(kKrtMostDecimals + 1)) {
        return 0;
    }
    if (!(logarithm > 0.0f)) {
        return kKrtMostDecimals;
    }
    return kKrtMostDecimals - static_cast<int>(std::trunc(logarithm));
}

void writeFormat(char* format, int decimals)
{
    std::memcpy(format, "%s<%f[w8p ]", 12);
    format[9] = static_cast<char>('0' + std::clamp(decimals, 0, 9));
}

}  // namespace

void set_format(float value, char* format)
{
    writeFormat(format, decimalsFor(value, 7));
}

void set_Almoformat(float value, char* format)
{
    const int decimals = decimalsFor(value, g_resolution);
    writeFormat(format, decimals);
    topLineDecPlaces = static_cast<std::int8_t>(decimals);
}

void formatkrtdis()
{
    const int decimals = krtDecimalsFor(g_conversionFactor * g_higherPrRange);
    const std::string format = textfmt::join("%", textfmt::integer(kKrtWidth), ".", textfmt::integer(decimals), "f");
    std::memcpy(g_krtformat, format.c_str(), format.size() + 1);
    topLineDecPlaces = static_cast<std::int8_t>(decimals);
}
