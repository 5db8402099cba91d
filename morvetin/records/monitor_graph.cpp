/*
 * Draws the live scan's readings one at a time on the two graphs of the monitor panel. Each call
 * of display_graphical works on globals such as g_topReading and g_bottomReading: the family's
 * driver refreshes the flags, then the reading is counted, stored in the series arrays, plotted
 * and written out as text. datacount and xTimeScale carry the series from call to call, while
 * seriesPlots remembers how far the plots on screen have followed it. startMonitorSeries has to
 * run before a new series, because the set-up of the first point depends on datacount being 0.
 */
#include "morvetin/records/monitor_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "morvetin/link/display_text.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/monitor_state.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/graph_labels.h"
#include "morvetin/records/vsymbols.h"
#include "platform/format.h"
#include "platform/ui.h"

namespace {

namespace panel = monitorpanel;

// These three are indexes into msgs, so they must stay in step with that table.
constexpr int kNotPressureTitle = 366;
constexpr int kTempText = 252;
constexpr int kFourBlanks = 254;
constexpr std::size_t kComparedLength = 4;

constexpr char kGraphSwitchAxis[] = "(Off)  Switch   (On)";
constexpr char kHiddenValue[] = "*****";
constexpr int kPercentSelection = 3;
constexpr int kTemperatureSelection = 4;
constexpr int kTwoDecimals = 2;

constexpr int kAxisGrowth = 5;
constexpr std::int32_t kStartTimeScale = 10;
constexpr ui::Colour kSeriesColour = 3;  // practically black
constexpr double kMillivoltsPerVolt = 1000.0;

int handle() { return monitorgraph_handle; }

// Null until setMonitorCloser is called and again after resetMonitorGraph; endWithoutPressure then
// skips the closing step.
MonitorCloser monitorCloser = nullptr;

bool readingFamily() { return family::loaded().readout == family::Readout::reading; }

bool inMillivolts() { return std::string_view(g_bottomUnitText).starts_with("mV"); }

// Compares at most the first four characters, so unit texts that differ only after the fourth
// count as equal.
bool bottomTextStartsWith(int message)
{
    return std::strncmp(g_bottomUnitText, msgs[message], kComparedLength) == 0;
}

// ---- texts ----

std::string topValueText(double value)
{
    if (family::loaded().views.ownFormat) {
        // When the instrument's format yields no text, the value falls through to the general
        // number format below.
        if (const auto text = textfmt::applyRealFormat(g_almoformat, value)) {
            return *text;
        }
    }
    return textfmt::real(value);
}

// Temperature and percent of the VLM and ALMO are shown with 2 decimals.
std::string bottomValueText(double value)
{
    const bool twoDecimals = family::loaded().twoDecimals &&
                             (g_bottomUnit == kTemperatureSelection || g_bottomUnit == kPercentSelection);
    return twoDecimals ? textfmt::real(value, kTwoDecimals) : textfmt::real(value);
}

struct BottomNames {
    std::string axis;
    std::string unit;
};

// The bottom graph's names at the first point of a series.
BottomNames firstBottomNames()
{
    const std::string text = g_bottomUnitText;
    // These families are told apart by the number of the bottom selection; the others only by the
    // wording of the unit text.
    if (readingFamily()) {
        if (g_bottomUnit == kTemperatureSelection) {
            return {msgs[kDegreesText], msgs[kDegreesText]};
        }
        if (g_bottomUnit == kPercentSelection) {
            return {msgs[kPercentText], msgs[kPercentText]};
        }
        return {monitorShowsSwitch() ? kGraphSwitchAxis : text, text};
    }
    if (bottomTextStartsWith(kTempText)) {
        return {msgs[kDegreesText], msgs[kDegreesText]};
    }
    if (bottomTextStartsWith(kPercentText)) {
        return {msgs[kPercentText], msgs[kPercentText]};
    }
    // Millivolts are plotted as volts, so the axis says V while the unit beside the current value
    // keeps the instrument's own text.
    return {inMillivolts() ? "V" : text, text};
}

// The bottom graph's axis name once its time axis has grown.
std::string grownBottomAxisName()
{
    const std::string unit = monitorBottomUnit();
    // A difference means monitorBottomUnit has put in the degree or percent text, which already
    // serves as the axis name. Only an unchanged unit needs the switch and millivolt cases below.
    if (unit != g_bottomUnitText) {
        return unit;
    }
    if (monitorShowsSwitch()) {
        return kGraphSwitchAxis;
    }
    return inMillivolts() ? "V" : unit;
}

// ---- graphs ----

// Time axis fixed to 0..xTimeScale readings, values scaled to fit.
void setAxes(int graph, std::string_view yName)
{
    ui::setAxisScaling(handle(), graph, ui::Axis::X, false, 0, xTimeScale);
    ui::setAxisScaling(handle(), graph, ui::Axis::Y, true, g_lowerPrRange, g_higherPrRange);
    // Both labels are set in one call, so the x label is read back and passed in again to keep it.
    ui::setAxisLabels(handle(), graph, ui::axes(handle(), graph).xLabel, yName);
}

// Without a bottom series the graph is labelled with the top unit and `name` is ignored, which is
// why callers may pass an empty one.
void setBottomAxes(bool withBottom, std::string_view name)
{
    setAxes(panel::bottomGraph, withBottom ? name : std::string_view(g_topUnitText));
}

void setUpFirstPoint(bool withBottom)
{
    setAxes(panel::topGraph, g_topUnitText);
    if (!withBottom) {
        setBottomAxes(false, {});
        return;
    }
    resetMaxMin(g_topReading);
    // The extremes start at the first reading, so showBottomTexts can widen them from there
    // without values of an earlier series showing through.
    g_bottomMax = g_bottomMin = g_bottomReading;
    const BottomNames names = firstBottomNames();
    setBottomAxes(true, names.axis);
    ui::setText(handle(), panel::bottomUnit, names.unit);
}

void growTimeAxes(bool withBottom)
{
    xTimeScale += kAxisGrowth;
    setAxes(panel::topGraph, g_topUnitText);
    // The temporary string lives until the call returns, long enough for the string_view parameter
    // that refers to it.
    setBottomAxes(withBottom, withBottom ? grownBottomAxisName() : std::string());
}

// The series arrays hold fewer points than a session may have readings;
// the graphs keep their first points once the arrays are full.
int storedPoints() { return std::min(datacount, kRecordTableSize); }

void storePoint(bool withBottom)
{
    // datacount already includes this reading, so reading 1 goes to index 0; calling this before
    // the increment would give index -1.
    const int index = datacount - 1;
    if (index >= kRecordTableSize) {
        return;
    }
    datapoints[index] = g_topReading;
    if (withBottom) {
        // Matches the V on the axis: 2500 mV is stored as 2.5. The text fields still show
        // g_bottomReading itself.
        datapoints_2nd_Dis[index] = inMillivolts() ? g_bottomReading / kMillivoltsPerVolt : g_bottomReading;
    }
}

// The plots that carry the series, as the arrays hold it. They are made
// from the arrays when a series starts or does not go on from the last
// point plotted (and the bottom one again when it changes between its own
// series and the top series); otherwise the point just stored is appended.
struct SeriesPlots {
    int panel = 0;
    int top = 0;
    int bottom = 0;
    bool bottomOwnSeries = false;
    // It also advances when the arrays are full and nothing is appended; otherwise each later
    // reading would rebuild both plots.
    int plotted = 0;  // `datacount` when they were last brought up to date
};
SeriesPlots seriesPlots;

// Replaces whatever the graph shows by one plot of all stored points, with x counted from 0, and
// returns the new plot's handle for later appending.
int plotSeries(int graph, const double* series, ui::Colour colour)
{
    std::vector<ui::Point> points(static_cast<std::size_t>(storedPoints()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = {static_cast<double>(i), series[i]};
    }
    ui::deletePlots(handle(), graph);
    return ui::addPlot(handle(), graph, std::move(points), colour);
}

// Without a bottom series the graph still gets a plot, a transparent copy of the top series, so
// there is a handle to append to in either case.
int plotBottomSeries(bool withBottom)
{
    return withBottom ? plotSeries(panel::bottomGraph, datapoints_2nd_Dis, kSeriesColour)
                      : plotSeries(panel::bottomGraph, datapoints, ui::kTransparent);
}

// Appends point `index` of `series` to a plot, when the arrays hold it.
void appendStored(int graph, int plot, const double* series, int index)
{
    if (index < kRecordTableSize) {
        const ui::Point point{static_cast<double>(index), series[index]};
        ui::appendPoints(handle(), graph, plot, {&point, 1});
    }
}

void plot(bool withBottom)
{
    // Appending needs the same panel and exactly one new reading, e.g. plotted 7 and datacount 8.
    // The test for more than 1 matters after a reset: plotted 0 and datacount 1 would otherwise
    // pass as a continuation, although no plot exists yet.
    const bool goesOn = seriesPlots.panel == handle() && datacount > 1 && datacount == seriesPlots.plotted + 1;
    if (!goesOn) {
        seriesPlots = {handle(), plotSeries(panel::topGraph, datapoints, kSeriesColour), plotBottomSeries(withBottom),
                       withBottom, datacount};
        return;
    }
    const int index = datacount - 1;
    appendStored(panel::topGraph, seriesPlots.top, datapoints, index);
    // The plot on screen carries the other series, so it is rebuilt from the arrays; that already
    // includes the new point, and appending as well would draw it twice.
    if (withBottom != seriesPlots.bottomOwnSeries) {
        seriesPlots.bottom = plotBottomSeries(withBottom);
        seriesPlots.bottomOwnSeries = withBottom;
    } else {
        appendStored(panel::bottomGraph, seriesPlots.bottom, withBottom ? datapoints_2nd_Dis : datapoints, index);
    }
    seriesPlots.plotted = datacount;
}

// ---- the steps ----

// The monitor ends when the instrument no longer shows a pressure.
void endWithoutPressure()
{
    if (monitorCloser != nullptr) {
        monitorCloser(msgs[kNotPressureTitle]);
    }
    setDisplayMode(0);
    ui::resumeTimers();
}

void showTopTexts()
{
    // Only the current value is masked; the maximum and minimum stay readable.
    const bool hidden = g_lowerLineAlarm[0] == '*';
    ui::setText(handle(), panel::topReading, hidden ? kHiddenValue : topValueText(g_topReading));
    ui::setText(handle(), panel::topMaximum, topValueText(g_topMax));
    ui::setText(handle(), panel::topMinimum, topValueText(g_topMin));
}

std::string bottomReadingText()
{
    // A first character of C, S or * in the flag hides the value, and this is tested before the
    // switch case, so a flagged switch shows neither Off nor On.
    if (std::string_view("CS*").find(g_lowerLineAlarm[0]) != std::string_view::npos && g_lowerLineAlarm[0] != 0) {
        return kHiddenValue;
    }
    if (monitorShowsSwitch()) {
        return g_bottomReading == 0.0 ? "Off" : "On";
    }
    return bottomValueText(g_bottomReading);
}

void showBottomTexts()
{
    ui::setText(handle(), panel::bottomReading, bottomReadingText());
    // An electrical value's extremes are kept by the live scan.
    if (g_displayingMvVMa == 0) {
        g_bottomMax = std::max(g_bottomMax, g_bottomReading);
        g_bottomMin = std::min(g_bottomMin, g_bottomReading);
    }
    ui::setText(handle(), panel::bottomMaximum, bottomValueText(g_bottomMax));
    ui::setText(handle(), panel::bottomMinimum, bottomValueText(g_bottomMin));
}

void showCountAndUnits(bool withBottom)
{
    ui::setText(handle(), panel::readingCount, textfmt::integer(numOfMonReadings));
    ui::setText(handle(), panel::topUnit, g_topUnitText);
    if (withBottom) {
        // Written anew with each reading, as the bottom unit may change during a series.
        ui::setText(handle(), panel::bottomUnit, monitorBottomUnit());
    }
}

}  // namespace

std::string monitorBottomUnit()
{
    if (bottomTextStartsWith(kTempText)) {
        return msgs[kDegreesText];
    }
    // A unit text that begins with four blanks is shown as a percentage.
    if (bottomTextStartsWith(kFourBlanks)) {
        return msgs[kPercentText];
    }
    return g_bottomUnitText;
}

// Leaves seriesPlots alone: the next reading makes datacount 1, which forces plot() to build new
// plots.
void startMonitorSeries()
{
    datacount = 0;
    xTimeScale = kStartTimeScale;
}

void display_VI_Symbols()
{
    ui::setImage(handle(), panel::voltSymbol, symbolPicture(displayVoltSymbol));
}

void display_graphical()
{
    if (g_displayingPressure == 0) {
        endWithoutPressure();
        return;
    }
    // Runs before any drawing because a driver may change g_topUnitText and g_lowerLineAlarm,
    // which the axes and the texts below use.
    family::loadedDriver().live.monitorFlags();
    // Past the limit the reading is neither counted nor drawn, and the buttons change to the
    // stopped state.
    if (datacount > kMonitorRecordLimit) {
        showMonitorCollecting(false);
        return;
    }
    const bool withBottom = g_display2ndGraph == 1;
    if (datacount == 0) {
        setUpFirstPoint(withBottom);
    }
    if (withBottom) {
        // Passes magnitudes, so an extreme of -250 counts as 250.
        alignYLabels(handle(), panel::topGraph, panel::bottomGraph, std::abs(g_topMax), std::abs(g_bottomMax));
    }
    ++datacount;
    // Grows the axes before the points reach their end: with the start scale of 10, reading 6
    // exceeds 10 - 5 and gives 15, then reading 11 gives 20.
    if (datacount > xTimeScale - kAxisGrowth) {
        growTimeAxes(withBottom);
    }
    // The order matters: storePoint relies on the raised count, and plot() reads the new point
    // from the arrays.
    storePoint(withBottom);
    plot(withBottom);
    showTopTexts();
    if (withBottom) {
        showBottomTexts();
    }
    showCountAndUnits(withBottom);
}

void showMonitorCollecting(bool collecting)
{
    ui::setDimmed(handle(), panel::startButton, collecting);
    ui::setDimmed(handle(), panel::stopButton, !collecting);
    ui::setDimmed(handle(), panel::saveButton, collecting);
}

void setMonitorCloser(MonitorCloser closer) { monitorCloser = closer; }

// Clearing seriesPlots drops the remembered plot handles, so none is used on a panel opened later.
// The count and time scale are left to startMonitorSeries.
void resetMonitorGraph()
{
    monitorCloser = nullptr;
    seriesPlots = SeriesPlots{};
}

void showRx3MonitorFlags()
{
    striptopUnit(g_topUnitText);
    // The flag's position in the reply differs by family and comes from the family's record
    // layout. It is set before the text is shown and before display_graphical tests its first
    // character.
    setLowerLineAlarm(rxBuffer[family::loaded().records.limitFlag]);
    ui::setText(handle(), panel::limitFlag, g_lowerLineAlarm);
    display_VI_Symbols();
}

void showAlmoMonitorFlags() { ui::setText(handle(), panel::limitFlag, g_lowerLineAlarm); }

void showKrt581MonitorFlags() { ui::setText(handle(), panel::alarmFlag, limitFlag); }

void showNoMonitorFlags() {}

bool monitorShowsSwitch()
{
    return g_bottomUnit == family::loaded().files.switchBottomLine;
}
