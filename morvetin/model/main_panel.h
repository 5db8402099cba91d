// The main panel's controls by role: `mainPBoxID` gives, per instrument
// family, the control number of each role on that family's main panel.
#pragma once

#include <array>
#include <cstdint>

#include "morvetin/model/link_state.h"

inline constexpr int kMainPanelRoles = 26;
inline constexpr int kDisplayBoxRole = 0;

// The roles (columns of `mainPBoxID`).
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

// Model names by family, 6 characters and a NUL.
extern const char instrumentText[10][7];
// The program's version text of each family's files, "2.03" and a NUL.
extern const char morveversion[10][5];

using MainPanelIds = std::array<std::array<std::int32_t, kMainPanelRoles>, 10>;
extern const MainPanelIds mainPBoxID;

// The control of `role` on the loaded family's main panel.
std::int32_t roleControl(int role);

// True while the RX3PRO or the RX3 IS user interface is loaded.
bool rx3FamilyLoaded();

// Blanks the display text box of the loaded family's main panel.
void clearDisplayBox();
