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

// Where the fields of a leak record stand in the receive buffer.
struct RecordFields {
    int display;
    int displayLength;
    int cleanFrom;
    int cleanTo;
    int hours, minutes, seconds;
    int day, month, year;
    int timeText;
    int timeTextLength;
    int top;
    int altitudeTop;
    int bottom;
    int startPressure;
};

constexpr RecordFields kRx3proRecord{19, 32, 9, 31, 6, 8, 10, 12, 14, 16, 6, 6, 18, 24, 35, 36};
constexpr RecordFields kRx3isRecord{17, 34, 0, 32, 1, 4, 7, 10, 12, 14, 1, 8, 17, 17, 34, 34};

constexpr int kDisplayLineBreak = 15;
constexpr int kBottomFieldWidth = 20;
constexpr int kStartPressureWidth = 8;
constexpr int kVlmDisplayAt = 6;
constexpr int kOtherDisplayLength = 37;
constexpr std::uint32_t kPlotColour = 3;

const RecordFields& recordFields() { return g_morvefor == families::rx3is ? kRx3isRecord : kRx3proRecord; }

std::string rx3DisplayText()
{
    const RecordFields& f = recordFields();
    char copy[40] = {};
    std::memcpy(copy, rxBuffer + f.display, static_cast<std::size_t>(f.displayLength));
    extractSDis(f.cleanFrom, f.cleanTo, copy);
    copy[kDisplayLineBreak] = '\n';
    return std::string(copy, static_cast<std::size_t>(f.displayLength));
}

std::string displayText()
{
    if (family::loaded().readout == family::Readout::display) {
        return rx3DisplayText();
    }
    if (g_morvefor == families::vlm) {
        return reply::rawText(kVlmDisplayAt, kOtherDisplayLength);
    }
    return std::string(displayBuffer, strnlen(displayBuffer, kOtherDisplayLength));
}

// "hh:mm:ss dd/mm/yy" from the record's six two-digit fields.
std::string recordTimeAndDate()
{
    const RecordFields& f = recordFields();
    const auto pair = [](int at) { return reply::rawText(at, 2); };
    return textfmt::join(pair(f.hours), ":", pair(f.minutes), ":", pair(f.seconds), " ", pair(f.day), "/",
                         pair(f.month), "/", pair(f.year));
}

// The record's time and date texts, each followed by one blank.
template <std::size_t T, std::size_t D>
void keepRecordTime(char (&time)[T], char (&date)[D])
{
    const RecordFields& f = recordFields();
    reply::copyText(time, reply::rawText(f.timeText, f.timeTextLength) + " ");
    reply::copyText(date, reply::rawText(f.day, 2) + reply::rawText(f.month, 2) + reply::rawText(f.year, 2) + " ");
}

void decodeRx3Readings()
{
    const RecordFields& f = recordFields();
    const bool altitude = g_morvefor == families::rx3pro && g_alt_leak_test == 1;
    reply::keep(g_topReading, reply::numberAt(altitude ? f.altitudeTop : f.top));
    if (altitude) {
        topLineDecPlaces = g_feet_metres == 1 ? 1 : 0;
    }
    reply::keep(g_bottomReading, reply::firstNumberIn(f.bottom, kBottomFieldWidth));
}

std::string leakValue(double value)
{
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
    std::string unit = logEventTimeTypeText;
    if (!unit.empty() && unit.back() == 's') {
        unit.pop_back();
    }
    return unit;
}

void labelGraph(int panel, const LeakPanel& controls)
{
    const ui::Axes axes = ui::axes(panel, controls.graph);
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
    if (datacount > kRecordTableSize) {
        return;
    }
    datapoints[datacount - 1] = g_topReading;
    datapoints_2nd_Dis[datacount - 1] = g_bottomReading;
    std::vector<ui::Point> points;
    points.reserve(static_cast<std::size_t>(datacount));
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
    if (readings > 1) {
        leakRate = change / (leakUnitFactor * (readings - 1));
    }
    leakEndPressure = rx3 ? g_topReading + g_bottomReading : g_topReading;
    leakPressureChange = change;
}

void showResults(int panel, const LeakPanel& controls)
{
    show(panel, controls.rate, leakValue(std::fabs(leakRate)));
    show(panel, controls.endPressure, leakValue(leakEndPressure));
    show(panel, controls.change, leakValue(leakPressureChange));
}

void displayLeak(int panel, const LeakPanel& controls)
{
    const int readings = numOfLogReadings;
    show(panel, controls.display, displayText());
    show(panel, controls.count, textfmt::integer(readings));
    ++datacount;
    if (family::loaded().readout == family::Readout::display) {
        decodeRx3Readings();
    }
    if (readings == 1) {
        showFirstReading(panel, controls);
    }
    showLatestTime(panel, controls);
    if (controls.graph != 0) {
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
