// User-defined units: the panel on which the user names the two units of
// their own (units 12 and 13) and gives their factors in units per bar,
// its checks, and where the units are kept.
#pragma once

#include <cstdint>

// The panel, one copy at a time. Kept in one struct so that a test can put
// it back to its start values; the program uses the names below.
struct UserUnitsState {
    std::int32_t user_units_panel = 0;
    std::int8_t user_units_panel_open = 0;
};

inline UserUnitsState userUnitsState;

inline void resetUserUnitsState() { userUnitsState = UserUnitsState{}; }

inline auto& user_units_panel = userUnitsState.user_units_panel;
inline auto& user_units_panel_open = userUnitsState.user_units_panel_open;

// Opens the panel with the units in force, unless it is open.
void user_defined_units(int menuBar, int item, int panel);
// OK: refuses a name that is in use or blank (a popup for each failed
// check, the panel stays open); otherwise takes the units into use, stores
// them in the configuration image and names the two unit menu items.
int update_user_units(int panel, int control, int event, int eventData1, int eventData2);
// Cancel: closes the panel; nothing changes.
int exit_User_Units(int panel, int control, int event, int eventData1, int eventData2);
