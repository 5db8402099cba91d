/*
 * Takes the person from the request for a log to a running session or a waiting leak test. logSet
 * reads the instrument's settings and opens the set-up panel, LogEventSet opens it for keyed
 * logging without reading them, and LogSetOk checks the choices, picks the file and opens a view.
 * Refusals return early, so the record counts and the display mode change only after the checks
 * have passed. loggingMode, set with the panel, and displayMode, set on OK, decide which axis text
 * is written and which view appears.
 */
#include "morvetin/records/log_setup.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/port.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/leak_view_controls.h"
#include "morvetin/records/log_file.h"
#include "morvetin/records/log_view_controls.h"
#include "morvetin/records/log_views.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/session_file.h"
#include "morvetin/records/sessions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kSetupPanelResource = 35;
constexpr int kLogTextViewResource = 36;
constexpr int kLogGraphViewResource = 34;
constexpr int kLeakTextViewResource = 33;

// Selectors of `loadPan`.
constexpr int kSetupTexts = 12;
constexpr int kLogTextTexts = 5;
constexpr int kLogGraphTexts = 8;
constexpr int kLeakTextTexts = 7;

// Set-up panel controls.
constexpr int kView = 3;
constexpr int kRecordCount = 4;
constexpr int kLogSetupLeakDuration = 7;
constexpr int kIntervalUnit = 8;
constexpr int kIntervalCount = 9;
constexpr int kModeText = 10;
constexpr int kLeakUnit = 11;

constexpr int kLogRequest = 78;  // messages
constexpr int kProLogOn = 79;
constexpr int kTimed = 82;
constexpr int kKeyed = 83;
constexpr int kPutIntoTimedMode = 90;
constexpr int kCountTitle = 92;
constexpr int kTooManyRecords = 93;
constexpr int kLastTimeUnit = 3;

// The session buffer's part that the set-up blanks.
constexpr int kBlankedImage = 10000;
constexpr int kLeakCertificate = 16;

// RX3 displays that show the leak test's start screen.
constexpr char kRx3isLeakStart[] = "Leak: Start";
constexpr int kRx3isLeakStartAt = 1;
constexpr int kRx3proLeakWordAt = 9;
constexpr int kRx3proLeakWordLength = 4;

bool commit(int event) { return event == ui::kEventCommit; }

// The clamp keeps the index within four words: a unit of 7 gives the word for 3 and a unit of -1
// the word for 0.
std::string unitWord(int unit) { return msgs[kFirstTimeUnitWord + std::clamp(unit, 0, kLastTimeUnit)]; }

// The instrument's logging status, and for the RX3 families its display;
// the ALMO and KRT581 are not read.
bool readLogSettings()
{
    const family::Row& row = family::loaded();
    const char letter = row.logs.settingsLetter;
    if (letter != family::kNoLetter && sendAndGet(letter) != 0) {
        return false;
    }
    return row.readout != family::Readout::display || sendAndGet('O') == 0;
}

void readLoggingInterval()
{
    ui::suspendTimers();
    port::flushInput();
    if (const char letter = family::loaded().logs.intervalLetter; letter != family::kNoLetter) {
        // The status of the exchange is not looked at: if it fails, the panel shows whatever unit
        // and count the globals hold.
        sendAndGet(letter);
    }
    ui::setText(logPanel, kIntervalUnit, unitWord(g_event_unit));
    ui::setText(logPanel, kIntervalCount, textfmt::integer(g_event_time));
    ui::resumeTimers();
}

void showLoggingMode()
{
    loggingMode = g_autoLogStatus != 0 ? 1 : 0;
    ui::setText(logPanel, kModeText, msgs[loggingMode == 1 ? kTimed : kKeyed]);
    if (loggingMode == 1) {
        readLoggingInterval();
    }
    ui::setDimmed(logPanel, kLogSetupLeakDuration, true);
    ui::setDimmed(logPanel, kLeakUnit, true);
    if (loggingMode == 0) {
        ui::setDimmed(logPanel, kIntervalUnit, true);
        ui::setDimmed(logPanel, kIntervalCount, true);
    }
}

// Families other than the VLM, ALMO and KRT581 send their records only
// with their RS-232 output on; an RX3 is asked once more.
bool rs232OutputOn()
{
    if (family::of(g_talkingto).readout == family::Readout::reading || g_rs232Status != 0) {
        return true;
    }
    if (family::loaded().readout == family::Readout::display) {
        // What g_rs232Status holds afterwards decides, not the result of the exchange, so a failed
        // one that leaves it at zero ends as output off.
        sendAndGet('B');
    }
    return g_rs232Status != 0;
}

bool rx3isShowsLeakStart()
{
    // Compares the 11 characters of the text, case included, with bytes 1 to 11 of rxBuffer, so
    // the display's reply must still be there when this is called.
    return std::memcmp(rxBuffer + kRx3isLeakStartAt, kRx3isLeakStart, std::strlen(kRx3isLeakStart)) == 0;
}

bool rx3proShowsLeakStart()
{
    const std::string_view word = msgs[kLeakWord];
    // Bytes 9 to 12 of the display must equal the first four characters of the word in the message
    // table; a word shorter than four never matches.
    return std::string_view(rxBuffer + kRx3proLeakWordAt, kRx3proLeakWordLength) ==
           word.substr(0, kRx3proLeakWordLength);
}

std::optional<int> refuseUntimedLeakTest()
{
    popups::message(msgs[kLeakTestTitle], msgs[kPutIntoTimedMode]);
    // The optional holds 0, which is still a refusal: LogSetOk returns that 0 as its own result.
    // Only an empty optional lets the leak test go on.
    return 0;
}

// An RX3 must show its leak start screen and log timed.
std::optional<int> rx3LeakTestRefusal(bool (*showsLeakStart)())
{
    // The display is requested first because showsLeakStart reads the reply from rxBuffer; when
    // the request fails the comparison is skipped, so an old reply is not taken for the present
    // screen.
    if (sendAndGet('O') != 0 || !showsLeakStart()) {
        popups::message(msgs[kLeakTitle], msgs[kNotSetUpForLeak]);
        return 1;
    }
    sendAndGet('B');
    return g_autoLogStatus != 1 ? refuseUntimedLeakTest() : std::nullopt;
}

// The unit number the views show; where the family ends it (the ALMO),
// that also shortens what its first record writes.
std::string unitNumber()
{
    endUnitNumberAtSerial();
    return g_pmUnitNumber;
}

int openView(int resource, int selector, std::int32_t& handle)
{
    handle = ui::loadPanel(0, resource);
    loadPan(selector);
    ui::displayPanel(handle);
    return handle;
}

void openLogTextView()
{
    const int view = openView(kLogTextViewResource, kLogTextTexts, logViewHandle);
    const family::LogLabels& labels = family::loaded().logs.labels;
    ui::setText(view, logtext::fileName, f_fileName);
    ui::setText(view, logtext::serial, g_instrumentserialno);
    ui::setText(view, logtext::unitNumber, unitNumber());
    ui::setLabel(view, logtext::serial, logViewLabel(labels.serial));
    ui::setLabel(view, logtext::display, logViewLabel(labels.name));
    if (loggingMode == 1) {
        ui::setDimmed(view, logtext::eventButton, true);
    } else {
        // A keyed session begins with START not pressed, so LogTextEvent answers an EVENT with a
        // message until LogTextRestart has set the flag.
        log_start_button_pressed = 0;
    }
}

// The live scan pauses from here until START.
void openLogGraphView()
{
    ui::suspendTimers();
    const int view = openView(kLogGraphViewResource, kLogGraphTexts, logGraphHandle);
    numOfLogReadings = 0;
    datacount = 0;
    ui::setText(view, loggraph::serial, g_instrumentserialno);
    ui::setLabel(view, loggraph::serial, logViewLabel(family::loaded().logs.labels.graphSerial));
    ui::setText(view, loggraph::unitNumber, unitNumber());
    if (loggingMode == 1) {
        ui::setDimmed(view, loggraph::eventButton, true);
        const ui::Axes axes = ui::axes(view, loggraph::bottomGraph);
        ui::setAxisLabels(view, loggraph::bottomGraph, timedLoggingFormat, axes.yLabel);
    } else {
        log_start_button_pressed = 0;
    }
}

void startPlainLog()
{
    startLogging();
    // The order matters: the blanks come first, since writeKeyedAxis, for one, does not fill its
    // whole field, and the axis text is made before the view opens because the graph view reads
    // timedLoggingFormat for its x label.
    std::memset(target_buff, ' ', kBlankedImage);
    insertfileheader(target_buff);
    if (loggingMode == 1) {
        writeTimedAxis(target_buff, g_event_time, unitWord(g_event_unit));
        // This copy starts from the uncut text, while writeTimedAxis shortens its own to the width
        // of the file's field.
        reply::copyText(timedLoggingFormat, timedAxisText(g_event_time, unitWord(g_event_unit)));
    } else {
        writeKeyedAxis(target_buff);
        reply::copyText(timedLoggingFormat, msgs[kEventWord]);
    }
    writeRx3LogHeader(target_buff, false);
    if (displayMode == 0) {
        openLogTextView();
    } else {
        openLogGraphView();
    }
}

void showLeakGraphTexts(int view)
{
    ui::setAxisScaling(view, leakgraph::graph, ui::Axis::X, false, 0.0, getRecCount);
    ui::setAxisScaling(view, leakgraph::graph, ui::Axis::Y, true, g_lowerPrRange, g_higherPrRange);
    ui::setText(view, leakgraph::targetCount, textfmt::integer(getRecCount));
    std::string_view interval = logEventTimeTypeText;
    if (family::loaded().logs.leakGraphUnits) {
        ui::setText(view, leakgraph::startUnit, leakPressureUnit);
    }
    // One text serves two fields: without its last character here, without its first for the
    // interval unit. A text ABC gives AB here and BC there. The empty case is kept apart because
    // size() - 1 would wrap to a huge value.
    ui::setText(view, leakgraph::rateTimeUnit, interval.substr(0, interval.empty() ? 0 : interval.size() - 1));
    if (family::loaded().readout == family::Readout::reading) {
        ui::setText(view, leakgraph::endUnit, leakPressureUnit);
    }
    // substr throws when its start lies past the end, so an empty text starts at 0 instead of 1.
    ui::setText(view, leakgraph::intervalUnit, interval.substr(std::min<std::size_t>(1, interval.size())));
}

// The leak test's view waits for its START presses, which choose the file.
void prepareLeakTest()
{
    reply::copyText(leakTimeTypeText, textfmt::join("/", unitWord(g_leak_unit)));
    leakFileOpen = 0;
    startNextPress = 0;
    const bool graph = displayMode != 0;
    const int view = graph ? openView(kLeakGraphViewResource, kLeakGraphViewTexts, leakGraphHandle)
                           : openView(kLeakTextViewResource, kLeakTextTexts, leakTextHandle);
    numOfLogReadings = 0;
    datacount = 0;
    leakStarted = 0;
    startLogging();
    if (graph) {
        showLeakGraphTexts(view);
        logLeakCert = 1;
        calCertType = kLeakCertificate;
        leakGraphPanelOpen = 1;
    }
}

}  // namespace

void openLogSetupPanel()
{
    g_leak_units_updated = 0;
    logPanel = ui::loadPanel(mainPanel, kSetupPanelResource);
    loadPan(kSetupTexts);
    ui::displayPanel(logPanel);
}

void closeLogSetupPanel()
{
    if (logPanel != 0 && ui::panelExists(logPanel)) {
        ui::discardPanel(logPanel);
    }
    logPanel = 0;
    logPanelOpen = 0;
}

bool showOpenLogSetupPanel()
{
    if (logPanel == 0 || !ui::panelExists(logPanel)) {
        // A handle can outlive its panel, so existence is asked as well; false tells the caller to
        // go on and open a new one.
        return false;
    }
    ui::displayPanel(logPanel);
    return true;
}

void logSet(int, int, int)
{
    if (refuseWhileASessionRuns(SessionCommand::logSetUp) || showOpenLogSetupPanel()) {
        return;
    }
    if (checkOnline(msgs[kLogRequest]) != 0) {
        return;
    }
    ui::suspendTimers();
    port::flushInput();
    const bool read = readLogSettings();
    // The timers run again before the result is looked at, so a failed read does not leave them
    // paused.
    ui::resumeTimers();
    if (!read) {
        popups::message(msgs[kLogRequest], msgs[kFailed]);
        return;
    }
    if (g_logStatus != 0) {
        popups::message(msgs[kLogRequest], msgs[kProLogOn]);
        return;
    }
    if (family::of(g_talkingto).readout != family::Readout::reading && g_rs232Status == 0) {
        popups::message(msgs[kLogRequest], msgs[kTurnRs232On]);
        return;
    }
    openLogSetupPanel();
    logPanelOpen = 1;
    showLoggingMode();
}

std::optional<int> rx3proLeakTestRefusal() { return rx3LeakTestRefusal(rx3proShowsLeakStart); }

std::optional<int> rx3isLeakTestRefusal() { return rx3LeakTestRefusal(rx3isShowsLeakStart); }

// Goes by the mode found when the panel was opened and sends nothing to the instrument.
std::optional<int> vlmLeakTestRefusal() { return loggingMode != 1 ? refuseUntimedLeakTest() : std::nullopt; }

std::optional<int> noLeakTestRefusal() { return std::nullopt; }

void LogEventSet(int, int, int)
{
    if (refuseWhileASessionRuns(SessionCommand::eventLogSetUp) || showOpenLogSetupPanel()) {
        return;
    }
    openLogSetupPanel();
    loggingMode = 0;
}

int LogSetOk(int, int, int event, int, int)
{
    // The session check is repeated because the panel can have stayed open since logSet made it.
    if (!commit(event) || refuseWhileASessionRuns(SessionCommand::logSetUp)) {
        return 0;
    }
    // The leak test gets its blank buffer here, as prepareLeakTest does not blank it; a plain log
    // blanks it once more in startPlainLog.
    std::memset(target_buff, ' ', kBlankedImage);
    if (!rs232OutputOn()) {
        popups::message(msgs[kLeakTestTitle], msgs[kTurnRs232On]);
        return 0;
    }
    const bool leakTest = logLeakMode != 0;
    if (leakTest) {
        if (const std::optional<int> refused = family::loadedDriver().log.leakTestRefusal()) {
            return *refused;
        }
    }
    const int count = static_cast<int>(ui::numericValue(logPanel, kRecordCount));
    if (count > kMaxLogRecords) {
        popups::message(msgs[kCountTitle], msgs[kTooManyRecords]);
        return 0;
    }
    const int view = static_cast<int>(ui::numericValue(logPanel, kView));
    if (!leakTest) {
        const std::optional<std::string> path = chooseLogFile(msgs[kLogFileChoice]);
        if (!path) {
            // Giving up the file choice ends the set-up: the panel closes, logging stops, and the
            // timers resume only with an instrument online. The record counts and the display mode
            // have not been touched yet.
            closeLogSetupPanel();
            stopLogging();
            if (unitOnline != 0) {
                ui::resumeTimers();
            }
            return 1;
        }
        f_fileName = *path;
        f_fileOpen = files::exists(*path) ? *path : std::string();
        beginSessionFile(*path);
    } else {
        endSessionFile();  // the leak test's file is chosen at its first START
    }
    port::flushInput();
    logRecordsReceived = 0;
    // A leak test takes one record more than the person asked for: 20 gives 21, while a plain log
    // of 20 stays at 20. Both variables start equal.
    getRecCount = logrecsrequired = count + (leakTest ? 1 : 0);
    // Must come before the view is opened, because startPlainLog and prepareLeakTest pick text or
    // graph from displayMode.
    setDisplayMode(view);
    if (leakTest) {
        prepareLeakTest();
    } else {
        startPlainLog();
    }
    closeLogSetupPanel();
    return 0;
}
