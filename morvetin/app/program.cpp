/*
 * Joins the program's parts to the platform layer. Registration binds the callback names, then
 * hands the event loop and the user interface a few functions that they call back later: one sorts
 * inputs into roles, one picks the ticks that go on during popups, one decides about Escape. These
 * work from the panel's callback names and the shared session state at the moment of the call, so
 * they keep working when another family's main panel is loaded.
 */
#include "morvetin/app/program.h"

#include <algorithm>
#include <iterator>
#include <string_view>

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
#include "morvetin/certificates/typed_entries.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/import.h"
#include "morvetin/records/leak_setup.h"
#include "morvetin/records/log_session.h"
#include "morvetin/records/logging.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/records_callbacks.h"
#include "morvetin/records/session_views.h"
#include "morvetin/records/sessions.h"
#include "morvetin/records/web_settings.h"
#include "morvetin/shell/config_callbacks.h"
#include "morvetin/shell/krt581_callbacks.h"
#include "morvetin/shell/krt581_panel.h"
#include "morvetin/shell/language.h"
#include "morvetin/shell/modem_panel.h"
#include "morvetin/shell/rs232_panel.h"
#include "morvetin/shell/zero_span.h"
#include "platform/events.h"
#include "platform/ui.h"

namespace {

// QUIT, Connect and the close box of the main panel, known by their
// callbacks: each family's panel has them under its own numbers.
constexpr char kQuitCallback[] = "Quit_Pressed";

// Gives quit, close and connect their roles on the main panel; other inputs, and those of other
// panels, get none.
events::Role roleOf(const events::Input& input)
{
    // `mainPanel` can hold a handle whose panel does not exist, so both are checked before the
    // panel is asked for anything.
    if (input.panel != mainPanel || !ui::panelExists(mainPanel)) {
        return events::Role::none;
    }
    // A close belongs to the panel and not to a control, so it is settled before the control is
    // looked at.
    if (input.kind == events::InputKind::close) {
        return events::Role::close;
    }
    // The control must exist before its callback name is asked for.
    if (input.kind != events::InputKind::commit || !ui::controlExists(mainPanel, input.control)) {
        return events::Role::none;
    }
    const std::string callback = ui::callbackName(mainPanel, input.control);
    if (callback == kQuitCallback) {
        return events::Role::quit;
    }
    return callback == kConnectCallback ? events::Role::connect : events::Role::none;
}

// The ticks that feed a running log or leak test: the scan, which takes the
// records an instrument sends, and the PC's logging timer (ALMO, KRT581).
constexpr std::string_view kSessionTicks[] = {"ScanRX3", "eventTimer", "krt581Event"};

// True for a tick that must still run while a popup is open, so that a log or leak test loses no
// time to it.
bool feedsRunningSession(const events::Input& tick)
{
    const Session running = runningSession();
    // A session that is open but not yet recording does not count: with `Session::log` and
    // `loggingOn` 0 the answer is false, with `loggingOn` 1 the timer's name decides.
    if ((running != Session::log && running != Session::leakTest) || loggingOn == 0 || tick.panel != mainPanel ||
        !ui::controlExists(mainPanel, tick.control)) {
        return false;
    }
    return std::ranges::find(kSessionTicks, ui::callbackName(mainPanel, tick.control)) != std::end(kSessionTicks);
}

}  // namespace

bool escapeCloses(int panel)
{
    // One of the three reasons is enough to keep Escape from closing the panel.
    return !closeEndsSession(panel) && !closeAbortsAdjustment(panel) && !closeDropsEntries(panel);
}

// Must run after resetAllProgramState, which clears the beep hook set here, and before the
// resource is loaded, which names these callbacks.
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
    guardLineCommands();
    // Without this hook the scan's beep does nothing, and an overload or limit message would only
    // blink.
    setBeepHook(events::beep);
    events::setRoles(roleOf);
    events::setTicksDuringPopups(feedsRunningSession);
    ui::setEscapeCloses(escapeCloses);
    ui::setCloseBoxAsks(sessionViewMayClose);
}

automation::ProgramState programState()
{
    // The values are matched by position, so their order must follow the fields of `ProgramState`.
    return {unitOnline, g_morvefor, whichLanguage, unitMode, displayMode, comsport};
}
