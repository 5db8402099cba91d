// The main panel's controls by role: each family's row gives the control
// number of each role on that family's main panel.
#pragma once

#include <array>
#include <cstdint>

#include "morvetin/model/family.h"

inline constexpr int kDisplayBoxRole = 0;

// The roles (indexes of a row's `screens.roles`).
namespace mainrole {
inline constexpr int display = kDisplayBoxRole;
inline constexpr int gauge = 1;
inline constexpr int onlineLed = 2;
inline constexpr int maxMeter = 4;
inline constexpr int minMeter = 5;
inline constexpr int modelTitle = 10;
inline constexpr int firstKey = 12;  // keypad buttons 12..17 (RX3 families)
inline constexpr int lastKey = 17;
inline constexpr int loggingTimer = 17;  // the PC logging timer (ALMO, KRT581)
inline constexpr int statusIcon1 = 18;
inline constexpr int statusIcon2 = 19;
inline constexpr int voltSymbol = 20;
inline constexpr int modeText = 21;
inline constexpr int tare = 23;
inline constexpr int uploadTimer = 24;
inline constexpr int webStatus = 25;
}  // namespace mainrole

// The control of `role` on the loaded family's main panel.
std::int32_t roleControl(int role);

// Blanks the display text box of the loaded family's main panel.
void clearDisplayBox();
