/*
 * Enables or disables the main panel's upload timer, setting its interval from g_int_DataUpRate
 * either way, and ends publishing by stopping the bridge, then the timer, then hiding the status
 * control.
 */
#include "morvetin/records/upload_timer.h"

#include "morvetin/model/main_panel.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/web_state.h"
#include "morvetin/records/web_bridge.h"
#include "platform/ui.h"

namespace {

int uploadTimer() { return roleControl(mainrole::uploadTimer); }

}  // namespace

void setUploadTimer(bool enabled)
{
    ui::setEnabled(mainPanel, uploadTimer(), enabled);
    ui::setInterval(mainPanel, uploadTimer(), g_int_DataUpRate);
}

void endPublishingWithoutTellux()
{
    stopWebBridge();
    setUploadTimer(false);
    ui::setVisible(mainPanel, roleControl(mainrole::webStatus), false);
}
