// Run flags that the live scan, the mode commands and the language
// commands share. Only the functions below change them; the program reads
// them by the names below. A test puts them back to their start values
// with resetRunFlags.
#pragma once

#include <cstdint>

struct RunFlags {
    std::int32_t unitMode = 0;  // 0 monitor, 1 control (RX3 families)
    std::int8_t loggingOn = 0;     // a logging run, leak test or import is active
    std::int32_t displayMode = 0;  // 0 text view or none, 1 graph view
    std::int32_t retriesForFail = 0;  // failed scans in a row
};

void resetRunFlags();

// A logging run, leak test or import begins or ends.
void startLogging();
void stopLogging();
// 0 for the text view (or none), 1 for the graph view.
void setDisplayMode(std::int32_t mode);
// 0 monitor, 1 control.
void setUnitMode(std::int32_t mode);
// One more failed scan in a row; a good one starts the count again.
void countFailedScan();
void clearFailedScans();

extern const std::int32_t& unitMode;
extern const std::int8_t& loggingOn;
extern const std::int32_t& displayMode;
extern const std::int32_t& retriesForFail;
