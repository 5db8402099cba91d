#include "morvetin/app/program.h"

#include "morvetin/app/going_online.h"
#include "morvetin/app/live_callbacks.h"
#include "morvetin/app/scan.h"
#include "morvetin/app/shutdown.h"
#include "morvetin/app/startup.h"
#include "morvetin/certificates/cert_callbacks.h"
#include "morvetin/certificates/cert_document.h"
#include "morvetin/certificates/cert_document_callbacks.h"
#include "morvetin/certificates/export.h"
#include "morvetin/certificates/procedure_callbacks.h"
#include "morvetin/certificates/procedure_editor.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/import.h"
#include "morvetin/records/leak_setup.h"
#include "morvetin/records/logging.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/records_callbacks.h"
#include "morvetin/records/web_settings.h"
#include "morvetin/shell/config_callbacks.h"
#include "morvetin/shell/krt581_callbacks.h"
#include "morvetin/shell/krt581_panel.h"
#include "morvetin/shell/language.h"
#include "morvetin/shell/modem_panel.h"
#include "morvetin/shell/rs232_panel.h"
#include "platform/events.h"

void registerProgramCallbacks()
{
    registerGoingOnlineCallbacks();
    registerCertificateDocumentCallbacks();
    registerCertificateCallbacks();
    registerRs232Callbacks();
    registerModemCallbacks();
    registerShutdownCallbacks();
    registerLanguageCallbacks();
    registerLiveCallbacks();
    registerConfigCallbacks();
    registerKrt581Callbacks();
    registerWebCallbacks();
    registerProcedureCallbacks();
    registerRecordsCallbacks();
    registerLoggingCallbacks();
    registerImportCallbacks();
    registerViewCallbacks();
    registerMonitorCallbacks();
    registerExportCallbacks();
    setBeepHook(events::beep);
}

automation::ProgramState programState()
{
    return {unitOnline, g_morvefor, whichLanguage, unitMode, displayMode, comsport};
}
