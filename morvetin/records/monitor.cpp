/*
 * Runs the graphical monitor: opens its panel, collects readings in monitor_buff and writes them
 * to a .mon file. The buffer is the file's image, a header area followed by fixed-length records,
 * and numOfMonReadings decides both where the next record goes and how much is written. A series
 * is stopped first, which builds the header with the end time, and then saved or restarted.
 * monitorSeriesSaved tells the close box whether to offer saving. The timers are suspended around
 * stopping and saving, and have to be resumed on the way out.
 */
#include "morvetin/records/monitor.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "morvetin/link/dispatcher.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/family.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/file_names.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/record_layout.h"
#include "morvetin/records/sessions.h"
#include "morvetin/shell/gauge.h"
#include "morvetin/shell/keypad.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

namespace panel = monitorpanel;
namespace header = monlayout;

constexpr int kSaveRecords = 37;
constexpr int kSaveFileTitle = 44;
constexpr int kMonitorOpenFileTitle = 47;
constexpr int kFileSaveTitle = 49;
constexpr int kMonitorModeRequest = 51;
constexpr int kMonitorGraphicalTitle = 52;
constexpr int kMonitorTextTitle = 53;

constexpr char kGraphModeText[] = " MONITOR ";
constexpr char kMonitorSwitchAxis[] = "Off     Switch       On";
constexpr int kSecondsDecimals = 1;
constexpr std::int32_t kGraphPoints = 100000;

int handle() { return monitorgraph_handle; }
const family::Views& views() { return family::loaded().views; }

// ---- session texts ----

// The date of the PC clock (MM-DD-YYYY), day first with `separator`.
std::string dayFirst(const PcClock& clock, char separator)
{
    const std::string between(1, separator);
    // The clock's MM-DD-YYYY has the day at 3, the month at 0 and the year at 6; with ':' it
    // becomes DD:MM:YYYY.
    return textfmt::join(clock.date.substr(3, 2), between, clock.date.substr(0, 2), between,
                         clock.date.substr(6, 4));
}

// A time or date text: `value` and its NUL over blanks.
void putSessionText(char* text, std::string_view value)
{
    // The header copies a fixed number of bytes from these texts, so the rest is blanked to keep
    // an older value out of the file. `value` must be shorter than kMonitorTextLength to leave
    // room for the NUL.
    std::memset(text, ' ', kMonitorTextLength);
    std::memcpy(text, value.data(), value.size());
    text[value.size()] = '\0';
}

void blankSessionTexts()
{
    // Leaves the texts without a NUL; they can be shown as strings only after putSessionText has
    // filled them, so takeStart follows in both callers.
    for (char* text : {monstarttime, monstartdate, monendtime, monenddate}) {
        std::memset(text, ' ', kMonitorTextLength);
    }
}

// Takes the start of a new series now, its date in the form `date` makes
// of the PC clock, and shows it.
void takeStart(std::string (*date)(const PcClock&))
{
    // One reading of the clock serves both texts, so time and date belong together even around
    // midnight.
    const PcClock clock = pcClock();
    putSessionText(monstarttime, clock.time);
    putSessionText(monstartdate, date(clock));
    ui::setText(handle(), panel::startTime, monstarttime);
    ui::setText(handle(), panel::startDate, monstartdate);
}

std::string dateWithColons(const PcClock& clock) { return dayFirst(clock, ':'); }
std::string dateWithSlashes(const PcClock& clock) { return dayFirst(clock, '/'); }
std::string runTimeDate(const PcClock& clock) { return clock.date; }

// ---- the panel ----

void setStartAxes()
{
    for (const int graph : {panel::topGraph, panel::bottomGraph}) {
        ui::setAxisRange(handle(), graph, 0, xTimeScale, g_lowerPrRange, g_higherPrRange);
    }
}

void setYName(int graph, std::string_view name)
{
    ui::setAxisLabels(handle(), graph, ui::axes(handle(), graph).xLabel, name);
}

// Resets count, plots and axes but not the start time, which the caller takes afterwards in its
// own date form.
void startNewSeries()
{
    numOfMonReadings = 0;
    startMonitorSeries();
    for (const int graph : {panel::topGraph, panel::bottomGraph}) {
        ui::deletePlots(handle(), graph);
    }
    setStartAxes();
    ui::setText(handle(), panel::readingCount, "0");
    showMonitorCollecting(true);
}

void showBottomUnit(std::string_view text)
{
    setYName(panel::bottomGraph, text);
    ui::setText(handle(), panel::bottomUnit, text);
}

void showStartUnits()
{
    if (g_displayingPressure != 0) {
        ui::setText(handle(), panel::topUnit, g_topUnitText);
        setYName(panel::topGraph, g_topUnitText);
    }
    // The lower line's unit is left alone when there is no second graph.
    if (g_display2ndGraph == 0) {
        return;
    }
    if (views().monitorNamesBottom) {
        ui::setText(handle(), panel::bottomUnit, g_bottomUnitText);
        setYName(panel::bottomGraph, monitorShowsSwitch() ? kMonitorSwitchAxis : g_bottomUnitText);
    }
    // A temperature or percentage gets its own unit word; an electrical
    // value shows its unit text.
    const std::string unit = monitorBottomUnit();
    // If the unit word equals the unit text and no electrical value is shown, there is nothing to
    // replace.
    if (unit != g_bottomUnitText || g_displayingMvVMa != 0) {
        showBottomUnit(unit);
    }
}

void openMonitorPanel()
{
    monitorgraph_handle = ui::loadPanel(mainPanel, panel::resourceId);
    loadPan(panel::localisation);
    ui::installPopup(handle());
    setStartAxes();
    if (const int perSecond = family::loaded().files.monRecordsPerSecond; perSecond != 1) {
        for (const int graph : {panel::topGraph, panel::bottomGraph}) {
            // Readings are plotted by number, so the gain turns numbers into seconds: at 2 records
            // per second it is 0.5, and reading 10 is labelled 5.0.
            ui::setXAxisGain(handle(), graph, 1.0 / perSecond, kSecondsDecimals);
        }
    }
    blankSessionTexts();
    takeStart(dateWithColons);
    ui::setText(handle(), panel::readingCount, "0");
    showStartUnits();
    displayVoltSymbol = 0;
    // Collecting starts as the panel opens, so starting and saving are not offered yet.
    ui::setDimmed(handle(), panel::startButton, true);
    ui::setDimmed(handle(), panel::saveButton, true);
    // Cuts the unit number to the serial's length before it is shown.
    endUnitNumberAtSerial();
    ui::setText(handle(), panel::moduleSerial, g_pmUnitNumber);
}

// Monitor mode on the main window: the keypad does not drive the
// instrument, and the import and log commands are available.
void enterMonitorMode(std::string_view modeText)
{
    setUnitMode(0);
    // Other readouts get no keypad, mode text or menu change here; both callers enable the two
    // menu items themselves for every family.
    if (family::loaded().readout == family::Readout::display) {
        setRX3buttons(1);
        ui::setText(mainPanel, roleControl(mainrole::modeText), modeText);
        ui::setMenuDimmed(mainMenuBar, kImportOrConvertItem, false);
        ui::setMenuDimmed(mainMenuBar, kLogMenuOrNewItem, false);
    }
}

// ---- the .mon header ----

void putText(int at, std::string_view text, int length)
{
    // `length` must be the width of the header field, as the copy does not look at where the next
    // field begins.
    const std::string field = textfmt::field(text, static_cast<std::size_t>(length));
    std::memcpy(monitor_buff + at, field.data(), field.size());
}

void putSessionEnd()
{
    const PcClock clock = pcClock();
    putSessionText(monendtime, clock.time);
    putSessionText(monenddate, dateWithColons(clock));
    putText(header::endDate, dateWithColons(clock), header::dateTimeLength);
    // The extra character takes in the NUL that putSessionText has just written, so an 8-character
    // time goes into the field as 9 bytes; the date goes in without one.
    putText(header::endTime, std::string_view(monendtime, clock.time.size() + 1), header::dateTimeLength);
}

void putInstrumentIdentity()
{
    std::memcpy(monitor_buff + header::accuracy, g_unitAccuracy, header::accuracyLength);
    monitor_buff[header::family] = static_cast<char>(g_morvefor);
    std::memcpy(monitor_buff + header::model, family::loaded().name, header::modelLength);
    // Numbers are stored as characters counted from '0': 3 becomes '3', and 10 would become ':'.
    monitor_buff[header::unit] = static_cast<char>('0' + g_uomSelected);
    // The RX3 families keep the display's bottom-line code character here.
    const int bottomLine = (family::loaded().readout == family::Readout::display) ? g_BottomLineDisplay : g_bottomUnit;
    // The offset is also added to a code that is already a character: '>' (62) is stored as 110. A
    // reader has to subtract '0' again.
    monitor_buff[header::bottomLine] = static_cast<char>('0' + bottomLine);
    if (family::loaded().files.monModuleSerial) {
        std::memcpy(monitor_buff + header::moduleSerial, g_pmUnitNumber, header::moduleSerialLength);
    }
}

// ---- saving ----

// The chosen file, or none when the choice was cancelled.
std::optional<std::string> chooseMonitorFile()
{
    return chooseFileToSave({.start = defaultPath,
                             .pattern = "*.mon",
                             .title = "Name of file to save monitor graph ",
                             .extension = ".mon",
                             .existsTitle = msgs[kSaveFileTitle],
                             .existsText = msgs[kFileExists]});
}

}  // namespace

void endUnitNumberAtSerial()
{
    // A length of 0 means that this family's unit number is not cut.
    if (const int length = family::loaded().views.serialLength; length != 0) {
        g_pmUnitNumber[length] = '\0';
    }
}

// Appends one record and returns its place in monitor_buff, or nullptr when the series is full, in
// which case nothing changes. `reading` must supply kMonitorRecordLength bytes, since the copy
// does not stop at a NUL.
char* storeMonitorReading(const char* reading)
{
    if (numOfMonReadings >= kMonitorRecordLimit) {
        return nullptr;
    }
    ++numOfMonReadings;
    monitorSeriesSaved = false;
    // The count already includes this record, so the first starts right behind the header and the
    // second one record length later.
    monitor_index = kMonitorHeaderSize + kMonitorRecordLength * (numOfMonReadings - 1);
    char* record = monitor_buff + monitor_index;
    std::memcpy(record, reading, kMonitorRecordLength);
    return record;
}

namespace {

void offerToSaveMonitorSeries(const char* title)
{
    // An empty series is dropped without a question. The header must be built before the records
    // are written, as both leave in one piece.
    if (numOfMonReadings != 0 && popups::confirm(title, msgs[kSaveRecords]) == 1) {
        saveHeaderDetails();
        saveMonitoredRecords();
    }
}

}  // namespace

// Only offers to save and removes the panel; display mode, end letter, gauge and timers are left
// to the caller, unlike in exitmongraph.
void closeMonitorGraph(const char* title)
{
    offerToSaveMonitorSeries(title);
    ui::discardPanel(monitorgraph_handle);
    monitorgraph_handle = 0;
}

void saveHeaderDetails()
{
    // Blanks the header area alone, so the records behind it survive; fields not filled below stay
    // blank in the file.
    std::memset(monitor_buff, ' ', kMonitorHeaderSize);
    g_display2ndGraph = 1;
    showMonitorCollecting(false);
    insertfileheader(monitor_buff);
    std::memcpy(monitor_buff + header::startDate, monstartdate, header::dateTimeLength);
    std::memcpy(monitor_buff + header::startTime, monstarttime, header::dateTimeLength);
    // The end is taken from the clock at this moment, so the header must be built when collecting
    // stops and not when the file is chosen.
    putSessionEnd();
    putInstrumentIdentity();
}

// Writes the header as it stands, so saveHeaderDetails must have run before. After a successful
// write the timers stay suspended, and the caller has to resume them.
void saveMonitoredRecords()
{
    ui::suspendTimers();
    for (;;) {
        const std::optional<std::string> path = chooseMonitorFile();
        if (!path) {
            // After a cancelled choice the timers resume only while the instrument is online.
            if (unitOnline != 0) {
                ui::resumeTimers();
            }
            return;
        }
        // From here on the index is the length of the whole image: the header plus all records, or
        // the header alone for an empty series.
        monitor_index = kMonitorHeaderSize + kMonitorRecordLength * numOfMonReadings;
        const auto* image = reinterpret_cast<const std::uint8_t*>(monitor_buff);
        if (files::writeWhole(*path, files::Bytes(image, image + monitor_index))) {
            monitorSeriesSaved = true;
            popups::message(msgs[kFileSaveTitle], msgs[kFileSaved]);
            return;
        }
        // A failed write leads back to the file choice, so the readings are not lost and another
        // place can be picked.
        popups::message(msgs[kMonitorOpenFileTitle], withFailureReason(msgs[kOpenFileError]));
    }
}

void exitmongraph()
{
    ui::discardPanel(monitorgraph_handle);
    monitorgraph_handle = 0;
    setDisplayMode(0);
    g_display2ndGraph = 1;
    // Families with an end letter get it sent when the monitor ends; the reply is not looked at.
    if (const char letter = views().monitorEndLetter; letter != family::kNoLetter) {
        sendAndGet(letter);
    }
    upDateGauge();
    ui::resumeTimers();
    if (const int item = views().monitorDimsItem; item != 0) {
        ui::setMenuDimmed(mainMenuBar, item, false);
    }
}

void monitorText(int, int, int)
{
    // The online check is made only when no running session refuses the command.
    if (refuseWhileASessionRuns(SessionCommand::textMonitor) || checkOnline(msgs[kMonitorTextTitle]) != 0) {
        return;
    }
    enterMonitorMode(msgs[kMonitorText]);
    ui::setMenuDimmed(mainMenuBar, kImportOrConvertItem, false);
    ui::setMenuDimmed(mainMenuBar, kLogMenuOrNewItem, false);
    setDisplayMode(0);
}

// Makes the online check and nothing more; its result does not matter here.
void monitorGraphical(int, int, int) { checkOnline(msgs[kMonitorModeRequest]); }

void StartMonGraphical(int, int, int)
{
    if (refuseWhileASessionRuns(SessionCommand::graphMonitor) || checkOnline(msgs[kMonitorGraphicalTitle]) != 0) {
        return;
    }
    enterMonitorMode(kGraphModeText);
    if (const int item = views().monitorDimsItem; item != 0) {
        ui::setMenuDimmed(mainMenuBar, item, true);
    }
    startMonitorSeries();
    ui::setMenuDimmed(mainMenuBar, kImportOrConvertItem, false);
    ui::setMenuDimmed(mainMenuBar, kLogMenuOrNewItem, false);
    // The count and the saved mark are reset before the panel opens, so a former series is neither
    // continued nor offered for saving.
    numOfMonReadings = 0;
    monitorSeriesSaved = false;
    noOfDataPoints = kGraphPoints;
    setDisplayMode(1);
    openMonitorPanel();
}

int MonitorGraphStop(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        ui::suspendTimers();
        monitorSeriesSaved = false;
        // Builds the header at once, so the end time is that of the stop, however long the user
        // waits before saving.
        saveHeaderDetails();
    }
    return 0;
}

int MonitorGraphSave(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // Relies on the header that MonitorGraphStop built and does not build it again, since that
    // would move the end time.
    saveMonitoredRecords();
    startNewSeries();
    takeStart(runTimeDate);
    // Needed because a successful save leaves the timers suspended.
    ui::resumeTimers();
    return 0;
}

int MonitorGraphRestart(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    g_display2ndGraph = 1;
    monitorSeriesSaved = false;
    startNewSeries();
    // Clears the end time of the former series as well; takeStart fills in only the start.
    blankSessionTexts();
    takeStart(dateWithSlashes);
    if (unitOnline != 0) {
        ui::resumeTimers();
    }
    return 0;
}

int MonGraphExit(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        exitmongraph();
    }
    return 0;
}

// The close box asks before it drops readings not saved, as the monitor
// does when it ends on its own; its Cancel is the deliberate discard.
int closemongraph(int, int event, int, int)
{
    if (event != ui::kEventClose) {
        return 0;
    }
    // A series saved since its last reading closes without a question. The mark is cleared with
    // each stored reading and again on stop.
    if (!monitorSeriesSaved) {
        offerToSaveMonitorSeries(msgs[kMonitorGraphicalTitle]);
    }
    exitmongraph();
    return 0;
}

void registerMonitorCallbacks()
{
    ui::registerMenuCallback("monitorText", monitorText);
    ui::registerMenuCallback("monitorGraphical", monitorGraphical);
    ui::registerMenuCallback("StartMonGraphical", StartMonGraphical);
    ui::registerControlCallback("MonitorGraphStop", MonitorGraphStop);
    ui::registerControlCallback("MonitorGraphSave", MonitorGraphSave);
    ui::registerControlCallback("MonitorGraphRestart", MonitorGraphRestart);
    ui::registerControlCallback("MonGraphExit", MonGraphExit);
    ui::registerPanelCallback("closemongraph", closemongraph);
    // Passes on closeMonitorGraph, so the graph can be closed through the session code with a
    // title of the caller's choice.
    setMonitorCloser(closeMonitorGraph);
}
