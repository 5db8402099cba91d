// What the configuration panels of the instruments share: reading the
// instrument's state, the texts of accuracy, calibration type, ranges and
// dates, and the history panel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A text field of the program-wide state up to its NUL.
template <std::size_t N>
std::string heldText(const char (&text)[N])
{
    return {text, strnlen(text, N)};
}

// Sends each command letter in turn; false at the first that fails.
bool readInstrumentState(std::string_view letters);
// The "RS232 Comms." / "No communication" popup of a failed read.
void reportNoCommunication();

// The accuracy code `g_unitAccuracy` (two digits M, one digit E) as a value
// in percent of full scale: M divided by 10 E times, E at most
// `exponentLimit`.
double accuracyValue(int exponentLimit = 9);
// The accuracy as the ALMO and KRT581 panels show it: 0.05 when the value
// lies outside 0.001..10.0.
double boundedAccuracy(double value);
// The accuracy as text: "0.025 % FS".
std::string accuracyText();
// "Normal" for a gauge instrument (`g_calType` 1), else "Absolute".
const char* calibrationTypeText();
// The "Range       :" / "Invalid" popup.
void reportInvalidRange();
// Ranges and overload in the display unit, as the panels show them.
std::string displayRangeText(double bar);
std::string displayOverloadText();
// Resumes timer callbacks when an instrument is online.
void resumeTimersWhenOnline();
// A 6-character date (three 2-character fields, the year last) as
// "dd:mm:20yy".
std::string calibrationDateText(const char* date);
// Loads a history panel (top-level, one copy) into `panel` and shows it
// with the two calibration dates. False when nothing more is to be filled:
// no instrument online (a popup said so) or the open panel was brought
// forward.
bool openHistoryPanel(std::int32_t& panel, std::int32_t& open, int resource);
