// Display formats of the readings the program converts itself: the number
// of decimals follows the full scale in the current unit so that the
// largest value fits the display field.
#pragma once

// The VLM in a user unit: writes "%s<%f[w8pP]" into `format` (char[12]).
void set_format(float value, char* format);

// The ALMO: writes "%s<%f[w8pP]" into `format` (char[12]), the decimals
// depending on the resolution `g_resolution` too, and sets
// `topLineDecPlaces` to them.
void set_Almoformat(float value, char* format);

// The KRT581: writes "%6.Df" into `g_krtformat` for the full scale
// `g_conversionFactor` x `g_higherPrRange` and sets `topLineDecPlaces`.
void formatkrtdis();
