/*
 * Handles the commands that open, leave and stop a logging session, and connects the callback
 * names to their functions. The menu commands first ask whether a running session forbids them;
 * the panel callbacks act on the commit event alone and return 0 either way. Leaving a view and
 * stopping from the menu both end in stopLogging, but only the menu's stop asks whether to save,
 * whereas the view exits end the session file directly.
 */
#include "morvetin/records/logging.h"

#include "morvetin/link/port.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/log_session.h"
#include "morvetin/records/log_setup.h"
#include "morvetin/records/session_file.h"
#include "morvetin/records/sessions.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kLoggingOff = 87;
constexpr int kSave = 172;

bool commit(int event) { return event == ui::kEventCommit; }

// Takes the handle by reference so that it is zeroed together with the panel and no stale handle
// is left behind.
void discardView(std::int32_t& handle)
{
    ui::discardPanel(handle);
    handle = 0;
}

void showLoggingOff()
{
    const int display = roleControl(mainrole::display);
    ui::setText(mainPanel, display, msgs[kLoggingOff]);
    ui::setActiveControl(mainPanel, display);
}

}  // namespace

void LogStart(int, int, int)
{
    g_leak_units_updated = 0;
    // The order matters: an open set-up panel is brought to the front only when no running session
    // refuses the command.
    if (refuseWhileASessionRuns(SessionCommand::startLogging) || showOpenLogSetupPanel()) {
        return;
    }
    openLogSetupPanel();
    logPanelOpen = 1;
}

void LogStop(int, int, int)
{
    // Tested from left to right: with logging off, neither the refusal nor the handling of waiting
    // records is started.
    if (loggingOn == 0 || refuseWhileASessionRuns(SessionCommand::stopLogging) || !logRunsAfterItsWaitingRecords()) {
        return;
    }
    stopLogging();
    showLoggingOff();
    if (logPanelOpen != 0) {
        closeLogSetupPanel();
    }
    // An empty target_buff ends the command here, without a question about saving.
    if (target_buff[0] == '\0') {
        return;
    }
    // An answer other than 1 discards the session file and clears its name.
    if (popups::confirm(msgs[kRecordFileTitle], msgs[kSave]) == 1) {
        writeSessionFile();
    } else {
        f_fileOpen.clear();
        discardSessionFile();
    }
}

int LogCancel(int, int, int event, int, int)
{
    if (commit(event)) {
        closeLogSetupPanel();
    }
    return 0;
}

int LogTimed(int, int, int event, int, int)
{
    if (commit(event)) {
        loggingType = 1;
    }
    return 0;
}

int LogEvent(int, int, int event, int, int)
{
    if (commit(event)) {
        loggingType = 0;
    }
    return 0;
}

int EndLogViewRecord(int, int, int event, int, int)
{
    if (commit(event)) {
        discardView(logViewHandle);
        endSessionFile();
        stopLogging();
    }
    return 0;
}

int LogGraphExit(int, int, int event, int, int)
{
    if (!commit(event)) {
        return 0;
    }
    // Timed logging is stopped while the view still exists; the timers resume last, when the
    // handle is 0 and logging has ended.
    stopTimedLoggingOnExit();
    f_fileOpen.clear();
    endSessionFile();
    setDisplayMode(0);
    discardView(logGraphHandle);
    stopLogging();
    ui::resumeTimers();
    return 0;
}

void registerLoggingCallbacks()
{
    // Hands the port a function for keeping waiting records, so it is set along with the
    // callbacks, before a command can start a session.
    port::setInputKeeper(keepWaitingRecords);
    ui::registerMenuCallback("logSet", logSet);
    ui::registerMenuCallback("LogEventSet", LogEventSet);
    ui::registerMenuCallback("LogStart", LogStart);
    ui::registerMenuCallback("LogStop", LogStop);
    ui::registerControlCallback("LogSetOk", LogSetOk);
    ui::registerControlCallback("LogCancel", LogCancel);
    ui::registerControlCallback("LogTimed", LogTimed);
    ui::registerControlCallback("LogEvent", LogEvent);
    ui::registerControlCallback("EndLogViewRecord", EndLogViewRecord);
    ui::registerControlCallback("LogGraphExit", LogGraphExit);
    ui::registerControlCallback("LogGraphStart", LogGraphStart);
    ui::registerControlCallback("LogGraphStop", LogGraphStop);
    ui::registerControlCallback("LogGraphEventNow", LogGraphEventNow);
    ui::registerControlCallback("LogTextRestart", LogTextRestart);
    ui::registerControlCallback("LogTextStop", LogTextStop);
    ui::registerControlCallback("LogTextEvent", LogTextEvent);
    ui::registerControlCallback("LogTextExit", LogTextExit);
    ui::registerControlCallback("LogViewStop", LogViewStop);
}
