// Run flags that the live scan, the mode commands and the language
// commands share. Kept in one struct so that a test can put them back to
// their start values; the program uses the names below.
#pragma once

#include <cstdint>

struct RunFlags {
    std::int32_t unitMode = 0;  // 0 monitor, 1 control (RX3 families)
    std::int8_t loggingOn = 0;     // a logging run, leak test or import is active
    std::int32_t displayMode = 0;  // 0 text view or none, 1 graph view
    std::int32_t retriesForFail = 0;  // failed scans in a row
};

inline RunFlags runFlags;

inline void resetRunFlags() { runFlags = RunFlags{}; }

inline auto& unitMode = runFlags.unitMode;
inline auto& loggingOn = runFlags.loggingOn;
inline auto& displayMode = runFlags.displayMode;
inline auto& retriesForFail = runFlags.retriesForFail;
