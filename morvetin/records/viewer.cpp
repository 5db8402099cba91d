/*
 * Lets the person pick a record file and look through it as graphs or as a table. getAndDisplay
 * drives it: it clears the last file's texts, loads the panel, opens the file by its kind, checks
 * the record count and has loadRecords fill the value arrays and extremes that the views show.
 * After that the callbacks change the record number, by cursor, button or typing, and read the
 * chosen record from the file again. The state is held in globals, above all viewFileHandle,
 * numberOfRecords, currentRecNo and f_record_offset, so one view is served at a time.
 */
#include "morvetin/records/viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "morvetin/link/display_text.h"
#include "morvetin/model/family.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/graph_labels.h"
#include "morvetin/records/decoding_steps.h"
#include "morvetin/records/record_decoding.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/record_layout.h"
#include "morvetin/records/vsymbols.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/print.h"
#include "platform/ui.h"

namespace {

constexpr const char* kRecordFilePattern = "*.log;*.imp;*.mon";
constexpr int kGraphPanel = 21;
constexpr int kTablePanel = 46;
constexpr int kGraphSelector = 24;
constexpr int kTableSelector = 11;

// Messages and captions.
constexpr int kExtensionText = 28;
constexpr int kAbortingOperation = 31;
constexpr int kNotCreatedHere = 308;

constexpr const char* kNoRecordsTitle = "File Error";
constexpr const char* kNoRecordsText = "     No records found \n     Aborting operation ";

// Controls of the graph view (panel 21).
namespace graphview {
constexpr int lowerGraph = 2;
constexpr int started = 3;
constexpr int finished = 4;
constexpr int count = 5;
constexpr int topMaximum = 6;
constexpr int topMinimum = 7;
constexpr int topValue = 8;
constexpr int bottomMaximum = 9;
constexpr int bottomMinimum = 10;
constexpr int fileName = 12;
constexpr int bottomValue = 13;
constexpr int recordTime = 14;
constexpr int dateStarted = 21;
constexpr int goTo = 23;
constexpr int rangeFlag = 24;
constexpr int instrumentSerial = 25;
constexpr int moduleSerial = 26;
constexpr int dateFinished = 27;
constexpr int upperGraph = 28;
}  // namespace graphview

// Controls of the table view (panel 46).
namespace tableview {
constexpr int fileName = 3;
constexpr int recordText = 4;
constexpr int count = 7;
constexpr int started = 8;
constexpr int finished = 9;
constexpr int topMaximum = 10;
constexpr int topMinimum = 11;
constexpr int bottomMaximum = 12;
constexpr int bottomMinimum = 13;
constexpr int dateStarted = 16;
constexpr int recordNumber = 17;
constexpr int rangeFlag = 18;
constexpr int instrumentSerial = 19;
constexpr int moduleSerial = 20;
constexpr int dateFinished = 21;
}  // namespace tableview

constexpr int kCursor = 1;
// Start values for the extremes in loadRecords: a first reading that lies between the two replaces
// both.
constexpr double kNoMaximum = -99999.99;
constexpr double kNoMinimum = 9999.9;
constexpr ui::Colour kPlotColour = 3;  // near black
// The graph arrays hold this many records, one place being kept for the
// leading point of event numbering.
constexpr int kViewerCapacity = kRecordTableSize - 1;
constexpr char kTooManyRecordsTitle[] = "File Size";
constexpr const char* kViewerSwitchAxis = "Off  Switch  On";

bool graphView() { return ui::panelResource(viewFileHandle) == kGraphPanel; }
bool isSecondHalfImport() { return g_fileType == kImpFile && g_importFileType == implayout::secondHalfImport; }
// Records of a 'C' import before this one are not counted or plotted.
int firstCountedRecord() { return isSecondHalfImport() ? numberOfRecords / 2 : 0; }
// In a 'C' import of 10 records this is 5 and firstCountedRecord is 5 too, so file records 5 to 9
// are the ones plotted.
int plottedCount() { return isSecondHalfImport() ? numberOfRecords / 2 : numberOfRecords; }
bool isSwitch() { return f_bottomUnit == family::of(f_instrumentID).files.switchBottomLine; }

std::string valueText(double value) { return textfmt::real(value); }
std::string bottomValueText(double value)
{
    // For a switch the second value is a state, not a measurement: exactly 0 reads "Off" and every
    // other value "On".
    if (isSwitch()) {
        return value == 0.0 ? "Off" : "On";
    }
    return valueText(value);
}

void setYName(int graph, std::string_view name)
{
    // setAxisLabels takes both names, so the x name is read first and handed back unchanged.
    // usesEventNumbering depends on that x name.
    const ui::Axes axes = ui::axes(viewFileHandle, graph);
    ui::setAxisLabels(viewFileHandle, graph, axes.xLabel, name);
}

// ---- opening and closing ----

void closeRecordFile()
{
    releaseRecordFile();
    f_fileOpen.clear();
    displayLogFile = 0;
}

void closeViewer()
{
    ui::discardPanel(viewFileHandle);
    viewFileHandle = 0;
    closeRecordFile();
}

// The message comes first, while the panel still stands; then panel and file go. The caller must
// return at once, because viewFileHandle is 0 afterwards.
void refuse(const std::string& title, const std::string& text)
{
    popups::message(title, text);
    closeViewer();
}

// Texts that not every file sets start empty rather than keep those of
// the file shown before.
void clearFileTexts()
{
    for (char* text : {f_timestarted, f_datestarted, f_timefinished, f_topUnitText, f_bottomUnitText}) {
        text[0] = '\0';
    }
    f_datefinished[0] = '\0';
    timedLoggingFormat[0] = '\0';
    forgetShownUnits();
}

std::string serialLabel(bool graph)
{
    const family::Files& files = family::of(f_instrumentID).files;
    return pMsg[graph ? files.serialGraphCaption : files.serialTableCaption];
}

void showSerials(bool graph)
{
    const int instrument = graph ? graphview::instrumentSerial : tableview::instrumentSerial;
    ui::setText(viewFileHandle, instrument, f_instrumentserialno);
    ui::setLabel(viewFileHandle, instrument, serialLabel(graph));
    ui::setText(viewFileHandle, graph ? graphview::moduleSerial : tableview::moduleSerial, f_pmserialno);
}

// The file's record count as the viewer can take it; false (with the
// reason shown) when there is nothing to show in the view. A file beyond
// the viewer's tables is shown up to them, and the person is told.
bool acceptRecordCount(bool graph)
{
    if (numberOfRecords < 0) {
        refuse(msgs[kFileErrorTitle], textfmt::join(msgs[kNotCreatedHere], "\n ", msgs[kAbortingOperation]));
        return false;
    }
    // A 'C' import of one record has nothing to plot.
    if (numberOfRecords == 0 || (graph && plottedCount() == 0)) {
        refuse(kNoRecordsTitle, kNoRecordsText);
        return false;
    }
    if (numberOfRecords > kViewerCapacity) {
        popups::message(kTooManyRecordsTitle, textfmt::join("Only the first ", textfmt::integer(kViewerCapacity), " of the ",
                                                            textfmt::integer(numberOfRecords), " records are shown"));
        // Lowering the global itself makes the reader, the plots, the table's stepping and the
        // shown count all stop at the same record.
        numberOfRecords = kViewerCapacity;
    }
    return true;
}

void fold(double value, double& minimum, double& maximum)
{
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
}

// Decodes the records in file order, and takes each one's two values from f_x and f_y before the
// next decode replaces them. The count must have passed acceptRecordCount, which keeps the array
// places in range.
void loadRecords(int mode)
{
    f_pr1max = kNoMaximum;
    f_timeAxis.clear();
    f_pr2max = kNoMaximum;
    f_pr1min = kNoMinimum;
    f_pr2min = kNoMinimum;
    const int first = firstCountedRecord();
    const RecordDecoder decoder(g_fileType);
    for (RecordReader records(f_fileOpen, numberOfRecords); records.next();) {
        const int i = records.index();
        decoder.decode(i, mode);
        // Done once, after record 0 of a log was decoded. The name has to be on the axis before
        // showGraphView asks usesEventNumbering.
        if (g_fileType == kLogFile && i == 0 && mode == kViewerGraphMode) {
            setViewerTimeAxis(timedLoggingFormat);
        }
        fold(f_x, f_pr1min, f_pr1max);
        // Without a second display the lower graph repeats the upper one, so its extremes follow
        // the top value and both graphs get the same y range.
        if (f_display2ndGraph == 0) {
            f_pr2min = f_pr1min;
            f_pr2max = f_pr1max;
        } else {
            fold(f_y, f_pr2min, f_pr2max);
        }
        if (i >= first) {
            // Places are counted from the first plotted record: in a 'C' import of 10 records,
            // file record 5 goes to place 0 and record 9 to place 4.
            datapoints[i - first] = f_x;
            datapoints_2nd_Dis[i - first] = f_y;
        }
    }
    // An import names its time axis as its last record (or the first of
    // its second half) is decoded.
    if (g_fileType == kImpFile && mode == kViewerGraphMode && !f_timeAxis.empty()) {
        setViewerTimeAxis(f_timeAxis);
    }
}

// ---- graph view ----

// Plots `count` values at x = 0, 1, ...; in event numbering behind a
// leading point 0. The points go to the graph as they are made, not copied.
void addPlot(int graph, const double* values, int count, bool events, ui::Colour colour)
{
    // Two values 7 and 8 become 0, 7, 8 at x = 0, 1, 2, so that event 1 stands at x = 1. This
    // needs one place more than the records, which kViewerCapacity leaves free in plottedPoints.
    if (events) {
        plottedPoints[0] = 0.0;
        std::copy(values, values + count, plottedPoints + 1);
        values = plottedPoints;
        ++count;
    }
    // A negative count gives an empty plot; converted to size_t as it is, it would ask for an
    // enormous vector.
    std::vector<ui::Point> points(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t k = 0; k < points.size(); ++k) {
        points[k] = {static_cast<double>(k), values[k]};
    }
    ui::addPlot(viewFileHandle, graph, std::move(points), colour);
}

void showGraphSummary()
{
    const int panel = viewFileHandle;
    const bool monitorFile = g_fileType == kMonFile;
    ui::setText(panel, graphview::count, textfmt::integer(plottedCount()));
    ui::setText(panel, graphview::topMinimum, valueText(f_pr1min));
    ui::setText(panel, graphview::rangeFlag, f_rangeFlag);
    ui::setText(panel, graphview::fileName, f_fileName);
    ui::setText(panel, graphview::started, f_timestarted);
    ui::setText(panel, graphview::dateStarted, f_datestarted);
    ui::setText(panel, graphview::finished, f_timefinished);
    ui::setText(panel, graphview::dateFinished, f_datefinished);
    // Shows the start time until gotoRecord1 puts in the time of the record gone to. A monitor
    // file shows blanks in both places.
    ui::setText(panel, graphview::recordTime, monitorFile ? "  " : f_timestarted);
    displayVSymbols(symbolOf(firstCountedRecord()), kViewerGraphSymbol);
    ui::setText(panel, graphview::topMaximum, valueText(f_pr1max));
}

// Tells event numbering from the name on the lower graph's x axis, by its first three characters.
// It therefore holds only after loadRecords, which may rename that axis for the file.
bool usesEventNumbering()
{
    const std::string event = std::string(msgs[kEventWord]).substr(0, 3);
    return ui::axes(viewFileHandle, graphview::lowerGraph).xLabel.substr(0, 3) == event;
}

void plotGraphs(bool events)
{
    const int panel = viewFileHandle;
    const int count = plottedCount();
    // Five records span 1 to 5 in event numbering, which leaves the leading point at x = 0 outside
    // the axis, and 0 to 4 otherwise.
    const double firstX = events ? 1.0 : 0.0;
    const double lastX = events ? count : count - 1;
    if (f_display2ndGraph != 0) {
        ui::setText(panel, graphview::bottomMaximum, valueText(f_pr2max));
        ui::setText(panel, graphview::bottomMinimum, valueText(f_pr2min));
        setYName(graphview::lowerGraph, isSwitch() ? kViewerSwitchAxis : f_bottomUnitText);
        addPlot(graphview::lowerGraph, datapoints_2nd_Dis, count, events, kPlotColour);
    }
    setYName(graphview::upperGraph, f_topUnitText);
    ui::setAxisRange(panel, graphview::upperGraph, firstX, lastX, f_pr1min, f_pr1max);
    ui::setAxisRange(panel, graphview::lowerGraph, firstX, lastX, f_pr2min, f_pr2max);
    const int perSecond = family::of(f_instrumentID).files.monRecordsPerSecond;
    // A monitor file may hold several records a second: with 4, the gain of 0.25 makes x = 8 read
    // as 2. Event numbers count records and are not scaled.
    if (!events && g_fileType == kMonFile && perSecond != 1) {
        ui::setXAxisGain(panel, graphview::upperGraph, 1.0 / perSecond, 1);
        ui::setXAxisGain(panel, graphview::lowerGraph, 1.0 / perSecond, 1);
    }
    // The number of the first plotted record. It must be set before the range of the goTo control
    // below and before plottedRecordNumber, fileRecordOf or topValueAt is used, since each of them
    // subtracts or adds it.
    f_record_offset = events ? 1 : 0;
    addPlot(graphview::upperGraph, datapoints, count, events, kPlotColour);
    ui::setRange(panel, graphview::goTo, f_record_offset, ui::maximum(panel, graphview::goTo));
    // The lower graph gets the top values as an invisible plot, the same values lowerValueAt
    // returns for its cursor when there is no second display.
    if (f_display2ndGraph == 0) {
        setYName(graphview::lowerGraph, f_topUnitText);
        addPlot(graphview::lowerGraph, datapoints, count, events, ui::kTransparent);
    }
}

// A record number of the graph view kept within the plotted records.
int plottedRecordNumber(double x)
{
    const int lowest = f_record_offset;
    const int highest = f_record_offset + plottedCount() - 1;
    // With five records in event numbering the limits are 1 and 5: a cursor at 0.7 is cut to 0 and
    // raised to 1, one at 9.2 gives 5. std::clamp needs highest not below lowest, which holds
    // because acceptRecordCount refuses a graph with nothing to plot.
    return std::clamp(static_cast<int>(std::trunc(x)), lowest, highest);
}

// Turns a number on the x axis into the record's index in the file. In event numbering of a 'C'
// import of 10 records, number 1 gives 1 - 1 + 5 = 5, the first plotted record.
int fileRecordOf(int number) { return number - f_record_offset + firstCountedRecord(); }

// The values the graphs plot for record number `number`.
double topValueAt(int number) { return datapoints[number - f_record_offset]; }
double lowerValueAt(int number)
{
    return f_display2ndGraph != 0 ? datapoints_2nd_Dis[number - f_record_offset] : topValueAt(number);
}

// Reads record `number` and shows its range flag, time and values.
void showRecordDetails(int number)
{
    const int panel = viewFileHandle;
    const int record = fileRecordOf(number);
    // The record is read before recdetails, and the flag and time are shown after it. The values
    // come from the arrays loadRecords filled, so the number must already lie within the plotted
    // records.
    readRecord(f_fileOpen, record);
    recdetails();
    ui::setText(panel, graphview::rangeFlag, f_rangeFlag);
    ui::setText(panel, graphview::recordTime, g_fileType == kMonFile ? "  " : f_recordtime);
    ui::setText(panel, graphview::topValue, valueText(topValueAt(number)));
    if (f_display2ndGraph != 0) {
        ui::setText(panel, graphview::bottomValue, bottomValueText(datapoints_2nd_Dis[number - f_record_offset]));
    }
}

// Puts both cursors on the same record, each at the height of its own graph's value, so that
// moving one takes the other along.
void placeCursors(int number)
{
    ui::setCursor(viewFileHandle, graphview::upperGraph, kCursor, number, topValueAt(number));
    ui::setCursor(viewFileHandle, graphview::lowerGraph, kCursor, number, lowerValueAt(number));
}

void showGraphView()
{
    alignYLabels(viewFileHandle, graphview::upperGraph, graphview::lowerGraph, f_pr1max, f_pr2max);
    showGraphSummary();
    const bool events = usesEventNumbering();
    plotGraphs(events);
    const ui::Point cursor = ui::cursor(viewFileHandle, graphview::upperGraph, kCursor);
    // Must follow plotGraphs, which sets the control's range and f_record_offset. gotoRecord1 then
    // reads the number back from this control to show the first record.
    ui::setValue(viewFileHandle, graphview::goTo, plottedRecordNumber(cursor.x));
    ui::setActiveControl(viewFileHandle, graphview::upperGraph);
    gotoRecord1();
}

// The record under a moved cursor of `graph`.
void followCursor(int graph)
{
    // A cursor let go between two records counts for the lower number; at x = 3.8 it is record
    // number 3, and placeCursors then draws it back onto that point.
    const int number = plottedRecordNumber(ui::cursor(viewFileHandle, graph, kCursor).x);
    ui::setValue(viewFileHandle, graphview::goTo, number);
    showRecordDetails(number);
    placeCursors(number);
    if (graph == graphview::lowerGraph || f_display2ndGraph != 0) {
        displayVSymbols(symbolOf(fileRecordOf(number)), kViewerGraphSymbol);
    }
    ui::setActiveControl(viewFileHandle, graph);
}

// ---- table view ----

using family::TableCut;
constexpr int kNoByte = family::kNoOffset;

// The two halves of a 'C' import, whatever the family.
constexpr TableCut kFirstHalfCut{20, 36, true, 52, kNoByte, false, kNoByte, kNoByte};
constexpr TableCut kSecondHalfCut{20, 35, false, 51, kNoByte, false, kNoByte, kNoByte};

const TableCut& tableCut(int recordNumber)
{
    if (isSecondHalfImport()) {
        // Record numbers start at 1 here: of 10 records, 1 to 5 take the first cut and 6 to 10 the
        // second.
        return recordNumber <= numberOfRecords / 2 ? kFirstHalfCut : kSecondHalfCut;
    }
    const family::Files& files = family::of(f_instrumentID).files;
    if (g_fileType == kLogFile) {
        return files.logCut;
    }
    return g_fileType == kImpFile ? files.importCut : files.monCut;
}

// Makes the two-line text of a record from bytes cut.from up to, not including, cut.end. It
// changes the bytes it is given, so the caller passes a copy.
std::string recordText(char* record, const TableCut& cut)
{
    if (cut.cleanFrom != kNoByte) {
        extractSDis(cut.cleanFrom, cut.cleanTo + 1, record);
    }
    constexpr int kMarkedBytes = 32;
    if (isSecondHalfImport()) {
        std::replace(record + cut.from, record + cut.from + kMarkedBytes, '\x11', ' ');
    }
    std::string text;
    for (int at = cut.from; at < cut.end; ++at) {
        // An inserted break goes in front of the byte at lineBreak and keeps it; otherwise the
        // break takes that byte's place. With from 20, lineBreak 36 and end 52, inserting gives
        // two lines of 16 characters, while replacing gives 16 and 15.
        if (at == cut.lineBreak && cut.insertBreak) {
            text += '\n';
        }
        // A NUL inside the record becomes a blank, so it cannot end the text early where it is
        // read as a C string, and the columns keep their places.
        const char byte = record[at] == '\0' ? ' ' : record[at];
        text += at == cut.lineBreak && !cut.insertBreak ? '\n' : byte;
    }
    return text;
}

void showTableView()
{
    const int panel = viewFileHandle;
    ui::setText(panel, tableview::count, textfmt::integer(plottedCount()));
    ui::setText(panel, tableview::topMinimum, valueText(f_pr1min));
    ui::setText(panel, tableview::rangeFlag, f_rangeFlag);
    ui::setText(panel, tableview::fileName, f_fileName);
    ui::setText(panel, tableview::started, f_timestarted);
    ui::setText(panel, tableview::dateStarted, f_datestarted);
    ui::setText(panel, tableview::finished, f_timefinished);
    ui::setText(panel, tableview::dateFinished, f_datefinished);
    // DisplayRec goes by currentRecNo and not by its argument, so the global must be set first.
    currentRecNo = 1;
    DisplayRec(1);
    ui::setText(panel, tableview::fileName, f_fileName);
    ui::setText(panel, tableview::topMaximum, valueText(f_pr1max));
    if (f_display2ndGraph != 0) {
        ui::setText(panel, tableview::bottomMaximum, valueText(f_pr2max));
        ui::setText(panel, tableview::bottomMinimum, valueText(f_pr2min));
    }
}

void showRecordNumber()
{
    ui::setValue(viewFileHandle, tableview::recordNumber, currentRecNo);
    DisplayRec(currentRecNo);
}

// ---- callbacks ----

void ViewGraphical(int, int, int) { getAndDisplay(kViewerGraphMode); }
void ViewTabler(int, int, int) { getAndDisplay(kViewerTableMode); }

int ViewGraph1C(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        followCursor(graphview::upperGraph);
    }
    return 0;
}

int viewGraph2C(int, int, int event, int, int)
{
    // Without a second display the lower graph has only its invisible plot, and its cursor is not
    // followed.
    if (event == ui::kEventCommit && f_display2ndGraph != 0) {
        followCursor(graphview::lowerGraph);
    }
    return 0;
}

int gotoRecord(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        gotoRecord1();
    }
    return 0;
}

int FileGraphPrint(int panel, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        print::printPanel(panel);
    }
    return 0;
}

void leaveGraphView()
{
    ui::discardPanel(viewFileHandle);
    viewFileHandle = 0;
    // displayLogFile is set by getAndDisplay once a file is open and cleared by closeRecordFile,
    // so the file is released only while one is marked as shown.
    if (displayLogFile != 0) {
        closeRecordFile();
    }
}

int FileGraphExit(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        leaveGraphView();
    }
    return 0;
}

int exitfilegraph(int, int event, int, int)
{
    if (event == ui::kEventClose) {
        leaveGraphView();
    }
    return 0;
}

int NextRec(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        // Goes round at the end: with 8 records, the one after 8 is 1. prevRec does the same the
        // other way, from 1 to 8.
        currentRecNo = currentRecNo + 1 > numberOfRecords ? 1 : currentRecNo + 1;
        showRecordNumber();
    }
    return 0;
}

int prevRec(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        currentRecNo = currentRecNo - 1 < 1 ? numberOfRecords : currentRecNo - 1;
        showRecordNumber();
    }
    return 0;
}

int Endviewrecord(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        closeViewer();
    }
    return 0;
}

int endviewrecord(int, int event, int, int)
{
    if (event == ui::kEventClose) {
        closeViewer();
    }
    return 0;
}

int viewRecordNum(int panel, int control, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    currentRecNo = static_cast<std::int32_t>(ui::numericValue(panel, control));
    // A number above the count goes back to record 1, in the control as well. One below 1 is
    // raised to 1 by the clamp in DisplayRec.
    if (currentRecNo > numberOfRecords) {
        currentRecNo = 1;
        ui::setValue(panel, control, currentRecNo);
    }
    DisplayRec(currentRecNo);
    return 0;
}

}  // namespace

// Opens a file in the view that `mode` names. Once the panel is loaded, every failure goes through
// refuse, which takes down the panel and releases the file, so no half-opened view stays behind.
void getAndDisplay(int mode)
{
    const bool graph = mode == kViewerGraphMode;
    displayLogFile = 0;
    f_alt_leak_test = 0;
    clearFileTexts();
    const std::optional<std::string> path =
        popups::selectFile(defaultPath, kRecordFilePattern, msgs[kViewFileTitle], false);
    // A cancelled choice leaves no view: the handle is 0 and no file is held.
    if (!path) {
        viewFileHandle = 0;
        return;
    }
    f_fileName = *path;
    f_fileOpen = *path;
    holdRecordFile(*path);
    viewFileHandle = ui::loadPanel(mainPanel, graph ? kGraphPanel : kTablePanel);
    loadPan(graph ? kGraphSelector : kTableSelector);
    ui::installPopup(viewFileHandle);
    const long long size = files::size(*path);
    if (size < 0) {
        refuse(msgs[kFileErrorTitle], msgs[kCannotGetSize]);
        return;
    }
    // f_fileSize has 32 bits, so a file of 3,000,000,000 bytes is noted as 2,147,483,647.
    // openByKind gets the full size.
    f_fileSize = static_cast<std::int32_t>(std::min<long long>(size, std::numeric_limits<std::int32_t>::max()));
    const int kind = fileKindByName(*path, false);
    if (kind == 0) {
        refuse(msgs[kFileExtensionTitle], msgs[kExtensionText]);
        return;
    }
    openByKind(kind, *path, size);
    // The serial numbers and the record count are read from globals, so both steps come after
    // openByKind.
    showSerials(graph);
    displayLogFile = 1;
    if (!acceptRecordCount(graph)) {
        return;
    }
    loadRecords(mode);
    if (graph) {
        showGraphView();
    } else {
        showTableView();
    }
}

// Shows the record currentRecNo names; the argument is not used. The table's buttons, its number
// control and showTableView all come through here.
void DisplayRec(int)
{
    if (numberOfRecords <= 0) {
        return;
    }
    // The limits are in order only because a count of 0 or less has returned above.
    currentRecNo = std::clamp(currentRecNo, 1, numberOfRecords);
    const int index = currentRecNo - 1;
    readRecord(f_fileOpen, index);
    char record[kReadBufferSize];
    // recordText blanks and cleans bytes in place, so it works on a copy and readBuffer keeps the
    // record as it was read.
    std::memcpy(record, readBuffer, sizeof record);
    const TableCut& cut = tableCut(currentRecNo);
    ui::setText(viewFileHandle, tableview::recordText, recordText(record, cut));
    if (cut.rangeFlag != kNoByte) {
        f_rangeFlag[0] = record[cut.rangeFlag];
        f_rangeFlag[1] = '\0';
        ui::setText(viewFileHandle, tableview::rangeFlag, f_rangeFlag);
    }
    if (cut.symbol) {
        displayVSymbols(symbolOf(index), kViewerTableSymbol);
    }
}

void gotoRecord1()
{
    const int panel = viewFileHandle;
    const int typed = static_cast<int>(ui::numericValue(panel, graphview::goTo));
    int number = typed;
    // A number outside the plotted records goes to the first one, not to the nearest as with a
    // cursor: of five records in event numbering, 9 gives 1.
    if (typed < f_record_offset || typed > f_record_offset + plottedCount() - 1) {
        number = f_record_offset;
        ui::setValue(panel, graphview::goTo, number);
    }
    showRecordDetails(number);
    displayVSymbols(symbolOf(fileRecordOf(number)), kViewerGraphSymbol);
    placeCursors(number);
    if (f_display2ndGraph != 0) {
        ui::setActiveControl(panel, graphview::lowerGraph);
    }
    ui::setActiveControl(panel, graphview::upperGraph);
}

void setViewerTimeAxis(std::string_view name)
{
    // Does nothing unless the graph view is open, because the table panel has no such graph and a
    // handle may be left from a panel that is gone.
    if (viewFileHandle <= 0 || !ui::panelExists(viewFileHandle) || !graphView()) {
        return;
    }
    const ui::Axes axes = ui::axes(viewFileHandle, graphview::lowerGraph);
    ui::setAxisLabels(viewFileHandle, graphview::lowerGraph, name, axes.yLabel);
}

void registerViewerCallbacks()
{
    setUnitsDecodedListener(setUnitTypeFile);
    ui::registerMenuCallback("ViewGraphical", ViewGraphical);
    ui::registerMenuCallback("ViewTabler", ViewTabler);
    ui::registerControlCallback("ViewGraph1C", ViewGraph1C);
    ui::registerControlCallback("viewGraph2C", viewGraph2C);
    ui::registerControlCallback("gotoRecord", gotoRecord);
    ui::registerControlCallback("FileGraphPrint", FileGraphPrint);
    ui::registerControlCallback("FileGraphExit", FileGraphExit);
    ui::registerPanelCallback("exitfilegraph", exitfilegraph);
    ui::registerControlCallback("NextRec", NextRec);
    ui::registerControlCallback("prevRec", prevRec);
    // This name and the panel callback below differ only in the case of the first letter. The
    // control's ends the view on a commit, the panel's on the close event.
    ui::registerControlCallback("Endviewrecord", Endviewrecord);
    ui::registerPanelCallback("endviewrecord", endviewrecord);
    ui::registerControlCallback("viewRecordNum", viewRecordNum);
}
