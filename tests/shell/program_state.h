// Puts every program-wide state back to its start values, as at a new run
// of the program, for shell tests.
#pragma once

#include "morvetin/model/adjustment_state.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/session_file.h"
#include "morvetin/records/web_bridge.h"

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
