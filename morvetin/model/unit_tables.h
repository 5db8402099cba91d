// Pressure units and bottom-line selections. The unit tables themselves
// (`unittext`, `unittextConv`) live in the shell state because their two
// user-defined slots change at run time; these are their fixed parts.
#pragma once

#include <cstdint>

inline constexpr int kUnitCount = 14;          // 0..11 built in, 12 and 13 user-defined
inline constexpr int kFirstUserUnit = 12;
inline constexpr int kUnitTextLength = 6;  // blank-padded, then a NUL
inline constexpr int kBottomSelectionCount = 6;
inline constexpr int kTimeUnitCount = 4;

inline constexpr char kInitialUnitText[kUnitCount][7] = {
    "bar   ", "mbar  ", "MPa   ", "kPa   ", "psi   ", "kg/cm2", "atm   ",
    "inH2O ", "mH2O  ", "mmH2O ", "inHg  ", "mmHg  ", "UNIT1 ", "UNIT2 ",
};

inline constexpr double kInitialUnitConv[kUnitCount] = {
    1.0,      1000.0,   0.1,      100.0,    14.50377, 1.01972, 0.98692,
    401.463,  10.19716, 10197.16, 29.52997, 750.06376, 1.0,    1.0,
};

// Texts of the bottom-line selections (`BottomLineSelection`).
inline constexpr char bottomUnitText[kBottomSelectionCount][7] = {
    "Max   ", "Min   ", "Tare  ", " %    ", "deg.C ", "Switch",
};

// Seconds per `TimeUnit`: seconds, minutes, hours, days.
inline constexpr std::int32_t timearray[kTimeUnitCount] = {1, 60, 3600, 86400};

inline bool isUserUnit(std::int32_t unit) { return unit == kFirstUserUnit || unit == kFirstUserUnit + 1; }
inline bool isPressureUnit(std::int32_t unit) { return unit >= 0 && unit < kUnitCount; }
inline bool isBottomSelection(std::int32_t selection) { return selection >= 0 && selection < kBottomSelectionCount; }
inline bool isTimeUnit(std::int32_t unit) { return unit >= 0 && unit < kTimeUnitCount; }
