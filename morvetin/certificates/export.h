// The export of a stored record file (.log, .imp or .mon) to the office
// programs: the "Convert" menu command lets the user choose the file,
// opens it with its opener and shows the export panel with the choice of
// Excel or Word. The file stays open and the timer callbacks stay
// suspended until the session ends (OK or Cancel).
#pragma once

#include "morvetin/certificates/export_session.h"

void msFileCof();

// Binds the export's menu, panel and control callbacks by name.
void registerExportCallbacks();
