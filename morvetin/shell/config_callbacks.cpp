/*
 * Ties the callback names used in the resource file to the functions that handle them. Two tables,
 * one for controls and one for menu items, are handed over in a single call, and the two panel
 * callbacks are registered one by one.
 */
#include "morvetin/shell/config_callbacks.h"

#include "morvetin/shell/almo_config.h"
#include "morvetin/shell/almo_zero_span.h"
#include "morvetin/shell/instrument_config.h"
#include "morvetin/shell/named_callbacks.h"
#include "morvetin/shell/password.h"
#include "morvetin/shell/user_units.h"
#include "morvetin/shell/vlm_config.h"
#include "morvetin/shell/vlm_zero_span.h"
#include "morvetin/shell/zero_span.h"
#include "platform/ui.h"

namespace {

// The strings must match the names in the resource file exactly; renaming a function here does not
// change its string. Handlers in this table take panel, control, event and two data values.
const NamedControl kControls[] = {
    {"UnitExit", UnitExit},
    {"UnitExitAlmo", UnitExitAlmo},
    {"updateTQConfig", updateTQConfig},
    {"VLMUnitExit", VLMUnitExit},
    {"setTare", setTare},
    {"resetMaxMin", resetMaxMin},
    {"exitHistory", exitHistory},
    {"updateAlmoConfig", updateAlmoConfig},
    {"exitHistoryalmo", exitHistoryalmo},
    {"update_user_units", update_user_units},
    {"exit_User_Units", exit_User_Units},
    {"checkpass", checkpass},
    {"checkPassword", checkPassword},
    {"abortPassEnter", abortPassEnter},
    {"oldPassword", oldPassword},
    {"newPassword", newPassword},
    {"repeatNewPassword", repeatNewPassword},
    {"updatePassword", updatePassword},
    {"confirmPasswordEntry", confirmPasswordEntry},
    {"cancelPassword", cancelPassword},
    {"checkzerospanpass", checkzerospanpass},
    {"zerospanpasswordexit", zerospanpasswordexit},
    {"abortZeroSpan", abortZeroSpan},
    {"setspan", setspan},
    {"setAlmoPoint", setAlmoPoint},
    {"abortAlmoPoint", abortAlmoPoint},
    {"okUpdate", okUpdate},
    {"exitabszero", exitabszero},
    {"setvacpointOk", setvacpointOk},
};

// Kept apart from the controls because a menu handler has another signature: menu bar, item and
// panel, with no event to test.
const NamedMenuItem kMenuItems[] = {
    {"Show_RX3_Configuration", Show_RX3_Configuration},
    {"Show_VLM_Configuration", Show_VLM_Configuration},
    {"vlmhistory", vlmhistory},
    {"almohistory", almohistory},
    {"user_defined_units", user_defined_units},
    {"changePassword", changePassword},
    {"vlmzero", vlmzero},
    {"vlmspan", vlmspan},
    {"almozero", almozero},
    {"resetZero", resetZero},
    {"resetAlmoZero", resetAlmoZero},
    {"doalmovaccumpoint", doalmovaccumpoint},
};

}  // namespace

void registerConfigCallbacks()
{
    registerNamedCallbacks(kControls, kMenuItems);
    // Panel callbacks have no control argument, as exitvacpoint shows, so they do not fit either
    // table.
    ui::registerPanelCallback("exitconfig", exitconfig);
    ui::registerPanelCallback("exitvacpoint", exitvacpoint);
}
