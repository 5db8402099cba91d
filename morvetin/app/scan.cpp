#include "morvetin/app/scan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "morvetin/app/going_online.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/link/display_text.h"
#include "morvetin/link/port.h"
#include "morvetin/model/adjustment_state.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/leak_view_controls.h"
#include "morvetin/records/log_view_controls.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/session_file.h"
#include "morvetin/records/web_bridge.h"
#include "morvetin/shell/almo_zero_span.h"
#include "morvetin/shell/display_mirror.h"
#include "morvetin/shell/gauge.h"
#include "morvetin/shell/keypad.h"
#include "morvetin/shell/krt581_live.h"
#include "morvetin/shell/readers.h"
#include "platform/events.h"
#include "platform/format.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {

constexpr int kGoneOfflineTitle = 365;

// Where the limit message blinks in the display line.
constexpr int kVlmMessageAt = 16;
constexpr int kAlmoMessageAt = 18;
constexpr int kMessageLength = 18;

constexpr int kDisplayLineBlanks = 50;
constexpr int kVlmDisplayFrom = 8;  // the reading reply's display part
constexpr int kVlmDisplayLength = 36;
constexpr int kVlmDisplayEnd = 37;
constexpr int kVlmCertTextLength = 33;
constexpr int kVlmViewTextEnd = 42;
constexpr int kVlmViewTextLength = 34;
constexpr int kVlmReplyTextEnd = 41;

// The RX3 IS's bottom-line code, which its monitor record keeps in place of
// the module digit.
constexpr int kRx3isBottomCode = 53;

BeepHook beepHook = nullptr;

void beep()
{
    if (beepHook != nullptr) {
        beepHook();
    }
}

bool sessionRuns() { return loggingOn != 0; }
bool textView() { return displayMode == 0; }
bool dataWaiting() { return serial::inputQueueLength(comsport) > 0; }

void showReadingAndMeters()
{
    ui::setValue(mainPanel, roleControl(mainrole::gauge), g_topReading);
    ui::setValue(mainPanel, roleControl(mainrole::maxMeter), g_topMax);
    ui::setValue(mainPanel, roleControl(mainrole::minMeter), g_topMin);
    for (const int role : {mainrole::tare, mainrole::maxMeter, mainrole::minMeter}) {
        ui::setPrecision(mainPanel, roleControl(role), topLineDecPlaces);
    }
    ui::setValue(mainPanel, roleControl(mainrole::tare), g_tare);
}

void showDisplayLine(const char* text)
{
    const int display = roleControl(mainrole::display);
    ui::setText(mainPanel, display, "\n\n");
    ui::setText(mainPanel, display, text);
}

// ---- limit messages ----

const char* limitMessage(char flag)
{
    switch (flag) {
    case 'N': return NOTCALIBRATED;
    case '*': return OVERLOADMSG;
    case '<': return LOWERLIMIT;
    case '>': return UPPERLIMIT;
    default: return nullptr;
    }
}

// The message of a flagged reading blinks over the value at `at` of the
// display line, every second tick; an overload or limit beeps every tick.
// `clearsPhase` tells whether a blank flag restarts the blink.
void showLimitMessage(int at, bool clearsPhase)
{
    const char flag = limitFlag[0];
    if (flag == ' ' && clearsPhase) {
        msgon = 0;
    }
    const char* message = limitMessage(flag);
    if (message == nullptr) {
        return;
    }
    if (flag != 'N') {
        beep();
    }
    if (msgon == 0) {
        msgon = 1;
        std::memcpy(displayBuffer + at, message, kMessageLength);
    } else {
        msgon = 0;
    }
}

// ---- copies to other panels ----

void copyToOpenPanels(std::string_view certText, bool withTemperature)
{
    if (certDataPanelOpened != 0 && certDataStoredReal == kCertDataLive) {
        ui::setText(certDataPanel, datactl::liveValue, certText);
        if (withTemperature) {
            ui::setText(certDataPanel, datactl::temperature, textfmt::real(g_temperature, 2, 5));
        }
    }
    if (absZeroPOpen == 1) {
        ui::setValue(absZeroP, kAbsoluteZeroReading, g_topReading);
    }
}

// ---- losing the instrument ----

void giveUpInstrument()
{
    unitOnline = 0;
    ui::setValue(mainPanel, roleControl(mainrole::onlineLed), 0);
    if (family::loaded().readout == family::Readout::display) {
        setRX3buttons(1);
        g_display2ndGraph = 1;
    }
    if (monitorgraph_handle != 0 && displayMode == 1) {
        closeMonitorGraph(msgs[kGoneOfflineTitle]);
    }
    setDisplayMode(0);
    ui::suspendTimers();
    putBackReplacedFile();
}

void giveUpWhenLost()
{
    if (retriesForFail > kTolerableFailures) {
        giveUpInstrument();
    }
}

// While a session runs the scan only serves it: the waiting data goes to
// the acquisition step, or else the open session view is refreshed and the
// records that have waited long enough reach the disk. True when the tick
// was the session's.
bool servedSession(bool running, bool (*waiting)(), void (*refreshView)())
{
    if (!running) {
        return false;
    }
    if (waiting()) {
        checkLogging();
    } else {
        refreshView();
        checkpointWhenDue();
    }
    return true;
}

// One live read with `letter`: a failure is counted, a success clears the
// count.
bool liveRead(char letter)
{
    if (sendAndGet(letter) != 0) {
        countFailedRead();
        return false;
    }
    clearFailedScans();
    return true;
}

// The log text view or the leak graph view of a VLM, ALMO or KRT581
// session, refreshed from a fresh reading. The VLM's leak graph waits only
// until its test starts.
void refreshLogOrLeakView(bool (*read)(), std::string (*text)(), bool untilLeakStarts)
{
    if (logViewHandle != 0 && logLeakMode == 0 && textView() && logEventSet == 0) {
        if (read()) {
            ui::setText(logViewHandle, logtext::display, text());
        }
        return;
    }
    const bool leakWaiting = !untilLeakStarts || leakStarted == 0;
    if (logLeakMode == 1 && !textView() && leakWaiting && leakGraphHandle != 0 && read()) {
        ui::setText(leakGraphHandle, leakgraph::display, text());
    }
}

// ---- RX3 families ----

// How a session view's text is cut from the display reply: `count` bytes
// from `from`, display codes cleaned over text positions cleanFrom..cleanTo,
// line feeds at the breaks, `length` characters in all.
struct ViewText {
    int from;
    int count;
    int cleanFrom;
    int cleanTo;
    int break1;
    int break2;  // -1: none
    int length;
};

struct SessionView {
    std::int32_t& handle;
    int control;
    ViewText rx3is;
    ViewText rx3pro;
    bool leak;
};

std::string viewText(const ViewText& cut)
{
    std::string text(rxBuffer + cut.from, static_cast<std::size_t>(cut.count));
    text.resize(std::max(text.size(), static_cast<std::size_t>(cut.length)), ' ');
    extractSDis(cut.cleanFrom, cut.cleanTo + 1, text.data());
    for (const int at : {cut.break1, cut.break2}) {
        if (at >= 0) {
            text[static_cast<std::size_t>(at)] = '\n';
        }
    }
    text.resize(static_cast<std::size_t>(cut.length));
    return text.substr(0, text.find('\0'));
}

// The session view that a scan refreshes, or null.
const SessionView* openRx3SessionView()
{
    static const SessionView kLogText{logViewHandle, logtext::display, {0, 34, 0, 31, 16, -1, 33},
                                      {9, 33, 0, 31, 16, -1, 33}, false};
    static const SessionView kLeakText{leakTextHandle, leaktext::display, {1, 34, 9, 31, 15, -1, 33},
                                       {9, 41, 9, 31, 15, -1, 33}, true};
    static const SessionView kLeakGraph{leakGraphHandle, leakgraph::display, {0, 34, 0, 33, 16, -1, 34},
                                        {9, 34, 0, 32, 16, 33, 34}, true};
    const bool timedLogRunning = loggingMode == 1 && log_start_button_pressed != 0;
    if (logLeakMode == 0 && textView() && !timedLogRunning && logViewHandle != 0) {
        return &kLogText;
    }
    if (logLeakMode == 1 && leakStarted == 0) {
        const SessionView& view = textView() ? kLeakText : kLeakGraph;
        return view.handle != 0 ? &view : nullptr;
    }
    return nullptr;
}

// `cut` picks the cut of the view's text that fits the family's reply.
void refreshRx3SessionView(ViewText SessionView::*cut)
{
    const SessionView* view = openRx3SessionView();
    if (view == nullptr || sendAndGet('O') != 0) {
        return;
    }
    ui::setText(view->handle, view->control, viewText(view->*cut));
    if (view->leak && startNextPress != 0) {
        update_leak_units();
    }
}

void refreshRx3proSessionView() { refreshRx3SessionView(&SessionView::rx3pro); }
void refreshRx3isSessionView() { refreshRx3SessionView(&SessionView::rx3is); }

// What differs between the display replies of the RX3PRO and the RX3 IS.
struct DisplayReply {
    void (*refreshSessionView)();
    int bottomCodeFrom;  // the bottom-line code a monitor record keeps in place of the module digit; kNoOffset: none
    bool keepsMaxMin;    // the instrument keeps its own maximum and minimum, read anew after a unit change
};

constexpr DisplayReply kRx3proReply{refreshRx3proSessionView, family::kNoOffset, true};
constexpr DisplayReply kRx3isReply{refreshRx3isSessionView, kRx3isBottomCode, false};

double bottomValue()
{
    return std::string_view(g_bottomUnitText).starts_with("mV") ? g_bottomReading / 1000.0 : g_bottomReading;
}

void keepReadingMaxMin()
{
    const bool electrical = g_displayingMvVMa == 1;
    if (numOfMonReadings == 1) {
        resetMaxMin(g_topReading);
        if (electrical) {
            g_bottomMax = g_bottomMin = bottomValue();
        }
        return;
    }
    keepMaxMin(g_topReading);
    if (electrical) {
        g_bottomMax = std::max(g_bottomMax, bottomValue());
        g_bottomMin = std::min(g_bottomMin, bottomValue());
    }
}

void storeRx3MonitorReading(const DisplayReply& reply)
{
    if (reply.bottomCodeFrom != family::kNoOffset) {
        rxBuffer[family::loaded().records.moduleDigit] = rxBuffer[reply.bottomCodeFrom];
    }
    char* record = storeMonitorReading(rxBuffer + family::loaded().records.monitorReadingFrom);
    if (record == nullptr) {
        return;
    }
    extractSDis(10, 25, rxBuffer);
    extractSDis(27, 41, rxBuffer);
    record[1] = ' ';
    record[18] = ' ';
}

// Another module or port is shown: the reading starts again, online anew.
bool moduleChanged()
{
    if (rxBuffer[family::loaded().records.moduleDigit] - '0' == g_selectedPM) {
        return false;
    }
    g_bottomReading = g_topReading = 0.0;
    resetMaxMin(0.0);
    numOfMonReadings = 0;
    checkUnitState(0);
    return true;
}

void followUnitChange(const DisplayReply& reply)
{
    if (g_unitschanged != 1) {
        return;
    }
    if (reply.keepsMaxMin) {
        sendAndGet('N');
    } else {
        resetMaxMin(g_topReading);
    }
    upDateGauge();
    g_unitschanged = 0;
}

// The RX3PRO and the RX3 IS mirror the display reply.
void scanDisplay(const DisplayReply& reply)
{
    if (servedSession(sessionRuns() || importFile != 0, dataWaiting, reply.refreshSessionView) || !liveRead('O')) {
        return;
    }
    if (moduleChanged()) {
        return;
    }
    if (g_displayingPressure == 1) {
        keepReadingMaxMin();
    }
    if (textView()) {
        displayText();
    } else {
        if (g_displayingPressure != 0) {
            storeRx3MonitorReading(reply);
        }
        display_graphical();
    }
    followUnitChange(reply);
}

}  // namespace

void scanRx3pro() { scanDisplay(kRx3proReply); }
void scanRx3is() { scanDisplay(kRx3isReply); }

namespace {

// ---- VLM ----

// The reading reply's display part as text, ended by a NUL put at `end`.
std::string vlmReplyText(int end, int length)
{
    rxBuffer[end] = '\0';
    const std::string_view text(rxBuffer + kVlmDisplayFrom);
    return std::string(text.substr(0, static_cast<std::size_t>(length)));
}

bool readVlm() { return sendAndGet('R') == 0; }
std::string vlmViewText() { return vlmReplyText(kVlmViewTextEnd, kVlmViewTextLength); }
void refreshVlmSessionView() { refreshLogOrLeakView(readVlm, vlmViewText, true); }

void showVlmReading()
{
    std::memset(displayBuffer, ' ', kDisplayLineBlanks);
    std::memcpy(displayBuffer, rxBuffer + kVlmDisplayFrom, kVlmDisplayLength);
    showLimitMessage(kVlmMessageAt, g_batteryStatus == 1);
    displayBuffer[kVlmDisplayEnd] = '\0';
    rxBuffer[kVlmReplyTextEnd] = '\0';
    showDisplayLine(displayBuffer);
    if (isPressureUnit(g_uomSelected)) {
        g_conversionFactor = unittextConv[g_uomSelected];
    }
    if (g_uomSelected != g_selectedPM) {
        upDateGauge();
        g_selectedPM = static_cast<std::int8_t>(g_uomSelected);
        if (sendAndGet('N') == 0) {
            ui::setValue(mainPanel, roleControl(mainrole::maxMeter), g_topMax);
            ui::setValue(mainPanel, roleControl(mainrole::minMeter), g_topMin);
        }
    }
    showReadingAndMeters();
}

}  // namespace

void scanVlm()
{
    if (servedSession(sessionRuns(), dataWaiting, refreshVlmSessionView) || !liveRead('R')) {
        return;
    }
    if (textView()) {
        if (doingzerospan == 1) {
            return;
        }
        showVlmReading();
    } else {
        storeMonitorReading(rxBuffer + family::loaded().records.monitorReadingFrom);
        display_graphical();
    }
    const std::string_view certText(rxBuffer + kVlmDisplayFrom, kVlmCertTextLength);
    copyToOpenPanels(certText.substr(0, certText.find('\0')), false);
}

namespace {

// ---- ALMO and KRT581 ----

bool readAlmo() { return readAlmoPresAndTemp() == 0; }
bool readKrt581() { return readKRTPressureAndAll() == 0; }
bool almoDataReady() { return almologdataready != 0; }
std::string displayLine() { return displayBuffer; }
// While a PC-timed record is due the view waits for it: a reading of its
// own would hold the record up.
void refreshAlmoSessionView()
{
    if (!pcRecordDue()) {
        refreshLogOrLeakView(readAlmo, displayLine, false);
    }
}

void refreshKrt581SessionView()
{
    if (!pcRecordDue()) {
        refreshLogOrLeakView(readKrt581, displayLine, false);
    }
}

void showAlmoReading()
{
    showLimitMessage(kAlmoMessageAt, true);
    showDisplayLine(displayBuffer);
    g_selectedPM = static_cast<std::int8_t>(g_uomSelected);
    showReadingAndMeters();
}

// What differs between the ALMO's and the KRT581's scan around their readers.
struct ReaderScan {
    bool (*read)();
    void (*refreshSessionView)();
    void (*onFailedRead)();       // the ALMO's reader counts its own failures; the KRT581's are counted here
    void (*showReading)();        // in the text view
    bool setsDisplayingPressure;  // a good reading shows a pressure
    bool pausedByZeroSpan;        // a zero or span in progress holds the text view
};

constexpr ReaderScan kAlmoScan{readAlmo, refreshAlmoSessionView, giveUpWhenLost, showAlmoReading, false, true};
constexpr ReaderScan kKrt581Scan{readKrt581, refreshKrt581SessionView, countFailedRead, showKrt581Reading, true, false};

void scanWithReader(const ReaderScan& scan)
{
    if (servedSession(sessionRuns(), almoDataReady, scan.refreshSessionView)) {
        return;
    }
    if (!scan.read()) {
        scan.onFailedRead();
        return;
    }
    clearFailedScans();
    if (scan.setsDisplayingPressure) {
        g_displayingPressure = 1;
    }
    if (textView()) {
        if (scan.pausedByZeroSpan && doingzerospan == 1) {
            return;
        }
        scan.showReading();
    } else {
        storeMonitorReading(rxBuffer + readingimage::recordStart);
        display_graphical();
    }
    copyToOpenPanels(displayBuffer, true);
}

}  // namespace

void scanAlmo() { scanWithReader(kAlmoScan); }
void scanKrt581() { scanWithReader(kKrt581Scan); }
void noScan() {}

int ScanRX3(int, int, int event, int, int)
{
    if (event == ui::kEventTimerTick) {
        get_RX3_display();
    }
    return 0;
}

void get_RX3_display()
{
    if (unitOnline == 0) {
        return;
    }
    // A scan reads the instrument in several steps that share the receive
    // buffer; a key press or a Disconnect waits until it has ended.
    const events::InputHold hold;
    if (g_displayingPressure == 0) {
        std::strcpy(g_resetinternet, "RESETNO");
    }
    family::loadedDriver().scan.tick();
    // A device that is gone is a lost line at once; the count of failed
    // reads is for a line that is silent.
    if (unitOnline != 0 && port::deviceGone()) {
        giveUpInstrument();
    }
}

int ResetMaxMin(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    resetMaxMin(g_topReading);
    ui::setValue(mainPanel, roleControl(mainrole::maxMeter), g_topMax);
    ui::setValue(mainPanel, roleControl(mainrole::minMeter), g_topMin);
    return 0;
}

void countFailedRead()
{
    countFailedScan();
    giveUpWhenLost();
}

void setBeepHook(BeepHook hook) { beepHook = hook; }

void resetBeepHook() { beepHook = nullptr; }
