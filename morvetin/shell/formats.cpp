/*
 * Builds the display format for a number so that larger values get fewer decimals. Both setters
 * count the digits of the value, subtract them from a resolution and patch the result into a fixed
 * template; the ALMO one also publishes the decimals in `topLineDecPlaces`.
 */
#include "morvetin/shell/formats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "morvetin/link/link_state.h"

namespace {

// The digits in front of the point plus one, at least 2: trunc(log10|v| + 2).
int magnitudeDigits(float value)
{
    const float magnitude = std::fabs(value);
    // Zero and NaN count as 2 digits; infinity counts as 99 and so gets no decimals.
    if (!(magnitude > 0.0f) || !std::isfinite(magnitude)) {
        return magnitude > 0.0f ? 99 : 2;
    }
    const int digits = static_cast<int>(std::trunc(std::log10(magnitude) + 2.0f));
    return digits < 2 ? 2 : digits;
}

int decimalsFor(float value, int resolution)
{
    // With resolution 7, 123.4 has 4 digits and gets 3 decimals.
    const int digits = magnitudeDigits(value);
    return digits <= resolution ? resolution - digits : 0;
}

void writeFormat(char* format, int decimals)
{
    // Copies 12 bytes including the null, so the caller's buffer must hold them; the space at
    // index 9 becomes the decimals digit.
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
