// The main panel's controls by role: `mainPBoxID` gives, per instrument
// family, the control number of each role on that family's main panel.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kMainPanelRoles = 26;
inline constexpr int kDisplayBoxRole = 0;

using MainPanelIds = std::array<std::array<std::int32_t, kMainPanelRoles>, 10>;
extern const MainPanelIds mainPBoxID;

// Blanks the display text box of the loaded family's main panel.
void clearDisplayBox();
