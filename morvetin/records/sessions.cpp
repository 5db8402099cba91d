#include "morvetin/records/sessions.h"

#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/texts.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kAlreadyLogging = 34;  // messages

bool shown(int panel) { return panel != 0 && ui::panelExists(panel); }

}  // namespace

Session runningSession()
{
    if (importFile != 0 && loggingOn != 0) {
        return Session::import;
    }
    // By its panels, not its flags: a main panel rebuilt for another family
    // takes the certificate's panels with it and leaves the flags behind.
    if (shown(certPanel) || shown(certtypepanel)) {
        return Session::certificate;
    }
    if (shown(leakTextHandle) || shown(leakGraphHandle)) {
        return Session::leakTest;
    }
    if (loggingOn != 0 || shown(logViewHandle) || shown(logGraphHandle)) {
        return Session::log;
    }
    if (shown(monitorgraph_handle)) {
        return Session::graphMonitor;
    }
    return Session::none;
}

bool refusedDuring(SessionCommand command, Session running)
{
    if (running == Session::none) {
        return false;
    }
    if (command == SessionCommand::stopLogging) {
        return running == Session::import;
    }
    return !(command == SessionCommand::certificate && running == Session::certificate);
}

bool refuseWhileASessionRuns(SessionCommand command)
{
    if (!refusedDuring(command, runningSession())) {
        return false;
    }
    popups::message(msgs[kLoggingTitle], msgs[kAlreadyLogging]);
    return true;
}
