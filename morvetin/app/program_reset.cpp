#include "morvetin/app/program_reset.h"

#include "morvetin/app/family_drivers.h"

#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/adjustment_state.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_document_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/export_state.h"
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
#include "morvetin/records/import.h"
#include "morvetin/records/session_file.h"
#include "morvetin/shell/almo_config.h"
#include "morvetin/shell/password.h"
#include "morvetin/shell/user_units.h"
#include "morvetin/shell/vlm_config.h"
#include "morvetin/shell/zero_span_shared.h"

namespace {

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
    whichLanguage = 0;
}

void resetShellStates()
{
    resetAlmoConfigState();
    resetPasswordState();
    resetUserUnitsState();
    resetVlmConfigState();
    resetZeroSpanState();
}

void resetRecordsStates()
{
    resetImportState();
    resetSessionFileState();
}

}  // namespace

void resetAllProgramState()
{
    bindFamilyDrivers();
    resetModelStates();
    resetShellStates();
    resetRecordsStates();
}
