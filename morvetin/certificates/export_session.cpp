/*
 * Clears the export panel's state around its discard and resumes the timer callbacks last.
 */
#include "morvetin/certificates/export_session.h"

#include "morvetin/model/export_state.h"
#include "morvetin/model/panel_handles.h"
#include "platform/ui.h"

void endExportSession()
{
    displayMsPanel = 0;
    ui::discardPanel(msFileConvertPanel);
    msFileConvertPanel = 0;
    ui::resumeTimers();
}
