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

#include "morvetin/shell/config_shared.h"

// The model text of the KRT581's IS variant.
inline constexpr char krt581_is[] = "KRT581IS";

// ---- menu command and closers ----

// Shows the loaded family's configuration panel as a modal popup when the
// instrument is online (the family driver's `showConfiguration`).
void Show_RX3_Configuration(int menuBar, int item, int panel);

// The families' ways of showing it, each with timer callbacks suspended:
// the RX3PRO and RX3 IS read the instrument again first, the families with
// no reading of their own show what is held; the ALMO reads again and the
// KRT581 does not, and both keep the timers suspended while the panel is
// open.
void showRx3Configuration();
void showHeldConfiguration();
void showAlmoConfiguration();
void showKrt581Configuration();
// OK of the RX3-family panels: discards the panel.
int UnitExit(int panel, int control, int event, int eventData1, int eventData2);
// Cancel of the ALMO and KRT581 panels: discards the panel and resumes
// timer callbacks, which stay suspended while those panels are open.
int UnitExitAlmo(int panel, int control, int event, int eventData1, int eventData2);
// Close event of the ALMO and KRT581 panels: the same.
int exitconfig(int panel, int event, int eventData1, int eventData2);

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
