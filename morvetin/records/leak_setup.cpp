/*
 * Takes a leak test from its settings to its end. Choosing the test in the set-up panel checks the
 * settings and works out the number of readings. Each view's START then has two stages, told apart
 * by `leakFileOpen`: the first picks the file, arms the instrument and prepares the header; the
 * second resets the counts, turns logging on and starts the test through the family's driver.
 * Leaving a view stops the instrument or the timer and clears the shared session flags, so the
 * next START begins with the file choice again.
 */
#include "morvetin/records/leak_setup.h"

#include <cstring>
#include <optional>
#include <string>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/framed.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/leak_view_controls.h"
#include "morvetin/records/log_file.h"
#include "morvetin/records/log_setup.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/session_file.h"
#include "morvetin/shell/readers.h"
#include "morvetin/shell/units.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// Log set-up panel controls.
namespace setup {
constexpr int recordCount = 4;
constexpr int logOrLeak = 6;
constexpr int leakDuration = 7;
constexpr int intervalUnit = 8;
constexpr int interval = 9;
constexpr int leakUnit = 11;
constexpr int leakChoice = 1;
constexpr double plainLogCount = 2;
}  // namespace setup

constexpr int kShortestInterval = 2;  // seconds
constexpr int kHeaderBlankBytes = 10000;
constexpr double kArmingWait = 0.5;
constexpr int kStartPacketAttempts = 6;
constexpr int kStartPacketReplyLength = 11;
constexpr char kBlankField[] = "      ";
constexpr char kGraphFileTitle[] = "Name of file to log into ";

// Ends each START press that has opened the file dialog or started a test; offline, the timers are
// left as they are.
void resumeTimersWhenOnline()
{
    if (unitOnline != 0) {
        ui::resumeTimers();
    }
}

// A unit code outside the known range falls back to the word of unit 0, so the message index stays
// within the time unit words.
std::string timeUnitWord(std::int32_t unit) { return msgs[kFirstTimeUnitWord + (isTimeUnit(unit) ? unit : 0)]; }

// Widened before the multiplication, so a long duration in a large unit does not overflow 32 bits.
// With a `timearray` entry of 60, a count of 10 gives 600.
long long seconds(std::int32_t count, std::int32_t unit)
{
    return static_cast<long long>(count) * timearray[isTimeUnit(unit) ? unit : 0];
}

// The refusal text for the instrument's leak settings, or none.
std::optional<int> leakSettingsRefusal()
{
    if (g_leak_duration == 0) {
        return kLeakDurationNotSet;
    }
    if (g_event_time == 0) {
        return kIntervalNotSet;
    }
    // The minimum applies to unit 0 alone: there an interval of 1 is refused and 2 is accepted,
    // while 1 of a larger unit passes.
    if (g_event_unit == 0 && g_event_time < kShortestInterval) {
        return kIntervalTooShort;
    }
    // Compares the unit codes, not the lengths in seconds: an interval given in a higher unit than
    // the duration is refused whatever its count.
    if (g_event_unit > g_leak_unit) {
        return kIntervalTooLong;
    }
    return std::nullopt;
}

void showLeakSettings(int panel, long long readings)
{
    ui::setValue(panel, setup::recordCount, static_cast<double>(readings));
    ui::setText(panel, setup::leakDuration, textfmt::integer(g_leak_duration));
    leakTimeChange = g_leak_duration;
    logEventTimeInterval = g_event_time;
    // The length is capped at six characters, so the read ends there even when the unit text has
    // no terminator.
    reply::copyText(leakPressureUnit, std::string(g_topUnitText, strnlen(g_topUnitText, 6)));
    reply::copyText(leakTimeTypeText, "/" + timeUnitWord(g_leak_unit));
    // The leading slash is part of the stored text; the leak views take their rate unit and time
    // axis label from it.
    reply::copyText(logEventTimeTypeText, "/" + timeUnitWord(g_event_unit));
    reply::copyText(logEventTimeIntervalText, textfmt::integer(g_event_time));
    ui::setText(panel, setup::leakUnit, timeUnitWord(g_leak_unit));
    ui::setText(panel, setup::interval, logEventTimeIntervalText);
    // Interval and count are locked because the count was computed from the settings; typing over
    // either would make them disagree.
    for (const int control : {setup::interval, setup::intervalUnit, setup::recordCount}) {
        ui::setDimmed(panel, control, true);
    }
    ui::setDimmed(panel, setup::leakDuration, false);
    ui::setDimmed(panel, setup::leakUnit, false);
}

void selectLeak(int panel)
{
    if (family::loaded().logging != family::Logging::pcTimed) {
        // Asks the instrument first, so that the checks below see its present settings; a family
        // timed by the PC is not asked.
        sendAndGet('A');
    }
    if (const std::optional<int> refusal = leakSettingsRefusal()) {
        popups::message(msgs[kLeakRequestTitle], msgs[*refusal]);
        // A refusal closes the whole set-up panel, and the count and rate factor below keep their
        // former values.
        closeLogSetupPanel();
        return;
    }
    // Whole intervals only: 600 s at 30 s gives 20 readings, and 100 s at 30 s gives 3.
    const long long readings = seconds(g_leak_duration, g_leak_unit) / seconds(g_event_time, g_event_unit);
    getRecCount = static_cast<std::int32_t>(readings);
    // The interval in its own unit, not in seconds; this is what makes the leak rate come out per
    // interval unit.
    leakUnitFactor = g_event_time;
    showLeakSettings(panel, readings);
}

void selectPlainLog(int panel)
{
    // Interval fields are open for entry in timed logging alone; the leak fields are locked for
    // every plain log.
    const bool timed = loggingMode == 1;
    ui::setDimmed(panel, setup::interval, !timed);
    ui::setDimmed(panel, setup::intervalUnit, !timed);
    ui::setDimmed(panel, setup::recordCount, false);
    ui::setDimmed(panel, setup::leakDuration, true);
    ui::setDimmed(panel, setup::leakUnit, true);
    ui::setValue(panel, setup::recordCount, setup::plainLogCount);
}

void prepareLeakHeader()
{
    // Must come first: the calls below write their parts into this blank area and would be wiped
    // by a later fill.
    std::memset(target_buff, ' ', kHeaderBlankBytes);
    insertfileheader(target_buff);
    writeTimedAxis(target_buff, g_event_time, leakTimeTypeText);
    reply::copyText(timedLoggingFormat, timedAxisText(g_event_time, leakTimeTypeText));
    writeRx3LogHeader(target_buff, true);
}

void armLeakFile(const std::string& path)
{
    f_fileName = path;
    beginSessionFile(path);
    // From here on the next START counts as the second press.
    leakFileOpen = 1;
    leakStage = 0;
    leakStarted = 0;
}

// The same key serves twice for an RX3: at arming it brings up the leak test, and on the second
// press it starts it.
void pressLeakKey() { txCommand('e', 2); }
void sendStopKey(char key) { txCommand(key, 2); }

void setLoggingTimer(bool enabled)
{
    if (enabled) {
        // The timer period is in seconds, so the interval is converted from its unit first.
        startPcLoggingTimer(static_cast<double>(seconds(g_event_time, g_event_unit)));
    } else {
        ui::setEnabled(mainPanel, roleControl(mainrole::loggingTimer), false);
    }
}

// A result of 0 means the packet was accepted, and the loop ends there. After six failures the
// user is told here, so the callers just return.
bool sendVlmStartPacket()
{
    for (int attempt = 0; attempt < kStartPacketAttempts; ++attempt) {
        if (formatPacketrx("1", 'P', 1, 1, kStartPacketReplyLength) == 0) {
            return true;
        }
    }
    popups::message(msgs[kCommsTitle], msgs[kFailed]);
    return false;
}

// The instrument's part of the first START press, the same in both views:
// an RX3 shows its leak test, and the test's unit texts are read from it.
void armInstrument()
{
    if (family::loaded().readout == family::Readout::display) {
        pressLeakKey();
        // Gives the instrument time to change its display before the unit texts are read from it.
        clk::sleep(kArmingWait);
        update_leak_units();
    }
}

// The instrument's part of the second START press, the same in both views.
bool startInstrument() { return family::loadedDriver().log.startLeakTest(); }

// Runs before the instrument is started, so logging is already on when the first record arrives.
// The target count is taken anew from `logrecsrequired`.
void beginCounting()
{
    logRecordsReceived = 0;
    getRecCount = logrecsrequired;
    startLogging();
}

void markRunning()
{
    leakStarted = 1;
    startNextPress = 0;
    logLeakMode = 1;
    // The leak views treat reading number 1 as the start of the test, so the count has to begin
    // again from zero.
    numOfLogReadings = 0;
}

void clearLeakSession()
{
    logLeakMode = 0;
    stopLogging();
    setDisplayMode(0);
    leakDoneOnce = 0;
    leakStage = 0;
    leakStarted = 0;
    startNextPress = 0;
    leakFileOpen = 0;
    endSessionFile();
}

// `stopInstrument` is false when the file choice was cancelled, since no test has been started
// then. A family without a stop key is sent nothing.
void leaveLeakGraph(bool stopInstrument)
{
    ui::discardPanel(leakGraphHandle);
    leakGraphPanelOpen = 0;
    if (const char key = family::loaded().logs.stopKey; stopInstrument && key != family::kNoLetter) {
        sendStopKey(key);
    }
    clearLeakSession();
    if (leakResultPanelOpen != 0) {
        ui::discardPanel(leakResultPanel);
        leakResultPanelOpen = 0;
    }
    if (family::loaded().logging == family::Logging::pcTimed) {
        setLoggingTimer(false);
    }
}

// A flag that is already set is believed without asking. Otherwise the instrument is queried once
// and the flag is read again, so output switched on meanwhile is noticed.
bool rs232OutputOn()
{
    if (g_rs232Status == 0) {
        sendAndGet('B');
    }
    return g_rs232Status != 0;
}

// An RX3 sends its leak records only with its RS-232 output on; a START
// is refused, in either view, while it is off.
bool readyToSendLeakRecords()
{
    if (family::loaded().readout == family::Readout::display && !rs232OutputOn()) {
        popups::message(msgs[kLeakTestTitle], msgs[kTurnRs232On]);
        return false;
    }
    return true;
}

int firstGraphPress()
{
    // Clears the times and the rate of an earlier test, even if the file choice is then cancelled.
    for (char* text : {timestarted, timefinished, datestarted, datefinished}) {
        std::memset(text, ' ', 10);
    }
    leakRate = 0.0;
    const std::optional<std::string> path = chooseLogFile(kGraphFileTitle);
    if (!path) {
        // Without a file there is no test, so cancelling closes the view and returns 1 instead of
        // 0.
        leaveLeakGraph(false);
        resumeTimersWhenOnline();
        return 1;
    }
    armLeakFile(*path);
    armInstrument();
    ui::setText(leakGraphHandle, leakgraph::fileName, *path);
    for (const int control : {leakgraph::started, leakgraph::latest, leakgraph::rate, leakgraph::startPressure,
                              leakgraph::endPressure, leakgraph::change, leakgraph::count}) {
        ui::setText(leakGraphHandle, control, kBlankField);
    }
    ui::deletePlots(leakGraphHandle, leakgraph::graph);
    startNextPress = 1;
    // Follows the arming, because an RX3's unit texts have just been read there.
    prepareLeakHeader();
    resumeTimersWhenOnline();
    return 0;
}

int secondGraphPress()
{
    leakFileOpen = 0;
    beginCounting();
    // On failure the view is not marked as running and its START button stays usable.
    if (!startInstrument()) {
        return 0;
    }
    markRunning();
    startLogging();
    ui::setDimmed(leakGraphHandle, leakgraph::startButton, true);
    ui::setText(leakGraphHandle, leakgraph::status, "Leak Test in progress");
    resumeTimersWhenOnline();
    return 0;
}

int firstTextPress()
{
    const std::optional<std::string> path = chooseLogFile(msgs[kLogFileChoice]);
    // As in the graph view, cancelling closes the view, but here no session has been opened yet,
    // so stopping the logging is enough.
    if (!path) {
        ui::discardPanel(leakTextHandle);
        stopLogging();
        resumeTimersWhenOnline();
        return 1;
    }
    armLeakFile(*path);
    armInstrument();
    ui::setText(leakTextHandle, leaktext::fileName, *path);
    ui::setText(leakTextHandle, leaktext::rate, kBlankField);
    prepareLeakHeader();
    startNextPress = 1;
    resumeTimersWhenOnline();
    return 0;
}

int secondTextPress()
{
    beginCounting();
    if (!startInstrument()) {
        return 0;
    }
    markRunning();
    ui::setDimmed(leakTextHandle, leaktext::startButton, true);
    resumeTimersWhenOnline();
    return 0;
}

}  // namespace

int LeakSelected(int panel, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // The ring's index is stored as the mode itself; index 1 is the leak test and any other choice
    // is a plain log.
    logLeakMode = ui::ringIndex(panel, setup::logOrLeak);
    if (logLeakMode == setup::leakChoice) {
        selectLeak(panel);
    } else {
        selectPlainLog(panel);
    }
    return 0;
}

int LeakGraphStart(int, int, int event, int, int)
{
    // The output check comes before both presses, so an RX3 whose output was turned off after
    // arming is refused at the second press too.
    if (event != ui::kEventCommit || !readyToSendLeakRecords()) {
        return 0;
    }
    return leakFileOpen == 0 ? firstGraphPress() : secondGraphPress();
}

int LeakGraphExit(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        leaveLeakGraph(true);
    }
    return 0;
}

int LeakTextStart(int, int, int event, int, int)
{
    if (event != ui::kEventCommit || !readyToSendLeakRecords()) {
        return 0;
    }
    return leakFileOpen == 0 ? firstTextPress() : secondTextPress();
}

int LeakTextExit(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    ui::discardPanel(leakTextHandle);
    // A PC-timed test has its pace set by the timer here, so stopping that timer takes the place
    // of the stop key.
    if (family::loaded().logging == family::Logging::pcTimed) {
        setLoggingTimer(false);
    } else {
        sendStopKey(family::loaded().logs.stopKey);
    }
    clearLeakSession();
    return 0;
}

bool startRx3LeakTest()
{
    pressLeakKey();
    return true;
}

bool startVlmLeakTest() { return sendVlmStartPacket(); }

bool startPcTimedLeakTest()
{
    setLoggingTimer(true);
    return true;
}

// Reports success so that the second press goes on to mark the test as running.
bool startNoLeakTest() { return true; }

// Must run before a panel that refers to these names is used; a renamed callback needs its text
// changed to match the panel's.
void registerViewCallbacks()
{
    ui::registerControlCallback("LeakSelected", LeakSelected);
    ui::registerControlCallback("LeakGraphStart", LeakGraphStart);
    ui::registerControlCallback("LeakGraphExit", LeakGraphExit);
    ui::registerControlCallback("LeakTextStart", LeakTextStart);
    ui::registerControlCallback("LeakTextExit", LeakTextExit);
}
