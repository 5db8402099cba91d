#include "morvetin/records/acquisition.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/framed.h"
#include "morvetin/link/port.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/control_numbers.h"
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
#include "morvetin/records/import.h"
#include "morvetin/records/leak_view_controls.h"
#include "morvetin/records/leak_views.h"
#include "morvetin/records/log_file.h"
#include "morvetin/records/log_session.h"
#include "morvetin/records/log_views.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/session_file.h"
#include "morvetin/shell/readers.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// Where the loaded family's record waits in the receive buffer, and its
// length in the .log file. The reading images get the PC's time and date
// written into them.
struct RecordSource {
    int from;
    int length;
    bool stamped;
};

// Record offsets of the time and date stamp.
constexpr int kStampTime = 39;
constexpr int kStampDate = 48;
constexpr int kStampDateLength = 10;

std::optional<RecordSource> recordSource()
{
    const family::Row& row = family::loaded();
    if (row.records.loggedFrom == family::kNoOffset) {
        return std::nullopt;
    }
    return RecordSource{row.records.loggedFrom, row.records.logRecordLength, row.readout == family::Readout::reading};
}

// The PC clock as the record carries it: hh:mm:ss and dd/mm/yyyy.
struct RecordClock {
    std::string time;
    std::string date;
};

RecordClock recordClock()
{
    const PcClock clock = pcClock();
    return {clock.time,
            textfmt::join(clock.date.substr(3, 2), "/", clock.date.substr(0, 2), "/", clock.date.substr(6, 4))};
}

void stampRecord(char* record, const RecordClock& clock)
{
    std::memcpy(record + kStampTime, clock.time.data(), clock.time.size());
    record[kStampTime + clock.time.size()] = ' ';
    std::memcpy(record + kStampDate, clock.date.data(), clock.date.size());
}

// ---- a VLM in one of its two user-defined units ----

constexpr int kUserUnitFirst = 12;
constexpr int kUserUnitLast = 13;
constexpr int kLastConvertedBottomLine = 2;  // Max, Min and Tare carry a pressure
constexpr int kImageTopValue = 0;
constexpr std::size_t kImageValueWidth = readingimage::valueWidth;
constexpr int kImageUnit = 9;
constexpr int kImageUnitWidth = 6;
constexpr int kImageBottomValue = 23;
constexpr int kImageLimitFlag = 35;

// Rewrites the value text at `at` in the user unit, without its NUL. A
// shorter text is right-aligned in the value field so that no digit of the
// old value stays behind it.
void convertValueText(char* image, int at)
{
    const double value = textfmt::scanReal(std::string_view(image + at, kImageValueWidth)).value_or(0.0);
    std::string text = textfmt::applyRealFormat(g_vlm_format_string, value * g_conversionFactor).value_or("");
    if (text.size() < kImageValueWidth) {
        text.insert(0, kImageValueWidth - text.size(), ' ');
    }
    std::memcpy(image + at, text.data(), text.size());
}

void convertToUserUnit(char* image)
{
    if (g_uomSelected < kUserUnitFirst || g_uomSelected > kUserUnitLast) {
        return;
    }
    convertValueText(image, kImageTopValue);
    std::memcpy(image + kImageUnit, unittext[g_uomSelected], kImageUnitWidth);
    if (g_bottomUnit >= 0 && g_bottomUnit <= kLastConvertedBottomLine) {
        convertValueText(image, kImageBottomValue);
    }
}

// The VLM's values of the record, for its views.
void takeVlmValues(const char* image)
{
    g_topReading = textfmt::scanReal(std::string_view(image + kImageTopValue, kImageUnit)).value_or(0.0);
    setLiveLimitFlag(image[kImageLimitFlag]);
    g_bottomReading =
        textfmt::scanReal(std::string_view(image + kImageBottomValue, kImageLimitFlag - kImageBottomValue))
            .value_or(0.0);
}

// The 68-byte record: readied as the family records it, stamped with the
// PC clock; the first one of the session writes the log header.
void prepareReadingRecord(char* image)
{
    family::loadedDriver().log.convertReading(image);
    const RecordClock clock = recordClock();
    if (logRecordsReceived == 1) {
        insertfileheader(target_buff);
        writeReadingLogHeader(target_buff, logLeakMode != 0);
        reply::copyText(timestarted, clock.time);
        reply::copyText(datestarted, clock.date);
    }
    reply::copyText(montimedate, textfmt::join(clock.time, " ", clock.date));
    stampRecord(image, clock);
}

// ---- the session's views and its completion ----

// A completed leak test's view stays open for the next START.
constexpr double kLeakCompletionWait = 2.0;

constexpr int kLoggingCompleted = 77;

bool leakTest() { return logLeakMode != 0; }

void refreshView()
{
    if (leakTest()) {
        displayMode == 0 ? displayLeakText() : displayLeakGraphical();
    } else {
        displayMode == 0 ? displayLogTextMode() : displayLogGraphical();
    }
}

// Switches the timed logging off at completion, or ends the leak test as
// the family does; false when the VLM did not take its logging packet.
bool endTimedLogging()
{
    if (loggingMode != 1) {
        return true;
    }
    if ((leakTest() ? family::loadedDriver().log.endLeakTest() : switchLoggingOff()) != 0) {
        popups::message(msgs[kCommsTitle], msgs[kFailed]);
        return false;
    }
    if (leakTest()) {
        clk::sleep(kLeakCompletionWait);
        leakStarted = 0;
        leakFileOpen = 0;
    }
    return true;
}

void closeLogView()
{
    const bool graph = displayMode != 0;
    std::int32_t& handle = graph ? logGraphHandle : logViewHandle;
    ui::discardPanel(handle);
    handle = 0;
}

// The leak text view waits for the next START.
void readyLeakTextForRestart() { ui::setDimmed(leakTextHandle, leaktext::startButton, false); }

// The leak graph view waits for the next START.
void readyLeakGraphForRestart()
{
    ui::setText(leakGraphHandle, leakgraph::status, "Press START button to restart");
    ui::setDimmed(leakGraphHandle, leakgraph::startButton, false);
    numOfLogReadings = 0;
    datacount = 0;
}

// The time and date of the session's last record.
void noteFinish(const char* record)
{
    reply::copyText(timefinished, std::string(record + kStampTime, kStampDate - kStampTime - 1));
    reply::copyText(datefinished, std::string(record + kStampDate, kStampDateLength));
}

// Writes the file, switches the logging off and ends a plain log; false
// when the step ends here without resuming the timer callbacks.
bool completeSession(const RecordSource& source)
{
    target_index = kRecordFileHeaderSize + logRecordsReceived * source.length;
    const bool stored = saveSessionFile();
    leaveSessionFile();  // a failed save declined nothing
    if (source.stamped) {
        noteFinish(target_buff + target_index - source.length);
    }
    if (family::loaded().logging == family::Logging::pcTimed) {
        stopPcLoggingTimer();
        almologdataready = 0;
    }
    if (!leakTest()) {
        stopLogging();
    }
    if (!endTimedLogging()) {
        return true;
    }
    if (stored) {
        popups::message(msgs[kLoggingTitle], msgs[kLoggingCompleted]);
    }
    log_start_button_pressed = 0;
    g_leak_units_updated = 0;
    if (!leakTest()) {
        closeLogView();
    } else if (displayMode != 0) {
        readyLeakGraphForRestart();
        return false;
    } else {
        readyLeakTextForRestart();
    }
    setDisplayMode(0);
    return true;
}

// The session holds the number of records it was set up to take.
bool countReached() { return getRecCount != 0 && logRecordsReceived == getRecCount; }

// Stores the waiting record as record n; false when it does not fit.
bool storeRecord(const RecordSource& source)
{
    const int offset = kRecordFileHeaderSize + logRecordsReceived * source.length;
    if (offset + source.length > kTargetBufferSize) {
        return false;
    }
    ++numOfLogReadings;
    ++logRecordsReceived;
    char* record = rxBuffer + source.from;
    if (source.stamped) {
        prepareReadingRecord(record);
    }
    std::memcpy(target_buff + offset, record, static_cast<std::size_t>(source.length));
    target_index = offset;
    return true;
}

// ---- the leak test's unit ----

// The certificate panel's leak-rate range for altitude and velocity tests.
constexpr double kAltitudeSpan = 105000.0;
constexpr double kVelocitySpan = 600.0;

// The unit and quantity under test, and where the leak text view finds
// the unit and the second line in the display.
struct LeakUnit {
    std::string unit;
    std::string quantity;
    int unitAt;
    int secondLineAt;
};

std::string displayWord(int at, int width) { return reply::textAt(at, width).value_or(""); }

void limitCertLeakRate(double span)
{
    if (certPanelOpened != 0) {
        ui::setPrecision(certPanel, certctl::accuracy, topLineDecPlaces);
        ui::setRange(certPanel, certctl::accuracy, -span, span);
    }
}

void noteQuantity(std::int8_t altitude, std::uint8_t velocity)
{
    g_alt_leak_test = altitude;
    g_velocity = velocity;
}

// The RX3PRO tests pressure, an altitude ("Local" or "Sea") or a velocity
// ("knots").
LeakUnit rx3proLeakUnit()
{
    constexpr int kAltitudeWordAt = 10;
    constexpr int kVelocityUnitAt = 19;
    constexpr int kLengthUnitAt = 24;
    constexpr int kUnitAt = 18;
    constexpr int kViewUnitAt = 19;
    constexpr int kSecondLineAt = 39;
    for (const std::string_view word : {std::string_view("Local"), std::string_view("Sea")}) {
        if (reply::rawText(kAltitudeWordAt, static_cast<int>(word.size())) == word) {
            const bool metres = rxBuffer[kLengthUnitAt] == 'm';
            g_feet_metres = metres ? 1 : 0;
            noteQuantity(1, 0);
            limitCertLeakRate(kAltitudeSpan);
            return {textfmt::join(word, metres ? "(m )" : "(ft)"), msgs[kAltitudeLabel], kViewUnitAt, kSecondLineAt};
        }
    }
    if (reply::rawText(kVelocityUnitAt, 5) == "knots") {
        noteQuantity(0, 1);
        limitCertLeakRate(kVelocitySpan);
        return {displayWord(kUnitAt, 6), msgs[kVelocityLabel], kViewUnitAt, kSecondLineAt};
    }
    noteQuantity(0, 0);
    return {displayWord(kUnitAt, 6), pMsg[kPressureLabel], kViewUnitAt, kSecondLineAt};
}

LeakUnit rx3isLeakUnit()
{
    constexpr int kUnitAt = 11;
    constexpr int kSecondLineAt = 31;
    noteQuantity(0, 0);
    return {displayWord(kUnitAt, 6), pMsg[kPressureLabel], kUnitAt, kSecondLineAt};
}

void showLeakUnit(const LeakUnit& leak)
{
    if (displayMode != 0) {
        const ui::Axes axes = ui::axes(leakGraphHandle, leakgraph::graph);
        ui::setAxisLabels(leakGraphHandle, leakgraph::graph, axes.xLabel, leak.quantity);
        ui::setLabel(leakGraphHandle, leakgraph::startPressure, leak.quantity);
        ui::setText(leakGraphHandle, leakgraph::startUnit, leak.unit);
        ui::setText(leakGraphHandle, leakgraph::endUnit, leak.unit);
        return;
    }
    ui::setText(leakTextHandle, leaktext::unit, displayWord(leak.unitAt, 6));
    ui::setText(leakTextHandle, leaktext::secondLine, displayWord(leak.secondLineAt, 3));
}

void keepLeakUnit(const LeakUnit& leak)
{
    reply::copyText(leakPressureUnit, leak.unit);
    showLeakUnit(leak);
}

// What taking one waiting record came to.
enum class Taken {
    nothing,  // no whole record came: what waits is no record
    shown,    // stored and shown, the session goes on
    kept,     // stored, not shown (a keyed log's record the instrument sent on its own)
    ended,    // stored, and the session's end left the timer callbacks suspended
};

bool goesOn(Taken taken) { return taken == Taken::shown || taken == Taken::kept; }

// Takes the record that waits for the session: stores it, writes a
// checkpoint when one is due, shows it and, at the requested count, ends
// the session.
Taken takeRecord(const RecordSource& source)
{
    if (!family::loadedDriver().log.receiveRecord() || !storeRecord(source)) {
        return Taken::nothing;
    }
    checkpointWhenDue();
    const bool keyedLog = loggingMode == 0 && !leakTest();
    if (keyedLog && logEventSet == 0) {
        // A record the instrument sent on its own is kept and counted but
        // not shown; when it is the last one asked for, the log ends here.
        if (!countReached()) {
            return Taken::kept;
        }
    } else {
        if (keyedLog) {
            logEventSet = 0;
        }
        refreshView();
    }
    if (countReached() && !completeSession(source)) {
        return Taken::ended;
    }
    return Taken::shown;
}

// More of the instrument's records wait while the session still runs: the
// line held them while the scan was held (a box open, a long exchange). A
// family whose records the PC's timer takes has one at a time. The line
// ends an instrument may send behind each record are no record.
bool moreRecordsWait()
{
    const bool pushed = family::loaded().logging == family::Logging::instrumentTimed;
    if (!pushed || loggingOn == 0 || importFile != 0) {
        return false;
    }
    port::dropLineEnds();
    return port::inputWaiting() > 0;
}

}  // namespace

int checkLogging()
{
    if (importFile != 0) {
        getImportFile();
        return 1;
    }
    const port::KeeperPaused paused;  // this step takes every record itself
    const std::optional<RecordSource> source = recordSource();
    Taken taken = source ? takeRecord(*source) : Taken::nothing;
    const bool stored = taken != Taken::nothing;
    bool shown = taken == Taken::shown;
    while (goesOn(taken) && moreRecordsWait()) {
        taken = takeRecord(*source);
        shown = shown || taken == Taken::shown;
    }
    port::flushInput();
    if (!stored) {
        return 1;
    }
    if (shown && taken != Taken::ended) {
        ui::resumeTimers();
    }
    return 0;
}

void keepWaitingRecords()
{
    const std::optional<RecordSource> source = recordSource();
    while (source && moreRecordsWait() && goesOn(takeRecord(*source))) {
    }
}

void update_leak_units()
{
    if (g_leak_units_updated != 0) {
        return;
    }
    g_leak_units_updated = 1;
    if (sendAndGet('O') != 0) {
        return;
    }
    family::loadedDriver().log.noteLeakUnit();
}

bool receiveFramedRecord()
{
    if (rxPacket(family::loaded().logs.recordPacketLength) != 0) {
        return false;
    }
    sendJustACKNAK(ACK);
    return true;
}

bool receiveRawRecord()
{
    const int length = family::loaded().logs.recordPacketLength;
    return port::readReply(length) && bytesRead == length && comsStatus == 0;
}

bool takePcTimedRecord()
{
    almologdataready = 0;
    return true;
}

bool receiveNoRecord() { return false; }

void convertVlmReading(char* image)
{
    convertToUserUnit(image);
    takeVlmValues(image);
}

void keepReadingImage(char*) {}

int endVlmLeakTest()
{
    if (displayMode == 0) {
        readyLeakTextForRestart();
    } else {
        ui::setDimmed(leakGraphHandle, leakgraph::startButton, false);
    }
    return switchLoggingOff();
}

int leakTestAlreadyEnded() { return 0; }

void noteRx3proLeakUnit() { keepLeakUnit(rx3proLeakUnit()); }

void noteRx3isLeakUnit() { keepLeakUnit(rx3isLeakUnit()); }

void noLeakUnit() {}
