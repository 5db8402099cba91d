/*
 * Puts the whole program back to its starting state by calling the reset of each module, grouped
 * by layer: platform, model, link, shell and records, then the few that the application layer and
 * the certificates keep. The functions hold no values themselves; each module knows its own start
 * values. The one step that sets something up, binding the family drivers, comes last because the
 * model's reset clears them.
 */
#include "morvetin/app/program_reset.h"

#include "morvetin/app/family_drivers.h"
#include "morvetin/app/scan.h"
#include "morvetin/app/startup.h"
#include "morvetin/certificates/cert_reload.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/link/modem.h"
#include "morvetin/link/online_requests.h"
#include "morvetin/link/port.h"
#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/adjustment_state.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_document_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/export_state.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/monitor_state.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/procedure_state.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/model/web_state.h"
#include "morvetin/records/decoding_steps.h"
#include "morvetin/records/file_listing.h"
#include "morvetin/records/import.h"
#include "morvetin/records/import_format.h"
#include "morvetin/records/monitor_graph.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/session_file.h"
#include "morvetin/records/viewer_units.h"
#include "morvetin/records/web_bridge.h"
#include "morvetin/shell/almo_config.h"
#include "morvetin/shell/password.h"
#include "morvetin/shell/user_units.h"
#include "morvetin/shell/vlm_config.h"
#include "morvetin/shell/zero_span_shared.h"
#include "platform/reset.h"

namespace {

// Covers the state shared between layers, the loaded language and the table of family drivers.
// After this call no driver is bound until bindFamilyDrivers runs.
void resetModelStates()
{
    resetAcquisitionState();
    resetAdjustmentState();
    resetCertDataState();
    resetCertDocumentState();
    resetCertState();
    resetExportState();
    resetLeakState();
    resetLinkState();
    resetLiveState();
    resetMonitorState();
    resetOpenedFileState();
    resetPanelHandles();
    resetProcedureState();
    resetRecordsState();
    resetRunFlags();
    resetShellState();
    resetConfigImage();
    resetStartupState();
    resetWebState();
    resetLanguage();
    family::resetDrivers();
}

// Besides plain state this drops what upper layers have hooked into the link, such as the online
// and offline requests that registerGoingOnlineCallbacks binds again.
void resetLinkStates()
{
    resetEventPump();
    resetModemEventPump();
    online::resetRequests();
    port::resetInputKeeper();
}

void resetShellStates()
{
    resetAlmoConfigState();
    resetPasswordState();
    resetGuardedActions();
    resetUserUnitsState();
    resetVlmConfigState();
    resetZeroSpanState();
    resetAdjustmentPump();
}

// The path given to setBuiltTellux is dropped here too, so main sets it after the reset.
void resetRecordsStates()
{
    resetImportState();
    resetImportImage();
    resetSessionFileState();
    resetHeldRecordFile();
    resetUnitsDecodedListener();
    resetProcedureListing();
    resetMonitorGraph();
    resetShownUnits();
    resetBuiltTellux();
}

}  // namespace

// Callbacks and hooks registered before this call are lost, so registration has to follow it.
void resetAllProgramState()
{
    platform::resetPlatform();
    resetModelStates();
    resetLinkStates();
    resetShellStates();
    resetRecordsStates();
    resetCertReload();
    resetBeepHook();
    resetConnecting();
    // Has to stay after resetModelStates: bound any earlier, the drivers would be cleared again
    // and a scan would have none to call.
    bindFamilyDrivers();
}
