/*
 * Looks up main panel controls by role in the loaded family's table.
 */
#include "morvetin/model/main_panel.h"

#include "morvetin/model/shell_state.h"
#include "platform/ui.h"

std::int32_t roleControl(int role)
{
    // A negative role would wrap to a huge index in the cast below.
    if (role < 0 || role >= kMainPanelRoles) {
        return 0;
    }
    return (*family::loaded().screens.roles)[static_cast<std::size_t>(role)];
}

void clearDisplayBox()
{
    ui::setText(mainPanel, roleControl(mainrole::display), "\n\n");
}
