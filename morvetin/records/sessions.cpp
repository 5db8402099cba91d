/*
 * Works out which session runs from the open panels and the logging and import flags, and refuses
 * commands that would disturb it. refuseWhileASessionRuns joins the parts: runningSession names
 * the session, refusedDuring decides, and a refusal brings a message and the session's window.
 * guardLineCommands puts that same check around the registered line callbacks, so it must follow
 * their registration. No result is kept between calls.
 */
#include "morvetin/records/sessions.h"

#include <utility>
#include <vector>

#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/texts.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

const char* const kLineCommands[] = {
    "RS232Config", "RS232Test", "SetModem",
    "Show_RX3_Configuration", "Show_VLM_Configuration", "vlmhistory",
    "vlmzero", "vlmspan", "almozero", "resetZero", "resetAlmoZero", "doalmovaccumpoint",
    "settobar", "settombar", "settompa", "settokpa", "settoibin2", "settokgcm2", "settoatm",
    "settoinh2o", "settomh2o", "settommh20", "settoinhg", "settmmhg", "settounit1", "settounit2",
    "setBottomToMax", "setBottomToMin", "setBottomToTare", "setBottomToPect", "setBottomTemp",
    "setKRTUnitTombar", "setKRTUnitsToBar", "setKRT581UnitsToKpa", "setKRTUnitsToMPa",
    "setKRT581UnitsTokgcm2", "setKRT581UnitsTommHg", "setKRT581UnitsTommh2o", "setKTRUnitTomH20",
    "setKRT581UnitsTopsi", "setKRT581UnitsToinhg", "setKRT581UnitsToinh2o",
    "setKRTbottomtomax", "setbottomtomin", "setKRTBottomtopect", "setKRTBottomSwitch",
    "selectKRTtoTalkTo", "setKRTDaisyAdddress", "abortdaisychain",
};

constexpr int kAlreadyLogging = 34;  // messages

bool shown(int panel) { return panel != 0 && ui::panelExists(panel); }

// The windows of the session that runs, in the order looked for: its
// view, the monitor's graph, the certificate's panel; an import has none
// of its own.
std::vector<int> sessionWindows(Session running)
{
    switch (running) {
    case Session::log: return {logViewHandle, logGraphHandle};
    case Session::leakTest: return {leakTextHandle, leakGraphHandle};
    case Session::graphMonitor: return {monitorgraph_handle};
    case Session::certificate: return {certPanel, certtypepanel};
    case Session::import:
    case Session::none: return {};
    }
    return {};
}

void bringToFront(Session running)
{
    // Stops at the first window shown: a log's view is raised, and its graph only when the view is
    // gone.
    for (const int window : sessionWindows(running)) {
        if (shown(window)) {
            ui::displayPanel(window);
            return;
        }
    }
}

}  // namespace

Session runningSession()
{
    // Tested first because an import has loggingOn set too and would otherwise end up as
    // Session::log below.
    if (importFile != 0 && loggingOn != 0) {
        return Session::import;
    }
    // By its panels, not its flags: a main panel rebuilt for another family
    // takes the certificate's panels with it and leaves the flags behind.
    if (shown(certPanel) || shown(certtypepanel)) {
        return Session::certificate;
    }
    // Comes before the log, since loggingOn set beside an open leak test view would otherwise be
    // taken for a log.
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
    if (running != Session::certificate) {
        return true;
    }
    return command != SessionCommand::certificate && command != SessionCommand::line;
}

bool refuseWhileASessionRuns(SessionCommand command)
{
    if (!refusedDuring(command, runningSession())) {
        return false;
    }
    popups::message(msgs[kLoggingTitle], msgs[kAlreadyLogging]);
    // The session is worked out again after the message; if none runs by then, no window is
    // raised.
    bringToFront(runningSession());
    return true;
}

std::span<const char* const> lineCommands() { return kLineCommands; }

void guardLineCommands()
{
    for (const char* name : kLineCommands) {
        ui::MenuCallback command = ui::registeredMenuCallback(name);
        if (!command) {
            continue;
        }
        // The callback found is moved into the wrapper, which takes over its name. The session is
        // looked up at each use of the menu, not here. A second call of guardLineCommands would
        // wrap the wrappers and ask twice.
        ui::registerMenuCallback(name, [command = std::move(command)](int menuBar, int item, int panel) {
            if (!refuseWhileASessionRuns(SessionCommand::line)) {
                command(menuBar, item, panel);
            }
        });
    }
}
