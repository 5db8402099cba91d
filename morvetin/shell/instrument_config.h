// The instrument configuration panel: what the program knows about the
// connected instrument (serial numbers, firmware, model, ranges, accuracy,
// calibration type and settings) on the configuration panel of the loaded
// family. The RX3-family panels only show; the ALMO and KRT581 panels are
// also the editors of those instruments' settings. One configuration panel
// at a time is open, in `unit_handle`; the KRT581 values last shown on its
// panel are kept in the shell state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The model text of the KRT581's IS variant.
inline constexpr char krt581_is[] = "KRT581IS";

// ---- menu command and closers ----

// Reads the instrument again (RX3PRO, RX3 IS, ALMO) and shows the loaded
// family's configuration panel as a modal popup. The VLM's panel is
// opened and filled by its own command.
void Show_RX3_Configuration(int menuBar, int item, int panel);
// OK of the RX3-family panels: discards the panel.
int UnitExit(int panel, int control, int event, int eventData1, int eventData2);
// Cancel of the ALMO and KRT581 panels: discards the panel and resumes
// timer callbacks, which stay suspended while those panels are open.
int UnitExitAlmo(int panel, int control, int event, int eventData1, int eventData2);
// Close event of the ALMO and KRT581 panels: the same.
int exitconfig(int panel, int event, int eventData1, int eventData2);

// ---- what the VLM and ALMO panels share ----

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

// ---- what the ALMO and KRT581 panels share ----

// The logging settings: automatic logging, and the logging interval and
// the leak-test duration, each a count of its time unit.
struct LoggingSettings {
    std::int32_t autoLog = 0;
    std::int32_t interval = 0;
    std::int32_t intervalUnit = 0;
    std::int32_t leakDuration = 0;
    std::int32_t leakUnit = 0;
};
// Takes `s` into use and into `cfg_buffer` (with `kWritten` set to 0);
// called inside a patch of the configuration image.
void useLoggingSettings(const LoggingSettings& s);
