/*
 * Shows each new leak reading in the text or the graph view and keeps the results of the test so
 * far. Both views share one routine, steered by a table of control numbers. It decodes the record
 * where the instrument sends its display, fixes the start values at reading 1, then updates the
 * latest time, the plot and the results. Start pressure, rate and reading count live in shared
 * state, so readings must be handed over in order, after `numOfLogReadings` has been raised.
 */
#include "morvetin/records/leak_views.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "morvetin/link/display_text.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/family.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "platform/format.h"
#include "platform/ui.h"

namespace {

// The controls of each leak view; 0 where the view has no such box.
struct LeakPanel {
    int display;
    int count;
    int started;
    int startPressure;
    int latest;
    int rate;
    int endPressure;
    int change;
    int elapsed;
    int rateUnit;
    int graph;
};

constexpr LeakPanel kTextPanel{11, 3, 2, 9, 6, 7, 8, 0, 0, 0, 0};
constexpr LeakPanel kGraphPanel{13, 4, 3, 9, 7, 8, 15, 17, 16, 14, 2};

constexpr int kDisplayLineBreak = 15;
constexpr int kBottomFieldWidth = 20;
constexpr int kStartPressureWidth = 8;
constexpr int kReadingDisplayLength = 37;
constexpr std::uint32_t kPlotColour = 3;

// The layout of the RX3 record the leak views decode.
const family::DisplayRecord& recordFields() { return *family::loaded().logs.displayRecord; }

// Works on a copy, so the receive buffer stays intact for the later decoding. The copy holds 40
// bytes, which `leakTextLength` must not exceed.
std::string rx3DisplayText()
{
    const family::DisplayRecord& f = recordFields();
    char copy[40] = {};
    std::memcpy(copy, rxBuffer + f.leakText, static_cast<std::size_t>(f.leakTextLength));
    extractSDis(f.leakCleanFrom, f.leakCleanTo, copy);
    // Index 15 becomes the line break: characters 0 to 14 form the upper line and those from 16 on
    // the lower one.
    copy[kDisplayLineBreak] = '\n';
    return std::string(copy, static_cast<std::size_t>(f.leakTextLength));
}

// An RX3 record's display, a pushed reading image's display part (VLM),
// or the display line the PC's reading left (ALMO, KRT581).
std::string displayText()
{
    const family::Row& row = family::loaded();
    if (row.readout == family::Readout::display) {
        return rx3DisplayText();
    }
    if (row.readout == family::Readout::reading && row.logging == family::Logging::instrumentTimed) {
        return reply::rawText(row.records.loggedFrom, kReadingDisplayLength);
    }
    // The cap of 37 characters holds even when the buffer has no terminator within that length.
    return std::string(displayBuffer, strnlen(displayBuffer, kReadingDisplayLength));
}

// "hh:mm:ss dd/mm/yy" from the record's six two-digit fields.
std::string recordTimeAndDate()
{
    const family::DisplayRecord& f = recordFields();
    const auto pair = [](int at) { return reply::rawText(at, 2); };
    return textfmt::join(pair(f.time[0]), ":", pair(f.time[1]), ":", pair(f.time[2]), " ", pair(f.date[0]), "/",
                         pair(f.date[1]), "/", pair(f.date[2]));
}

// The record's time and date texts, each followed by one blank.
template <std::size_t T, std::size_t D>
void keepRecordTime(char (&time)[T], char (&date)[D])
{
    const family::DisplayRecord& f = recordFields();
    reply::copyText(time, reply::rawText(f.timeText, f.timeTextLength) + " ");
    const auto pair = [](int at) { return reply::rawText(at, 2); };
    // The date is kept as six digits without separators: fields 11, 22 and 33 become "112233 ".
    reply::copyText(date, pair(f.date[0]) + pair(f.date[1]) + pair(f.date[2]) + " ");
}

void decodeRx3Readings()
{
    const family::DisplayRecord& f = recordFields();
    // Both are needed: a layout that has an altitude field and a test that runs on altitude.
    // Otherwise the ordinary top line is read.
    const bool altitude = f.altitudeTop != family::kNoOffset && g_alt_leak_test == 1;
    reply::keep(g_topReading, reply::numberAt(altitude ? f.altitudeTop : f.top));
    if (altitude) {
        // The decimals follow the altitude unit here, and `leakValue` then uses them for every
        // result shown.
        topLineDecPlaces = g_feet_metres == 1 ? 1 : 0;
    }
    reply::keep(g_bottomReading, reply::firstNumberIn(f.bottom, kBottomFieldWidth));
}

std::string leakValue(double value)
{
    // Overwrites one character of the shared format, so the number of decimals must be a single
    // digit: 3 puts in '3'. A format that cannot be applied gives an empty text.
    leak_format_string[kLeakFormatPrecisionAt] = static_cast<char>('0' + topLineDecPlaces);
    return textfmt::applyRealFormat(leak_format_string, value).value_or("");
}

void show(int panel, int control, const std::string& text)
{
    if (control != 0) {
        ui::setText(panel, control, text);
    }
}

// The rate is per interval unit: "/minute" for an interval in minutes, the
// whole word when it does not end in 's'.
std::string rateTimeUnit()
{
    // "/minutes" becomes "/minute", while a text without a final 's' is kept as it is.
    std::string unit = logEventTimeTypeText;
    if (!unit.empty() && unit.back() == 's') {
        unit.pop_back();
    }
    return unit;
}

void labelGraph(int panel, const LeakPanel& controls)
{
    // Read first so that the present y label can be handed back unchanged when the x label is set.
    const ui::Axes axes = ui::axes(panel, controls.graph);
    // Points are plotted at 0, 1, 2 and so on, so the label carries the interval as a factor: with
    // an interval of 10, the point at 2 stands for 20 units.
    const std::string xName =
        textfmt::join("time  (x ", textfmt::integer(logEventTimeInterval), ") ", logEventTimeTypeText);
    ui::setAxisLabels(panel, controls.graph, xName, axes.yLabel);
    const std::string unit = rateTimeUnit();
    show(panel, controls.rateUnit, unit);
    if (certPanelOpened != 0) {
        ui::setText(certPanel, certctl::leakUnit, leakPressureUnit);
        ui::setText(certPanel, certctl::leakTimeUnit, unit);
    }
}

void showFirstReading(int panel, const LeakPanel& controls)
{
    if (family::loaded().readout == family::Readout::display) {
        // An RX3 holds the start pressure on its bottom line; for the others the first reading
        // itself is the start.
        leakStartPressure = g_bottomReading;
        show(panel, controls.started, recordTimeAndDate());
        keepRecordTime(timestarted, datestarted);
        show(panel, controls.startPressure,
             reply::textAt(recordFields().startPressure, kStartPressureWidth).value_or(""));
    } else {
        leakStartPressure = g_topReading;
        show(panel, controls.started, montimedate);
        show(panel, controls.startPressure, textfmt::real(leakStartPressure));
    }
    // The label names a time interval, so it is set for an RX3 or in timed logging, and otherwise
    // the axis keeps its text.
    if (controls.graph != 0 && (family::loaded().readout == family::Readout::display || loggingMode == 1)) {
        labelGraph(panel, controls);
    }
}

void showLatestTime(int panel, const LeakPanel& controls)
{
    if (family::loaded().readout == family::Readout::display) {
        show(panel, controls.latest, recordTimeAndDate());
        keepRecordTime(timefinished, datefinished);
    } else {
        show(panel, controls.latest, montimedate);
    }
}

void plotSeries(int panel, const LeakPanel& controls)
{
    // Beyond the table's size nothing more is stored or drawn, but the results are still updated.
    if (datacount > kRecordTableSize) {
        return;
    }
    datapoints[datacount - 1] = g_topReading;
    datapoints_2nd_Dis[datacount - 1] = g_bottomReading;
    std::vector<ui::Point> points;
    points.reserve(static_cast<std::size_t>(datacount));
    // The curve is rebuilt from the whole table for each reading and replaces the old plot. The
    // bottom readings are stored but not drawn.
    for (int i = 0; i < datacount; ++i) {
        points.push_back({static_cast<double>(i), datapoints[i]});
    }
    ui::deletePlots(panel, controls.graph);
    ui::addPlot(panel, controls.graph, points, kPlotColour);
}

// The RX3 leak display shows the change on the top line and the start
// pressure on the bottom line; the others give the pressure itself.
void keepResults(int readings)
{
    const bool rx3 = family::loaded().readout == family::Readout::display;
    const double change = rx3 ? g_topReading : leakStartPressure - g_topReading;
    // One reading spans no interval, and the divisor would be zero. With 5 readings at an interval
    // of 10, a change of 2.0 gives 2.0 / (10 * 4) = 0.05 per unit.
    if (readings > 1) {
        leakRate = change / (leakUnitFactor * (readings - 1));
    }
    // On an RX3 the end pressure is put together from both lines: a start of 10.0 and a change of
    // -0.5 give 9.5.
    leakEndPressure = rx3 ? g_topReading + g_bottomReading : g_topReading;
    leakPressureChange = change;
}

void showResults(int panel, const LeakPanel& controls)
{
    // The rate is shown without its sign, while `leakRate` keeps it.
    show(panel, controls.rate, leakValue(std::fabs(leakRate)));
    show(panel, controls.endPressure, leakValue(leakEndPressure));
    show(panel, controls.change, leakValue(leakPressureChange));
}

void displayLeak(int panel, const LeakPanel& controls)
{
    const int readings = numOfLogReadings;
    show(panel, controls.display, displayText());
    show(panel, controls.count, textfmt::integer(readings));
    // Raised before plotting, which stores the reading at `datacount - 1`.
    ++datacount;
    if (family::loaded().readout == family::Readout::display) {
        // Has to precede the first-reading step, which takes the start pressure from the decoded
        // values.
        decodeRx3Readings();
    }
    if (readings == 1) {
        showFirstReading(panel, controls);
    }
    showLatestTime(panel, controls);
    if (controls.graph != 0) {
        // Counts the intervals between readings, not the readings: the fifth at an interval of 10
        // gives 40.
        leakTimeChange = (readings - 1) * logEventTimeInterval;
        show(panel, controls.elapsed, textfmt::integer(leakTimeChange));
        plotSeries(panel, controls);
    }
    keepResults(readings);
    showResults(panel, controls);
}

}  // namespace

void displayLeakText() { displayLeak(leakTextHandle, kTextPanel); }

void displayLeakGraphical() { displayLeak(leakGraphHandle, kGraphPanel); }
