/*
 * Runs the START, STOP, EVENT and exit buttons of the log views and turns timed logging on and off
 * for the kinds of instrument. The handlers use the loaded family's driver for the switch and the
 * event request, and share loggingOn, log_start_button_pressed and the record counts. The stop
 * handlers first let waiting records be taken, which may itself end the log, and then do nothing
 * more. Other events can run while a question is open, so the close check reads the state again
 * after its answer.
 */
#include "morvetin/records/log_session.h"

#include <string>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/framed.h"
#include "morvetin/link/port.h"
#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/log_view_controls.h"
#include "morvetin/records/session_file.h"
#include "morvetin/records/session_views.h"
#include "morvetin/shell/readers.h"
#include "morvetin/shell/units.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {

constexpr int kSaveReceived = 39;
constexpr int kStartTitle = 84;
constexpr int kNotReady = 85;
constexpr int kPressStart = 86;
constexpr int kPressEvent = 324;
constexpr int kSaveThoseDone = 367;
constexpr int kCheckConnection = 368;
constexpr int kCommsFailure = 370;

constexpr char kDoYouWantToStop[] = "Do you want to Stop ?";
constexpr char kCheckDisplay[] = "Please Check Display";
constexpr char kSavedTitle[] = "Logging ";
constexpr char kSaved[] = "Saved";

constexpr int kKeyReplyLength = 2;
constexpr int kVlmPacketNumber = 1;
constexpr int kVlmReplyLength = 11;
constexpr int kVlmSends = 6;

bool timedLogging() { return loggingMode == 1; }
bool commit(int event) { return event == ui::kEventCommit; }

// An exchange that QUIT made give up says nothing of the instrument; the
// quit that follows ends the session as it ends every other.
bool givenUpForQuit() { return events::quitPressed(); }

int sendVlmLogging(const char* onOrOff)
{
    // The first acknowledged send ends the loop. QUIT is looked at before each send, so if it is
    // already pressed nothing is sent and the result is 1, the same as after six failures.
    for (int send = 0; send < kVlmSends && !givenUpForQuit(); ++send) {
        if (formatPacketrx(onOrOff, 'P', 1, kVlmPacketNumber, kVlmReplyLength) == 0) {
            return 0;
        }
    }
    return 1;
}

int pcLoggingTimer() { return roleControl(mainrole::loggingTimer); }

// A reading taken now is left for the acquisition step when it succeeded.
int keepReadingForSession(int result)
{
    keepPcReading(result == 0);
    return result;
}

// The instrument shows a pressure (RX3 families read the display, the VLM
// its reading; the ALMO and KRT581 are not asked).
bool readyForLogging()
{
    const char letter = family::loaded().letters.display;
    if (letter != family::kNoLetter) {
        if (sendAndGet(letter) != 0) {
            // Without this, a pressure flag left from an earlier reply would let a session start
            // although the instrument did not answer now.
            g_displayingPressure = 0;
        }
    }
    return g_displayingPressure != 0;
}

bool partialSave()
{
    const bool written = writeSessionFile();
    if (written) {
        popups::message(kSavedTitle, kSaved);
    }
    return written;
}

void clearSessionCounts()
{
    logRecordsReceived = 0;
    datacount = 0;
    numOfLogReadings = 0;
}

void discardLogTextView()
{
    ui::discardPanel(logViewHandle);
    logViewHandle = 0;
}

void discardLogGraphView()
{
    ui::discardPanel(logGraphHandle);
    logGraphHandle = 0;
}

// The graph view's answer to a switch that failed: the live scan stays
// away and START may be pressed again.
void graphSwitchFailed()
{
    ui::suspendTimers();
    popups::message(msgs[kCommsTitle], msgs[kCommsFailure]);
    ui::setDimmed(logGraphHandle, loggraph::startButton, false);
}

void offerSaveOfThoseDone()
{
    // One record is not enough to be asked about: with a count of 1 the question is skipped and
    // the session file is discarded, with 2 the person chooses. An answer other than Yes discards
    // it too.
    if (logRecordsReceived > 1 && popups::confirm(msgs[kLoggingTitle], msgs[kSaveThoseDone]) == 1) {
        partialSave();
    } else {
        discardSessionFile();
    }
}

int sendEventRequest() { return family::loadedDriver().log.requestEvent(); }

bool nothingWaiting() { return serial::inputQueueLength(comsport) == 0; }

// What the graph view tells about an EVENT request ("" when all is well):
// a failed request, or an RX3 that pushed no record for it. The RX3 IS is
// given a moment to push it; its key never reports a failure.
std::string graphEventProblem(int result)
{
    const family::Row& row = family::loaded();
    if (row.logs.eventRecordWait > 0.0) {
        // The wait comes before the queue is looked at below; otherwise a record still on its way
        // would be taken for a missing one.
        clk::sleep(row.logs.eventRecordWait);
    }
    if (result != 0) {
        return msgs[kCheckConnection];
    }
    return row.readout == family::Readout::display && nothingWaiting() ? kCheckDisplay : "";
}

}  // namespace

bool logRunsAfterItsWaitingRecords()
{
    if (loggingOn == 0) {
        return false;
    }
    port::handInputToKeeper();
    return loggingOn != 0;
}

int switchLoggingOn() { return family::loadedDriver().log.startTimedLog(); }

int switchLoggingOff() { return family::loadedDriver().log.stopTimedLog(); }

int startLogByKey()
{
    // The outcome of the command is not passed on, so a switch made by key counts as done even if
    // the command failed; sendEventKey does return it.
    txCommand(family::loaded().letters.event, kKeyReplyLength);
    return 0;
}

int stopLogByKey()
{
    txCommand(family::loaded().logs.stopKey, kKeyReplyLength);
    return 0;
}

int startVlmLog() { return sendVlmLogging("1"); }

int stopVlmLog() { return sendVlmLogging("0"); }

int startPcTimedLog()
{
    // The period is the unit's entry in timearray times the number of units: an entry of 60 with a
    // count of 5 gives 300.
    startPcLoggingTimer(timearray[g_event_unit] * g_event_time);
    return 0;
}

int stopPcTimedLog()
{
    stopPcLoggingTimer();
    return 0;
}

int sendEventKey() { return txCommand(family::loaded().letters.event, kKeyReplyLength); }

int takeAlmoReadingNow() { return keepReadingForSession(readAlmoPresAndTemp()); }

int takeKrt581ReadingNow() { return keepReadingForSession(readKRTPressureAndAll()); }

// A reading not yet handed over goes with the run it was taken for.
void stopPcLoggingTimer()
{
    ui::setEnabled(mainPanel, pcLoggingTimer(), false);
    almologdataready = 0;
}

void stopTimedLoggingOnExit()
{
    if (loggingOn == 0 || !timedLogging()) {
        return;
    }
    if (family::loaded().logging == family::Logging::pcTimed) {
        stopPcLoggingTimer();
    } else {
        stopLogByKey();
    }
}

bool writeSessionFile()
{
    const bool written = saveSessionFile();
    f_fileOpen.clear();
    return written;
}

int LogGraphStart(int, int, int event, int, int)
{
    if (!commit(event)) {
        return 0;
    }
    ui::deletePlots(logGraphHandle, loggraph::topGraph);
    ui::deletePlots(logGraphHandle, loggraph::bottomGraph);
    // Plots and counts are already cleared when the readiness test follows, so a refused start
    // also leaves empty graphs and zero counts.
    clearSessionCounts();
    if (!readyForLogging()) {
        popups::message(msgs[kStartTitle], msgs[kNotReady]);
        return 0;
    }
    startLogging();
    if (timedLogging() && switchLoggingOn() != 0) {
        graphSwitchFailed();
        return 0;
    }
    log_start_button_pressed = 1;
    ui::setDimmed(logGraphHandle, loggraph::startButton, true);
    // Input that arrived before this point, and the count of bytes already read, are dropped
    // before the timers run again, so the first record is not joined to leftover bytes.
    port::flushInput();
    bytesRead = 0;
    ui::resumeTimers();
    return 0;
}

int LogGraphStop(int, int, int event, int, int)
{
    if (!commit(event) || !logRunsAfterItsWaitingRecords()) {
        return 0;
    }
    ui::suspendTimers();
    // Kept in a variable because the same condition decides later whether a No to the stop
    // question has to switch the instrument's logging on again. A keyed session, or one whose
    // START was not pressed, has nothing to switch.
    const bool switching = log_start_button_pressed != 0 && timedLogging();
    if (switching && switchLoggingOff() != 0) {
        if (givenUpForQuit()) {
            return 0;
        }
        graphSwitchFailed();
        offerSaveOfThoseDone();
        return 0;
    }
    if (popups::confirm(msgs[kLoggingTitle], kDoYouWantToStop) != 1) {
        if (switching && switchLoggingOn() != 0) {
            graphSwitchFailed();
            return 0;
        }
        ui::resumeTimers();
        return 0;
    }
    // The save must come before the clean-up: it goes by logRecordsReceived, which
    // clearSessionCounts sets to zero, and works on the session that endSessionFile ends.
    offerSaveOfThoseDone();
    endSessionFile();
    stopLogging();
    discardLogGraphView();
    setDisplayMode(0);
    clearSessionCounts();
    ui::resumeTimers();
    return 0;
}

int LogGraphEventNow(int, int, int event, int, int)
{
    if (!commit(event)) {
        return 0;
    }
    if (log_start_button_pressed == 0) {
        popups::message(msgs[kLogEventTitle], msgs[kPressStartThenEvent]);
        return 1;
    }
    const std::string problem = graphEventProblem(sendEventRequest());
    if (!problem.empty()) {
        popups::message(msgs[kLoggingTitle], problem);
    }
    logEventSet = 1;
    return 0;
}

int LogTextStop(int, int, int event, int, int)
{
    if (!commit(event) || !logRunsAfterItsWaitingRecords()) {
        return 0;
    }
    stopLogging();
    ui::setDimmed(logViewHandle, logtext::startButton, false);
    log_start_button_pressed = 0;
    ui::suspendTimers();
    checkpointNow();  // the records stay in the buffer while the session pauses
    if (timedLogging() && switchLoggingOff() != 0) {
        popups::message(msgs[kCommsTitle], msgs[kFailed]);
    }
    return 0;
}

int LogTextRestart(int, int, int event, int, int)
{
    if (!commit(event)) {
        return 0;
    }
    if (!readyForLogging()) {
        popups::message(msgs[kStartTitle], msgs[kNotReady]);
        return 0;
    }
    // Unlike LogGraphStart, this handler clears no counts of its own, so a pause and restart goes
    // on from the records already held.
    startLogging();
    log_start_button_pressed = 1;
    ui::setDimmed(logViewHandle, logtext::startButton, true);
    if (!timedLogging()) {
        ui::setText(logViewHandle, logtext::status, msgs[kPressEvent]);
    } else if (switchLoggingOn() != 0) {
        popups::message(msgs[kCommsTitle], msgs[kFailed]);
        return 0;
    }
    ui::resumeTimers();
    return 0;
}

int LogTextEvent(int, int, int event, int, int)
{
    if (!commit(event)) {
        return 0;
    }
    if (log_start_button_pressed == 0) {
        popups::message(msgs[kStartTitle], msgs[kPressStart]);
        return 1;
    }
    sendEventRequest();
    logEventSet = 1;
    return 0;
}

int LogViewStop(int, int, int event, int, int)
{
    if (!commit(event) || !logRunsAfterItsWaitingRecords()) {
        return 0;
    }
    stopLogging();
    ui::setText(logViewHandle, logtext::record, " Logging turned off");
    ui::setActiveControl(logViewHandle, logtext::record);
    // A NUL in the first byte is taken as an empty image, so there is nothing to save and the view
    // goes without a question.
    if (target_buff[0] == '\0') {
        discardLogTextView();
        return 0;
    }
    if (popups::confirm(msgs[kRecordFileTitle], msgs[kSaveReceived]) == 1) {
        partialSave();
        // After a Yes this handler leaves the view open, also when the save failed; only a No goes
        // on to discard the view and end the session file.
        return 0;
    }
    discardLogTextView();
    f_fileOpen.clear();
    endSessionFile();
    return 0;
}

int LogTextExit(int, int, int event, int, int)
{
    if (!commit(event)) {
        return 0;
    }
    // Must run before stopLogging, because it sends nothing once loggingOn is zero. No question is
    // asked on this way out; sessionViewMayClose asks it for the close box.
    stopTimedLoggingOnExit();
    discardLogTextView();
    f_fileOpen.clear();
    endSessionFile();
    stopLogging();
    log_start_button_pressed = 0;
    ui::resumeTimers();
    return 0;
}

bool sessionViewMayClose(int panel)
{
    if (!closeEndsSession(panel) || panel == monitorgraph_handle || logRecordsReceived == 0 ||
        sessionRecordsSaved()) {
        return true;
    }
    const bool save = popups::confirm(msgs[kRecordFileTitle], msgs[kSaveReceived]) == 1;
    // QUIT or an end asked from outside came meanwhile: it keeps the
    // records for the next start.
    if (events::quitPressed()) {
        return false;
    }
    // The session reached its count behind the question: it saved what it
    // took itself, and its view may have gone with it.
    if (sessionFileState.path.empty()) {
        // An empty path means the session file ended during the question, so the answer no longer
        // matters; what counts is whether there is still a panel to close.
        return ui::panelExists(panel);
    }
    // A No lets the view close at once. A Yes lets it close only when the file was written, so a
    // failed save keeps the view open.
    return !save || partialSave();
}
