// The leak result panel: the outcome of one leak test, live or stored, as
// the leak results hold it, with its verdict.
#pragma once

inline constexpr int kLeakResultPanelResource = 47;
inline constexpr int kLeakResultSelector = 20;

// Leak result panel controls.
namespace leakctl {
inline constexpr int startTime = 2;
inline constexpr int unit = 3;
inline constexpr int rateTimeUnit = 4;
inline constexpr int endTime = 5;
inline constexpr int endPressure = 6;
inline constexpr int rate = 7;
inline constexpr int duration = 8;
inline constexpr int startPressure = 9;
inline constexpr int change = 10;
inline constexpr int verdict = 12;
inline constexpr int permissibleRate = 13;
inline constexpr int startDate = 14;
inline constexpr int endDate = 15;
inline constexpr int dateChange = 16;
}  // namespace leakctl

// The label of the start value by the kind of quantity: "Altitude:",
// "Velocity:" or "Pressure:".
const char* leakQuantityLabel();

// Loads a new leak result panel, in place of one that is loaded, and fills
// it; the caller displays it.
void openLeakPanel();
// Loads an empty leak result panel, in place of one that is loaded.
void loadLeakPanel();
// Discards the leak result panel when one is loaded.
void discardLeakPanel();
