/*
 * Wires the program together: one function lets the panels, link, certificate and record parts
 * register their callbacks, the other gathers the current shell and link values into one
 * automation state. Neither keeps state of its own; both work on what the included modules hold.
 */
#include "morvetin/program.h"

#include "morvetin/certificates/cert_callbacks.h"
#include "morvetin/certificates/cert_document.h"
#include "morvetin/certificates/export.h"
#include "morvetin/certificates/procedure_editor.h"
#include "morvetin/link/going_online.h"
#include "morvetin/link/link_state.h"
#include "morvetin/link/modem_panel.h"
#include "morvetin/link/rs232_panel.h"
#include "morvetin/records/import.h"
#include "morvetin/records/leak_setup.h"
#include "morvetin/records/logging.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/records_callbacks.h"
#include "morvetin/records/web_settings.h"
#include "morvetin/shell/krt581_panel.h"
#include "morvetin/shell/config_callbacks.h"
#include "morvetin/shell/language.h"
#include "morvetin/shell/live_callbacks.h"
#include "morvetin/shell/run_flags.h"
#include "morvetin/shell/scan.h"
#include "morvetin/shell/shell_state.h"
#include "morvetin/shell/shutdown.h"
#include "morvetin/shell/startup.h"
#include "morvetin/shell/texts.h"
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
    // Hands over the platform's beep as a function pointer, so the code that calls the hook need
    // not name the events module itself.
    setBeepHook(events::beep);
}

automation::ProgramState programState()
{
    // The values are matched by position, so their order must follow automation::ProgramState; two
    // swapped integers could still compile and report, say, the unit mode as the display mode.
    return {unitOnline, g_morvefor, whichLanguage, unitMode, displayMode, comsport};
}
