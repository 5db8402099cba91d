/*
 * Brings the two log views up to date once a record has been stored. The text view asks the
 * family's driver for the record's text, which for the RX3PRO also decodes the readings from the
 * receive buffer; the graph view sends a display read to the RX3 families and otherwise uses the
 * readings as they stand. Both then widen the same maximum and minimum values, so the readings
 * must be current before the extremes are touched. The first record also fills in the start time
 * and seeds the extremes, and the graphs are redrawn as a whole from the stored series.
 */
#include "morvetin/records/log_views.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/display_text.h"
#include "morvetin/link/reply_fields.h"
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
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/graph_labels.h"
#include "morvetin/records/log_view_controls.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/vsymbols.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// Only the first eight characters are compared, so display text that departs from the message
// further on still matches.
constexpr std::size_t kNotShownCompare = 8;

// RX3 record bytes in the receive buffer.
constexpr int kRx3proText = 19;
// The upper line takes the 16 positions 19 to 34, so the break falls on 35 and the lower line
// starts at 36.
constexpr int kRx3proLineBreak = 35;
constexpr int kRx3isText = 17;
constexpr int kRx3isLineBreak = 33;
constexpr int kRx3TextEnd = 52;
constexpr int kRx3CleanTo = 51;
// Lies behind the NUL written at 52, so cutting off the text leaves the flag byte readable for the
// decode.
constexpr int kRx3proFlag = 53;
constexpr int kReadingTextEnd = 40;

constexpr std::uint32_t kTopColour = 0xFF0000;
constexpr std::uint32_t kBottomColour = 0x0000FF;
constexpr double kAxisStart = 6;
constexpr char kSwitchAxis[] = "Off     Switch       On";

std::string recordCount() { return textfmt::integer(logRecordsReceived); }

std::string pairsJoined(const std::array<int, 3>& at, const char* separator)
{
    return textfmt::join(reply::rawText(at[0], 2), separator, reply::rawText(at[1], 2), separator,
                         reply::rawText(at[2], 2));
}

// RX3 families: the start time and date from the record.
void keepRecordStart()
{
    // displayRecord must be set here; showStart calls this for the display readout alone. The
    // fields are read from the receive buffer, so the record must still be in it.
    const family::DisplayRecord& record = *family::loaded().logs.displayRecord;
    reply::copyText(timestarted, pairsJoined(record.time, ":"));
    reply::copyText(datestarted, pairsJoined(record.date, "/"));
}

void showStart(int panel, int timeControl, int dateControl)
{
    if (family::loaded().readout == family::Readout::display) {
        keepRecordStart();
        ui::setText(panel, timeControl, timestarted);
        ui::setText(panel, dateControl, datestarted);
    } else {
        ui::setText(panel, timeControl, monstarttime);
        ui::setText(panel, dateControl, monstartdate);
    }
}

// Seeds maximum and minimum with the first reading instead of zero: a session that starts at 5 and
// rises to 8 then shows a minimum of 5, not 0.
void startExtremes()
{
    resetMaxMin(g_topReading);
    g_bottomMax = g_bottomMin = g_bottomReading;
}

void updateExtremes()
{
    keepMaxMin(g_topReading);
    g_bottomMax = std::max(g_bottomMax, g_bottomReading);
    g_bottomMin = std::min(g_bottomMin, g_bottomReading);
}

// ---- text view ----

bool beginsWithMessage(const char* text, int message)
{
    return std::strncmp(text, msgs[message], kNotShownCompare) == 0;
}

// Where the number stands in the lower line depends on what that line shows. With the codes '9',
// ':' and '<', or with an alarm on the line, nothing is read and g_bottomReading keeps its last
// value.
void readRx3proBottom()
{
    const int code = g_bottomUnit;
    if (code == '9' || code == ':' || code == '<' || g_lowerLineAlarm[0] != ' ') {
        return;
    }
    // 36 is the first column of the lower line, right after the break at 35; the other layouts
    // start their number at 40 or 41.
    if (code == '4') {
        reply::keep(g_bottomReading, reply::numberAt(36));
    } else if (g_displayingMvVMa != 1) {
        reply::keep(g_bottomReading, reply::numberAt(41));
    } else if (rxBuffer[36] == 'P' || g_VIActualorConverted == 0 || g_VIMeasureorSource != 0 ||
               g_VIRootStatus != 0) {
        reply::keep(g_bottomReading, reply::numberAt(40));
    } else {
        // Here the number follows a word of varying length, so it is searched for in the 14
        // characters 37 to 50 instead of being read at a fixed column.
        reply::keep(g_bottomReading, textfmt::scanRealAfterWord(reply::rawText(37, 14)));
    }
}

void decodeRx3proRecord()
{
    // Must come before readRx3proBottom, which picks its column by this flag; a value left from an
    // earlier electrical display would send it to the wrong one.
    if (g_bottomUnit != '6' && g_bottomUnit != '7' && g_bottomUnit != '8') {
        g_displayingMvVMa = 0;
    }
    setLiveLimitFlag(rxBuffer[kRx3proFlag]);
    setLowerLineAlarm(rxBuffer[kRx3proFlag]);
    const char* text = rxBuffer + kRx3proText;
    // A message in place of a value ends the decode early: both readings keep their last values,
    // and the cleared flag says that no pressure is shown.
    if (beginsWithMessage(text, kNotCalibrated) || beginsWithMessage(text, kNoModule)) {
        g_displayingPressure = 0;
        return;
    }
    // With '*' as limit flag the top reading stays at its last value, while the lower line is
    // still read below.
    if (limitFlag[0] != '*') {
        reply::keep(g_topReading, reply::numberAt(kRx3proText));
    }
    readRx3proBottom();
}

void showFirstTextRecord()
{
    ui::setText(logViewHandle, logtext::serial, g_instrumentserialno);
    ui::setText(logViewHandle, logtext::unitNumber, g_pmUnitNumber);
    const family::LogLabels& labels = family::loaded().logs.labels;
    ui::setLabel(logViewHandle, logtext::serial, logViewLabel(labels.serial));
    ui::setLabel(logViewHandle, logtext::display, logViewLabel(labels.name));
    showStart(logViewHandle, logtext::startTime, logtext::startDate);
    startExtremes();
}

void showTextExtremes()
{
    ui::setText(logViewHandle, logtext::topMax, textfmt::real(g_topMax));
    ui::setText(logViewHandle, logtext::topMin, textfmt::real(g_topMin));
    if (g_display2ndGraph != 0) {
        ui::setText(logViewHandle, logtext::bottomMax, textfmt::real(g_bottomMax));
        ui::setText(logViewHandle, logtext::bottomMin, textfmt::real(g_bottomMin));
        ui::setText(logViewHandle, logtext::bottomMaxUnit, g_bottomUnitText);
        ui::setText(logViewHandle, logtext::bottomMinUnit, g_bottomUnitText);
    }
    ui::setText(logViewHandle, logtext::topMaxUnit, g_topUnitText);
    ui::setText(logViewHandle, logtext::topMinUnit, g_topUnitText);
}

// ---- graph view ----

std::string timeUnitWord(std::int32_t unit)
{
    // A unit outside 0 to 3 falls back to the first word, so the index never leaves the four time
    // unit messages.
    return msgs[kFirstTimeUnitWord + (unit >= 0 && unit < 4 ? unit : 0)];
}

void setXAxisName(int graph, const std::string& name)
{
    // ui::setAxisLabels sets both labels at once, so the current y label is read first and handed
    // back unchanged.
    const ui::Axes axes = ui::axes(logGraphHandle, graph);
    ui::setAxisLabels(logGraphHandle, graph, name, axes.yLabel);
}

void setYAxisName(int graph, const std::string& name)
{
    const ui::Axes axes = ui::axes(logGraphHandle, graph);
    ui::setAxisLabels(logGraphHandle, graph, axes.xLabel, name);
}

void showFirstGraphReading()
{
    // The time axis name does not change during a session and is set once, with the first reading;
    // plotGraphs names the axis for event logging.
    if (loggingMode == 1) {
        setXAxisName(loggraph::bottomGraph, textfmt::join("time  (x ", textfmt::integer(g_event_time), ") ",
                                                          timeUnitWord(g_event_unit)));
    }
    showStart(logGraphHandle, loggraph::startTime, loggraph::startDate);
    if (family::loaded().readout == family::Readout::display && g_displayingMvVMa == 0) {
        displayVoltSymbol = 0;
    }
}

bool bottomInMillivolts() { return std::strncmp(g_bottomUnitText, "mV", 2) == 0; }

// "Sea" and "Local" bottom lines are altitudes: the length unit follows
// the word.
void markAltitudeUnit()
{
    for (const std::string_view word : {std::string_view("Sea"), std::string_view("Local")}) {
        if (std::strncmp(g_bottomUnitText, word.data(), word.size()) == 0) {
            g_altitude = 1;
            // Both units are four characters long, hence the blank in "(m )". "Sea" becomes
            // "Sea(ft)" with its NUL at 7, "Local" becomes "Local(m )" with its NUL at 9, so the
            // text buffer needs at least ten characters.
            const char* unit = g_BottomLineDisplay == '>' ? "(ft)" : "(m )";
            std::memcpy(g_bottomUnitText + word.size(), unit, 4);
            g_bottomUnitText[word.size() + 4] = '\0';
            return;
        }
    }
    g_altitude = 0;
}

// RX3 families: the display read now gives the values and unit texts.
bool readRx3Display()
{
    // A failed display read gives up this point: displayLogGraphical returns before it counts or
    // plots anything.
    if (sendAndGet('O') != 0) {
        return false;
    }
    ui::setText(logGraphHandle, loggraph::topUnit, g_topUnitText);
    if (g_displayBottomUnit == 0) {
        return true;
    }
    if (bottomInMillivolts()) {
        // Scaled before the caller updates the extremes and stores the point, so that reading,
        // axis limits and series agree: 1500 mV is kept as 1.5 under the unit V. g_bottomUnitText
        // itself stays in mV, which is how bottomAxisName recognises the case.
        g_bottomReading /= 1000.0;
        ui::setText(logGraphHandle, loggraph::bottomUnit, " V");
        return true;
    }
    markAltitudeUnit();
    ui::setText(logGraphHandle, loggraph::bottomUnit, g_bottomUnitText);
    return true;
}

// The stored points; a session longer than the series shows its first
// kRecordTableSize points.
std::vector<ui::Point> series(const double* values)
{
    const int count = std::min(datacount, kRecordTableSize);
    std::vector<ui::Point> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        points.push_back({static_cast<double>(i), values[i]});
    }
    return points;
}

std::string bottomAxisName()
{
    if (bottomInMillivolts()) {
        return " V";
    }
    if (g_bottomUnit == family::loaded().files.switchBottomLine) {
        return kSwitchAxis;
    }
    return g_bottomUnitText;
}

void scaleGraph(int graph, double x, double yMin, double yMax)
{
    ui::setAxisScaling(logGraphHandle, graph, ui::Axis::X, false, 0, x);
    ui::setAxisScaling(logGraphHandle, graph, ui::Axis::Y, true, yMin, yMax);
}

void plotGraphs(double x)
{
    const bool second = g_display2ndGraph != 0;
    scaleGraph(loggraph::topGraph, x, g_topMin, g_topMax);
    if (second) {
        scaleGraph(loggraph::bottomGraph, x, g_bottomMin, g_bottomMax);
    } else {
        // Without a second line the lower graph gets the scale of the upper one and, below, the
        // same points in a transparent colour, so its axes stay in step while no curve is seen.
        scaleGraph(loggraph::bottomGraph, x, g_topMin, g_topMax);
    }
    // datacount already includes this reading, so the first goes to index 0. Once the table is
    // full nothing more is stored, though counting goes on.
    if (datacount <= kRecordTableSize) {
        datapoints[datacount - 1] = g_topReading;
        datapoints_2nd_Dis[datacount - 1] = g_bottomReading;
    }
    setYAxisName(loggraph::topGraph, g_topUnitText);
    setYAxisName(loggraph::bottomGraph, second ? bottomAxisName() : std::string(g_topUnitText));
    if (loggingMode == 0) {
        setXAxisName(loggraph::bottomGraph, "event");
    }
    // The whole series is added again below, so the previous plots have to go first or they would
    // pile up with each reading.
    ui::deletePlots(logGraphHandle, loggraph::topGraph);
    ui::deletePlots(logGraphHandle, loggraph::bottomGraph);
    ui::addPlot(logGraphHandle, loggraph::topGraph, series(datapoints), kTopColour);
    ui::addPlot(logGraphHandle, loggraph::bottomGraph, series(second ? datapoints_2nd_Dis : datapoints),
                second ? kBottomColour : ui::kTransparent);
}

void showGraphValues()
{
    ui::setText(logGraphHandle, loggraph::topValue, textfmt::real(g_topReading));
    if (g_display2ndGraph != 0) {
        displayVSymbols(displayVoltSymbol, kLogGraphSymbol);
        ui::setText(logGraphHandle, loggraph::bottomValue, textfmt::real(g_bottomReading));
    }
    ui::setText(logGraphHandle, loggraph::rangeFlagText, rangeFlag);
}

}  // namespace

void displayLogTextMode()
{
    if (log_start_button_pressed == 0) {
        popups::message(msgs[kLogEventTitle], msgs[kPressStartThenEvent]);
        return;
    }
    ui::setText(logViewHandle, logtext::count, recordCount());
    // Has to run before the extremes are updated, because fetching the text can also decode the
    // record into the readings.
    const std::string text = family::loadedDriver().log.textRecord();
    ui::setText(logViewHandle, logtext::record, text);
    ui::setText(logViewHandle, logtext::display, text);
    if (logRecordsReceived == 1) {
        showFirstTextRecord();
    } else {
        updateExtremes();
    }
    showTextExtremes();
}

void displayLogGraphical()
{
    ui::setText(logGraphHandle, loggraph::count, recordCount());
    // Taken once, because the first reading is treated specially at two points: the start texts
    // before the display read, the extremes after it.
    const bool first = numOfLogReadings == 1;
    if (first) {
        showFirstGraphReading();
    }
    if (family::loaded().readout == family::Readout::display) {
        if (!readRx3Display()) {
            return;
        }
    } else {
        ui::setImage(logGraphHandle, loggraph::symbol, "blank.bmp");
        ui::setText(logGraphHandle, loggraph::topUnit, g_topUnitText);
        ui::setText(logGraphHandle, loggraph::bottomUnit, g_bottomUnitText);
    }
    if (first) {
        startExtremes();
    } else {
        updateExtremes();
    }
    if (g_display2ndGraph != 0) {
        // Goes by the size of the maxima without their sign; g_bottomMax is current only because
        // the extremes were updated just above.
        alignYLabels(logGraphHandle, loggraph::topGraph, loggraph::bottomGraph, std::abs(g_topMax),
                     std::abs(g_bottomMax));
    }
    // The x axis ends six places past the newest point. For the first reading datacount is still
    // 0, which gives an end of 6 for a point at 0; for the tenth it is 15 for a point at 9.
    const double x = datacount + kAxisStart;
    ++datacount;
    plotGraphs(x);
    showGraphValues();
}

// The model name stands in for a missing caption, so kNoCaption is never used as an index into
// pMsg.
std::string logViewLabel(int caption)
{
    return caption != family::kNoCaption ? std::string(pMsg[caption]) : family::loaded().logs.labels.model;
}

std::string rx3proLogText()
{
    rxBuffer[kRx3proLineBreak] = '\n';
    rxBuffer[kRx3TextEnd] = '\0';
    extractSDis(kRx3proText, kRx3CleanTo, rxBuffer);
    // The break lies inside the range handed to extractSDis, so it is written again afterwards to
    // keep the two lines apart.
    rxBuffer[kRx3proLineBreak] = '\n';
    std::string text = rxBuffer + kRx3proText;
    // Decodes from the same buffer after the cleaning, with the fixed columns still in place; the
    // text to return has been copied by then.
    decodeRx3proRecord();
    return text;
}

std::string rx3isLogText()
{
    rxBuffer[kRx3TextEnd] = '\0';
    extractSDis(kRx3isText, kRx3CleanTo, rxBuffer);
    rxBuffer[kRx3isLineBreak] = '\n';
    return rxBuffer + kRx3isText;
}

std::string readingLogText()
{
    // The NUL ends the text at 40, so loggedFrom must not lie beyond it. The returned string is a
    // copy and outlives the next reply.
    rxBuffer[kReadingTextEnd] = '\0';
    return rxBuffer + family::loaded().records.loggedFrom;
}

std::string noLogText() { return {}; }
