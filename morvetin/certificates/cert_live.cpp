/*
 * Makes the connected instrument the source of the certificate's data. certDataLive checks the
 * link and the RS-232 output, fills the fields of the standard and then branches on logLeakCert.
 * The leak branch reads the leak settings from the instrument, checks them and opens a leak graph
 * ready for logging; the normal branch loads the parameters panel and gives it live units, limits
 * and precisions. Both work on global state refreshed by sendAndGet, so settings must be read
 * before they are checked or shown, and both mark the data as live and dim the stored-data
 * control.
 */
#include "morvetin/certificates/cert_live.h"

#include <cmath>
#include <cstring>
#include <string>

#include "morvetin/certificates/cert_common.h"
#include "morvetin/certificates/cert_params.h"
#include "morvetin/certificates/cert_session.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/family.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/leak_view_controls.h"
#include "morvetin/shell/instrument_config.h"
#include "morvetin/shell/units.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// Messages.
constexpr int kLiveDataTitle = 153;
constexpr int kLeakStartTitle = 154;
constexpr int kNotCalibratedText = 155;
constexpr int kStartWord = 138;

constexpr std::size_t kUnitWidth = 6;
constexpr std::size_t kBlankedLogBytes = 10000;
constexpr int kSecondsUnit = 0;

const family::Views& views() { return family::loaded().views; }

// A text shorter than `start` does not match, since the comparison then covers only the characters
// that are there.
bool beginsWith(const char* text, std::size_t size, const char* start)
{
    return cText(text, size).compare(0, std::strlen(start), start) == 0;
}

// ---- common part ----

// False when an RX3 instrument keeps its RS-232 output off.
bool rs232StatusOn()
{
    if (family::loaded().readout != family::Readout::display) {
        return true;
    }
    // A zero status is asked for once more with 'B' before it counts as off, so an out-of-date
    // zero does not stop the command.
    if (g_rs232Status == 0) {
        sendAndGet('B');
    }
    if (g_rs232Status == 0) {
        popups::message(msgs[kLeakTestTitle], msgs[kTurnRs232On]);
        return false;
    }
    return true;
}

void fillStandardFields()
{
    ui::setValue(certPanel, certctl::standardAccuracy, accuracyFromCode(g_unitAccuracy));
    ui::setText(certPanel, certctl::standardSerial, standardSerialText());
}

// ---- leak path ----

std::string withoutFinalS(const std::string& text)
{
    // Takes off one 's' at most, so "/hours" becomes "/hour". The empty test must come first
    // because back() needs a character.
    return !text.empty() && text.back() == 's' ? text.substr(0, text.size() - 1) : text;
}

// The message number of a leak setting that is refused, 0 when they pass.
int leakSettingsRefusal()
{
    // The first failing test decides the message. Zero settings go first, then an interval of one
    // second, then the comparison with the duration. A higher unit index means a longer unit, and
    // the amounts are compared only when the units are equal: every 10 for 10 of the same unit is
    // refused, every 5 for 10 passes.
    if (g_leak_duration == 0) {
        return kLeakDurationNotSet;
    }
    if (g_event_time == 0) {
        return kIntervalNotSet;
    }
    if (g_event_unit == kSecondsUnit && g_event_time < 2) {
        return kIntervalTooShort;
    }
    if (g_event_unit > g_leak_unit || (g_event_unit == g_leak_unit && g_event_time >= g_leak_duration)) {
        return kIntervalTooLong;
    }
    return 0;
}

void setTimeTexts()
{
    // A unit outside 0 to 3 falls back to seconds. The index is added to kSecondsWord, so the four
    // unit words must stay consecutive in the message table and in the order of the unit codes.
    const int unit = g_event_unit >= 0 && g_event_unit <= 3 ? g_event_unit : kSecondsUnit;
    const std::string text = std::string("/") + msgs[kSecondsWord + unit];
    copyText(logEventTimeTypeText, text);
    copyText(leakTimeTypeText, text);
    ui::setText(certPanel, certctl::leakTimeUnit, withoutFinalS(cText(logEventTimeTypeText, sizeof logEventTimeTypeText)));
    ui::setText(certPanel, certctl::leakUnit, cText(leakPressureUnit, sizeof leakPressureUnit));
}

// Compares raw bytes of the last reply at a fixed position and does not stop at a NUL, so `at`
// plus the text's length must lie inside rxBuffer.
bool replyHolds(int at, std::string_view text) { return std::string_view(rxBuffer + at, text.size()) == text; }

std::string_view head(const char* text, int length)
{
    const std::string_view whole(text);
    // A message shorter than `length` is returned whole, so a short translation is not read past
    // its end.
    return whole.substr(0, std::min(static_cast<std::size_t>(length), whole.size()));
}

// False when the RX3 display refuses a leak start (the message has been shown).
bool rx3ReadyForLeak()
{
    if (family::loaded().readout != family::Readout::display) {
        return true;
    }
    // The reply to 'O' must be in rxBuffer before the tests below, which look for localised words
    // at the positions given by the family's screen layout.
    sendAndGet('O');
    const family::LeakScreen& screen = views().leakScreen;
    if (replyHolds(screen.statusAt, head(msgs[kNoModule], screen.statusLength)) ||
        replyHolds(screen.statusAt, head(msgs[kNotCalibrated], screen.statusLength))) {
        popups::message(msgs[kLeakStartTitle], msgs[kNotCalibratedText]);
        return false;
    }
    const bool leakShown = replyHolds(screen.leakWordAt, head(msgs[kLeakWord], 4));
    const bool startShown = replyHolds(screen.startWordAt, head(msgs[kStartWord], 5));
    if (!leakShown || !startShown) {
        popups::message(msgs[kLeakTitle], msgs[kNotSetUpForLeak]);
        return false;
    }
    return true;
}

void openLeakGraph(int readings)
{
    leakGraphHandle = ui::loadPanel(mainPanel, kLeakGraphViewResource);
    loadPan(kLeakGraphViewTexts);
    leakGraphPanelOpen = 1;
    // The reading counters are cleared before logging starts, so the new test counts from zero.
    numOfLogReadings = 0;
    datacount = 0;
    startLogging();
    leakStarted = 0;
    logLeakCert = 1;
    setDisplayMode(1);
    logLeakMode = 1;
    ui::setAxisScaling(leakGraphHandle, leakgraph::graph, ui::Axis::X, false, 0, readings);
    ui::setAxisScaling(leakGraphHandle, leakgraph::graph, ui::Axis::Y, true, g_lowerPrRange, g_higherPrRange);
    ui::setText(leakGraphHandle, leakgraph::targetCount, textfmt::integer(readings));
    // The unit is taken from the top line here, before the start and end labels below read it.
    copyText(leakPressureUnit, textfmt::field(cText(g_topUnitText, sizeof g_topUnitText), kUnitWidth));
    if (family::loaded().logs.leakGraphUnits) {
        ui::setText(leakGraphHandle, leakgraph::startUnit, leakPressureUnit);
        ui::setText(leakGraphHandle, leakgraph::endUnit, leakPressureUnit);
    }
    const std::string timeText = cText(leakTimeTypeText, sizeof leakTimeTypeText);
    ui::setText(leakGraphHandle, leakgraph::rateTimeUnit, withoutFinalS(timeText));
    // The text begins with the slash added in setTimeTexts. The rate label keeps the slash and
    // loses the plural, while this one drops the slash: "/mins" would give "/min" and "mins".
    ui::setText(leakGraphHandle, leakgraph::intervalUnit, timeText.size() > 1 ? timeText.substr(1) : "");
    ui::displayPanel(leakGraphHandle);
}

void leakPath()
{
    // With the graph already open the command only shows it again, so the counters and settings of
    // a prepared or running test are not reset.
    if (leakGraphPanelOpen == 1) {
        ui::displayPanel(leakGraphHandle);
        return;
    }
    ui::setPrecision(certPanel, certctl::accuracy, topLineDecPlaces);
    ui::setRange(certPanel, certctl::accuracy, -1.0 * g_conversionFactor, 1000.0 * g_conversionFactor);
    // Reads the current settings from the instrument. The interval and the checks below use what
    // these replies leave in the globals.
    for (const char letter : views().leakReads) {
        sendAndGet(letter);
    }
    logEventTimeInterval = g_event_time;
    if (const int refusal = leakSettingsRefusal(); refusal != 0) {
        popups::message(msgs[kLeakRequestTitle], msgs[refusal]);
        // A refused setting closes the certificate panel and stops logging, whereas a refusal by
        // rx3ReadyForLeak leaves the panel open.
        checkForCertPanelOpen();
        stopLogging();
        return;
    }
    setTimeTexts();
    // The smaller of the two sizes is used, so the blanking cannot run past the end of the buffer.
    std::memset(target_buff, ' ', std::min(kBlankedLogBytes, sizeof target_buff));
    if (!rx3ReadyForLeak()) {
        return;
    }
    leakStage = leakFileOpen = startNextPress = 0;
    loggingMode = 1;
    // Worked out once, so the record counters, the graph's X axis and its target count agree.
    const int readings = leakReadingsCount();
    getRecCount = logrecsrequired = readings;
    leakUnitFactor = g_event_time;
    leakCertDataStored = 0;
    ui::setDimmed(certPanel, certctl::storedData, true);
    openLeakGraph(readings);
    certDataStoredReal = kCertDataLive;
    resumeTimersWhenOnline();
}

// ---- normal path ----

bool rx3proAltitude()
{
    return beginsWith(g_bottomUnitText, sizeof g_bottomUnitText, "Local") ||
           beginsWith(g_bottomUnitText, sizeof g_bottomUnitText, "Sea");
}

void setUnitTexts(const char* text, std::size_t size, std::initializer_list<int> controls)
{
    for (const int control : controls) {
        ui::setText(certParamsPanel, control, cText(text, size));
    }
}

void showLiveUnits()
{
    using namespace paramsctl;
    if (!family::loaded().panels.avMode) {
        return;
    }
    // Must be set before altitudeCertified is asked, because that reads it. For altitude, the
    // bottom line's unit and decimals go to the pressure fields; otherwise those fields take the
    // top line's unit.
    g_altitude = rx3proAltitude() ? 1 : 0;
    if (g_altitude == 1) {
        setUnitTexts(g_bottomUnitText, sizeof g_bottomUnitText, {pressureUnit, pressureFullUnit, calUnit});
        ui::setPrecision(certParamsPanel, pressureZero, bottomLineDecPlaces);
        ui::setPrecision(certParamsPanel, pressureFull, bottomLineDecPlaces);
    } else {
        setUnitTexts(g_bottomUnitText, sizeof g_bottomUnitText, {outputUnit, outputFullUnit});
        setUnitTexts(g_topUnitText, sizeof g_topUnitText, {pressureUnit, pressureFullUnit, calUnit});
    }
}

// The altitude of AV mode is certified as the pressure.
bool altitudeCertified() { return family::runsInAvMode() && g_altitude == 1; }

bool typeFixedToIndicator() { return views().indicatorOnly || altitudeCertified(); }

void normalPath()
{
    using namespace paramsctl;
    // An open data panel is only shown again, so the point counts and the parameters behind it
    // survive a second press.
    if (certDataPanelOpened != 0) {
        ui::displayPanel(certDataPanel);
        return;
    }
    certDataStoredReal = kCertDataLive;
    ui::setDimmed(certPanel, certctl::storedData, true);
    numCalPoints = numCalPointsUp = numCalPointsDown = numCalVacPointsUp = numCalVacPointsDown = numCalVacPoints = 0;
    certParamsPanel = ui::loadPanel(certPanel, kCertParamsPanelResource);
    loadPan(kCertParamsSelector);
    showLiveUnits();
    const CalLimits limits = liveCalLimits();
    if (typeFixedToIndicator()) {
        ui::setDimmed(certParamsPanel, certType, true);
    }
    // The panel starts as an indicator certificate, which is why the transmitter fields are dimmed
    // below. The vacuum counts are dimmed too, until CertVacPoints sees a zero low enough to need
    // them.
    calCertType = kCertIndicator;
    bottomUnitsConverted = 0;
    ui::displayPanel(certParamsPanel);
    // For a certified altitude showLiveUnits has already filled the pressure fields from the
    // bottom line, and this block would replace them with the top line's unit.
    if (!altitudeCertified()) {
        setUnitTexts(g_topUnitText, sizeof g_topUnitText, {pressureUnit, pressureFullUnit, calUnit});
        setUnitTexts(g_bottomUnitText, sizeof g_bottomUnitText, {outputUnit, outputFullUnit});
        ui::setPrecision(certParamsPanel, outputZero, bottomLineDecPlaces);
        ui::setPrecision(certParamsPanel, outputFull, bottomLineDecPlaces);
        ui::setPrecision(certParamsPanel, pressureZero, topLineDecPlaces);
        ui::setPrecision(certParamsPanel, pressureFull, topLineDecPlaces);
    }
    // The limits go in before the full values, which then start at the upper limit.
    for (const int control : {calZero, calFull, pressureFull, pressureZero}) {
        ui::setRange(certParamsPanel, control, limits.low, limits.high);
    }
    ui::setValue(certParamsPanel, pressureFull, limits.high);
    ui::setValue(certParamsPanel, calFull, limits.high);
    setDimmedAll(certParamsPanel, kTransmitterFields, true);
    ui::setDimmed(certParamsPanel, vacuumDown, true);
    ui::setDimmed(certParamsPanel, vacuumUp, true);
    ui::setPrecision(certParamsPanel, calFull, 2);
}

}  // namespace

CalLimits liveCalLimits()
{
    // A lower range within 1 of zero is widened to -1, so a small negative zero can still be
    // entered. Before scaling, 0 to 700 gives -1 to 700, while -1000 to 1000 stays as it is.
    const double lower = std::fabs(g_lowerPrRange) > 1 ? g_lowerPrRange : -1.0;
    const CalLimits pressure{lower * g_conversionFactor, g_higherPrRange * g_conversionFactor};
    if (!family::loaded().panels.avMode) {
        return pressure;
    }
    if (beginsWith(g_topUnitText, sizeof g_topUnitText, "knots")) {
        // Asking for the limits also records that the instrument shows velocity. The limits for
        // velocity and altitude are fixed and not scaled by the conversion factor.
        g_velocity = 1;
        return {-600, 600};
    }
    if (g_BottomLineDisplay == '>') {
        return {-3000, 105000};
    }
    if (g_BottomLineDisplay == '?') {
        // These are the limits for '>' multiplied by 0.3048, so the two pairs belong together.
        return {-914.4, 32004};
    }
    return pressure;
}

int leakReadingsCount()
{
    const auto unitSeconds = [](int unit) { return unit >= 0 && unit < 4 ? timearray[unit] : timearray[0]; };
    const long long duration = static_cast<long long>(g_leak_duration) * unitSeconds(g_leak_unit);
    const long long interval = static_cast<long long>(g_event_time) * unitSeconds(g_event_unit);
    // A zero interval would divide by zero, so only the start value is counted. Otherwise the
    // division drops any remainder: 100 over 30 in the same unit gives 3 intervals and 4 readings.
    // The products are 64-bit so that long durations do not overflow.
    if (interval <= 0) {
        return 1;
    }
    return static_cast<int>(duration / interval) + 1;
}

void checkForCertPanelOpen()
{
    if (ui::panelExists(logPanel)) {
        ui::discardPanel(logPanel);
        logPanel = 0;
        logPanelOpen = 0;
    }
    // The parameters panel was loaded under the certificate panel, so its handle is cleared along
    // with the parent's.
    if (certPanelOpened != 0) {
        ui::discardPanel(certPanel);
        certPanel = 0;
        certParamsPanel = 0;
        certPanelOpened = 0;
    }
}

int certDataLive(int, int, int event, int, int)
{
    // The event is tested first, so the link is checked only for a commit.
    if (event != ui::kEventCommit || checkOnline(msgs[kLiveDataTitle]) != 0) {
        return 0;
    }
    ui::setDimmed(certPanel, certctl::standardSerial, false);
    ui::setDimmed(certPanel, certctl::standardAccuracy, false);
    if (!rs232StatusOn()) {
        return 0;
    }
    fillStandardFields();
    if (logLeakCert == 1) {
        leakPath();
    } else {
        normalPath();
    }
    return 0;
}

void registerCertLiveCallbacks() { ui::registerControlCallback("certDataLive", certDataLive); }
