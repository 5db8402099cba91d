// Puts every program-wide state back to its start values, as at a new run
// of the program, for shell tests.
#pragma once

#include "morvetin/certificates/cert_data_state.h"
#include "morvetin/link/link_state.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/records_state.h"
#include "morvetin/records/session_file.h"
#include "morvetin/records/web_bridge.h"
#include "morvetin/shell/adjustment_state.h"
#include "morvetin/shell/live_state.h"
#include "morvetin/shell/panel_handles.h"
#include "morvetin/shell/run_flags.h"
#include "morvetin/shell/shell_state.h"
#include "morvetin/shell/startup_state.h"
#include "morvetin/shell/texts.h"

namespace shelltest {

inline void resetProgramState()
{
    resetLinkState();
    resetShellState();
    resetLiveState();
    resetRunFlags();
    resetAcquisitionState();
    resetSessionFileState();
    resetMonitorState();
    resetAdjustmentState();
    resetCertDataState();
    resetPanelHandles();
    resetRecordsState();
    resetStartupState();
    resetWebState();
    whichLanguage = 0;
}

}  // namespace shelltest
