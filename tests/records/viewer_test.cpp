// The record viewer through the main menu bar: a stored file in the table
// view (panel 46) and the graph view (panel 21), its navigation and its
// refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"
#include "platform/files.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "tests/records/records_fixture.h"

namespace {

using recordstest::bytesOf;
using recordstest::headerOf;
using recordstest::RecordsTest;

// Items of the RX3PRO menu bar (7).
constexpr int kViewGraphical = 11;
constexpr int kViewText = 12;

// Controls of the table view.
constexpr int kRecordText = 4;
constexpr int kNext = 5;
constexpr int kPrevious = 6;
constexpr int kTableCount = 7;
constexpr int kTableRecordNumber = 17;
constexpr int kTableFlag = 18;
constexpr int kTableSerial = 19;
constexpr int kTableClose = 2;

// Controls of the graph view.
constexpr int kLowerGraph = 2;
constexpr int kGraphCount = 5;
constexpr int kTopValue = 8;
constexpr int kGraphCancel = 11;
constexpr int kBottomValue = 13;
// Holds a position on the x axis, not a count: it starts at 0 where records are plotted by time
// and at 1 where they are numbered as events.
constexpr int kGoTo = 23;
constexpr int kGraphPrint = 22;
constexpr int kUpperGraph = 28;

// An RX3 IS .log record: time, date, display text and range flag.
std::string rx3isLogRecord(const std::string& time, const std::string& top, char flag)
{
    // The table view reads the display text back as two lines: fifteen characters from offset 17,
    // a line break, then fifteen from offset 33. So "bar" at 26 lands in column 9 of the first
    // line and "12.0" at 37 in column 4 of the second. Moving a field here changes the text that
    // view is expected to show.
    return bytesOf(55, {{1, time},
                        {10, "010224"},
                        {17, top},
                        {26, "bar"},
                        {33, "X"},
                        {34, "mA"},
                        {37, "12.0"},
                        {51, std::string(1, flag)}});
}

// A .log file of the VLM, ALMO or KRT581 with the given top and bottom values.
std::string readingLog(char family, char bottomSelection,
                       const std::vector<std::pair<std::string, std::string>>& values)
{
    // The family digit leads the header, and the viewer takes the model from it, not from the main
    // window. The bottom selection at offset 109 decides how the lower line is read: with '5' a
    // KRT581 shows it as a switch.
    std::string bytes = headerOf(family, {{85, "UNIT-42"}, {108, "0"}, {109, std::string(1, bottomSelection)}});
    // One digit is appended to "10:00:0", so the time keeps its eight characters for up to ten
    // values; an eleventh would give "10:00:010". Each record gets its own time, by which the
    // tests tell which one is shown.
    int second = 0;
    for (const auto& [top, bottom] : values) {
        bytes += bytesOf(
            68, {{0, top}, {23, bottom}, {35, " "}, {39, "10:00:0" + std::to_string(second++)}, {48, "01/02/2024"}});
    }
    return bytes + std::string(1, '\0');
}

using Points = std::vector<std::pair<double, double>>;

// Pairs have == and can be printed by gtest, so a whole plot can be compared with a literal list
// in one expectation.
Points pointsOf(const std::vector<ui::Point>& points)
{
    Points pairs;
    for (const ui::Point& point : points) {
        pairs.emplace_back(point.x, point.y);
    }
    return pairs;
}

// Starts each test with the main window open and no view. The tests then go through the menu:
// view() opens a file, controls are set and committed on viewFileHandle, and values are read back.
// A view is closed before another opens, since the viewer keeps a single handle, which a closed
// view leaves at 0.
class RecordViewer : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        shelltest::openMainWindow(1);
    }

    // Chooses `path` in the file popup of the viewer's menu item.
    void view(int item, const std::string& path)
    {
        // The path must be queued before the menu item is chosen: the popup opens and is answered
        // inside selectMenu, and by the time that returns the view is loaded or refused.
        chooseFile(path);
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, item));
    }
    static std::string text(int control) { return ui::textValue(viewFileHandle, control); }
    static Points upperPlot() { return pointsOf(ui::graphPlots(viewFileHandle, kUpperGraph).at(0).points); }
};

TEST_F(RecordViewer, TableViewStepsThroughTheRecords)
{
    const std::string path = storeFile(
        "steps.log", headerOf('8', {{82, "IS-SERIAL"}, {112, "8"}}) + rx3isLogRecord("10:00:00", "1.5", '*') +
                         rx3isLogRecord("10:00:01", "2.5", ' ') + rx3isLogRecord("10:00:02", "3.5", '>') + " ");
    view(kViewText, path);
    ASSERT_EQ(ui::panelResource(viewFileHandle), 46);
    EXPECT_TRUE(ui::panelIsPopup(viewFileHandle));
    EXPECT_EQ(text(kTableCount), "3");
    EXPECT_EQ(text(kTableSerial), "IS-SERIAL");
    EXPECT_EQ(ui::label(viewFileHandle, kTableSerial), "RX3 Pro S/No:");
    EXPECT_EQ(text(3), path);
    EXPECT_EQ(text(kRecordText), "1.5      bar   \nXmA 12.0       ");
    EXPECT_EQ(text(kTableFlag), "*");
    EXPECT_EQ(text(8), "10:00:00");
    EXPECT_EQ(text(9), "10:00:02");

    ASSERT_TRUE(ui::commit(viewFileHandle, kNext));
    EXPECT_EQ(ui::numericValue(viewFileHandle, kTableRecordNumber), 2);
    EXPECT_EQ(text(kRecordText).substr(0, 3), "2.5");
    ASSERT_TRUE(ui::commit(viewFileHandle, kNext));
    ASSERT_TRUE(ui::commit(viewFileHandle, kNext));
    EXPECT_EQ(ui::numericValue(viewFileHandle, kTableRecordNumber), 1) << "next on the last record shows the first";
    ASSERT_TRUE(ui::commit(viewFileHandle, kPrevious));
    EXPECT_EQ(text(kRecordText).substr(0, 3), "3.5") << "previous on the first record shows the last";
    EXPECT_EQ(text(kTableFlag), ">");

    // With three records 9 is out of range, and on the commit the view goes to record 1 rather
    // than stopping at 3.
    ui::setValue(viewFileHandle, kTableRecordNumber, 9);
    ASSERT_TRUE(ui::commit(viewFileHandle, kTableRecordNumber));
    EXPECT_EQ(ui::numericValue(viewFileHandle, kTableRecordNumber), 1) << "a number past the last shows the first";
    EXPECT_EQ(text(kRecordText).substr(0, 3), "1.5");

    ASSERT_TRUE(ui::commit(viewFileHandle, kTableClose));
    EXPECT_EQ(viewFileHandle, 0);
    EXPECT_EQ(displayLogFile, 0);
    EXPECT_TRUE(popups::takeShown().size() == 1) << "only the file popup";
}

TEST_F(RecordViewer, GraphViewPlotsBothLinesAndFollowsTheCursor)
{
    view(kViewGraphical, storeFile("vlm.log", readingLog('2', '0', {{"1.0", "5.0"}, {"2.0", "6.0"}, {"3.0", "4.0"}})));
    ASSERT_EQ(ui::panelResource(viewFileHandle), 21);
    EXPECT_EQ(text(kGraphCount), "3");
    EXPECT_EQ(ui::label(viewFileHandle, 25), "VLM S/No.:");
    EXPECT_EQ(text(6), "3.000000");
    EXPECT_EQ(text(7), "1.000000");
    EXPECT_EQ(text(9), "6.000000");
    EXPECT_EQ(text(10), "4.000000");
    EXPECT_EQ(upperPlot(), (Points{{0, 1}, {1, 2}, {2, 3}})) << "timed numbering from 0";
    EXPECT_EQ(pointsOf(ui::graphPlots(viewFileHandle, kLowerGraph).at(0).points), (Points{{0, 5}, {1, 6}, {2, 4}}));
    const ui::Axes axes = ui::axes(viewFileHandle, kUpperGraph);
    EXPECT_EQ(axes.yLabel, "bar   ");
    EXPECT_EQ(std::vector<double>({axes.xMin, axes.xMax, axes.yMin, axes.yMax}), std::vector<double>({0, 2, 1, 3}));
    EXPECT_EQ(ui::axes(viewFileHandle, kLowerGraph).yLabel, "Max   ");
    EXPECT_EQ(ui::minimum(viewFileHandle, kGoTo), 0);
    EXPECT_EQ(text(kTopValue), "1.000000") << "the first record is shown";
    EXPECT_EQ(text(14), "10:00:00");

    // The cursor lands between two records. 1.7 selects record 1, since the fraction is dropped;
    // rounding would give 2.
    ui::setCursor(viewFileHandle, kUpperGraph, 1, 1.7, 0);
    ASSERT_TRUE(ui::commit(viewFileHandle, kUpperGraph));
    EXPECT_EQ(ui::numericValue(viewFileHandle, kGoTo), 1);
    EXPECT_EQ(text(kTopValue), "2.000000");
    EXPECT_EQ(text(kBottomValue), "6.000000");
    EXPECT_EQ(text(14), "10:00:01");
    // The cursor of the other graph is moved to the same record, onto its plotted point (1, 6), so
    // both graphs mark one moment.
    EXPECT_EQ(ui::cursor(viewFileHandle, kLowerGraph, 1).x, 1);
    EXPECT_EQ(ui::cursor(viewFileHandle, kLowerGraph, 1).y, 6);

    ui::setCursor(viewFileHandle, kLowerGraph, 1, 40, 0);
    ASSERT_TRUE(ui::commit(viewFileHandle, kLowerGraph));
    EXPECT_EQ(ui::numericValue(viewFileHandle, kGoTo), 2) << "a cursor beyond the records stays on the last";

    // A typed number acts differently from a cursor: 3, one past the last position, goes round to
    // 0 instead of stopping at 2.
    ui::setValue(viewFileHandle, kGoTo, 3);
    ASSERT_TRUE(ui::commit(viewFileHandle, kGoTo));
    EXPECT_EQ(ui::numericValue(viewFileHandle, kGoTo), 0) << "one past the last wraps to the first";
    EXPECT_EQ(text(kTopValue), "1.000000");

    ASSERT_TRUE(ui::commit(viewFileHandle, kGraphPrint));
    EXPECT_EQ(print::takePrinted().size(), 1u);
    ASSERT_TRUE(ui::commit(viewFileHandle, kGraphCancel));
    EXPECT_EQ(viewFileHandle, 0);
    EXPECT_EQ(displayLogFile, 0);
}

// The graph whose maximum is the shorter text takes more decimals, so both
// columns of y labels are as wide.
TEST_F(RecordViewer, YLabelsOfBothGraphsTakeTheSameWidth)
{
    // The decimals follow from the text of each graph's maximum. With three decimals "245.500" has
    // seven characters and "1.500" five, so the shorter takes two more and becomes "1.50000". For
    // 3.0 and 6.0 both texts have five characters and both graphs stay at three decimals.
    struct Case {
        const char* top;
        const char* bottom;
        int upperDecimals;
        int lowerDecimals;
    };
    for (const Case& c : {Case{"245.5", "1.5", 3, 5}, Case{"1.5", "245.5", 5, 3}, Case{"3.0", "6.0", 3, 3}}) {
        view(kViewGraphical, storeFile("vlm.log", readingLog('2', '0', {{c.top, c.bottom}})));
        EXPECT_EQ(ui::axes(viewFileHandle, kUpperGraph).yPrecision, c.upperDecimals) << c.top;
        EXPECT_EQ(ui::axes(viewFileHandle, kLowerGraph).yPrecision, c.lowerDecimals) << c.top;
        ASSERT_TRUE(ui::commit(viewFileHandle, kGraphCancel));
    }
}

TEST_F(RecordViewer, TheShownFileIsHeldOpenUntilTheViewCloses)
{
    const std::string path =
        storeFile("held.log", readingLog('2', '0', {{"1.0", "5.0"}, {"2.0", "6.0"}, {"3.0", "4.0"}}));
    view(kViewGraphical, path);
    // Removing the file while it is shown tells a held file from one opened again by its path: the
    // second way would fail at the next record.
    ASSERT_TRUE(files::remove(path));
    ui::setCursor(viewFileHandle, kUpperGraph, 1, 2, 0);
    ASSERT_TRUE(ui::commit(viewFileHandle, kUpperGraph));
    EXPECT_EQ(text(14), "10:00:02") << "the record is read from the file held open";
    ASSERT_TRUE(ui::commit(viewFileHandle, kGraphCancel));

    view(kViewGraphical, storeFile("other.log", readingLog('2', '0', {{"7.0", "8.0"}})));
    EXPECT_EQ(text(kTopValue), "7.000000") << "the next file is read, not the one held before";
}

// Names are UTF-8 on disk: the program's name for a file that another
// program named with accents opens it, and one the program writes itself
// stands on disk in UTF-8.
TEST_F(RecordViewer, AccentedNamesOpenTheirFiles)
{
    const std::filesystem::path data = files::map(recordstest::kDataFolder);
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before the viewer opens it.
    std::ofstream(data / "essai-\xC3\xA9t\xC3\xA9.log", std::ios::binary)
        << readingLog('2', '0', {{"1.0", "5.0"}, {"2.0", "6.0"}});
    // Here the accented letter is the single byte E9, while the name on disk has the two bytes C3
    // A9, so the file is found only if the name is converted on the way.
    view(kViewGraphical, recordstest::kDataFolder + "essai-\xE9t\xE9.log");
    EXPECT_EQ(upperPlot(), (Points{{0, 1}, {1, 2}}));
    ASSERT_TRUE(ui::commit(viewFileHandle, kGraphCancel));

    // The literal is split because e is a hexadecimal digit: in one piece it would be taken into
    // the escape before it. The name on disk below is split for the same reason.
    view(kViewText, storeFile("journ\xE9" "e.log", readingLog('2', '0', {{"7.0", "8.0"}})));
    EXPECT_TRUE(std::filesystem::exists(data / "journ\xC3\xA9" "e.log"));
    EXPECT_EQ(text(kTableCount), "1");
}

TEST_F(RecordViewer, KeyedLogUsesEventNumbering)
{
    // The explicit length 6 keeps the zero byte after "event"; built from the literal alone, the
    // string would end at five characters.
    std::string bytes = headerOf('1', {{57, std::string("event\0", 6)}, {112, "<"}});
    for (const char* top : {"1.0", "2.0"}) {
        bytes += bytesOf(57, {{0, "120000"}, {6, "010224"}, {13, top}, {22, "bar"}, {48, "<"}});
    }
    view(kViewGraphical, storeFile("keyed.log", bytes + " "));
    // Event numbers start at 1, so a point at 0 fills the front of the plot and the two records
    // stand at 1 and 2. The axis minimum of 1 keeps that filler out of sight, and the go-to
    // control starts at 1 as well.
    EXPECT_EQ(upperPlot(), (Points{{0, 0}, {1, 1}, {2, 2}})) << "one leading point";
    EXPECT_EQ(ui::axes(viewFileHandle, kUpperGraph).xMin, 1);
    EXPECT_EQ(ui::minimum(viewFileHandle, kGoTo), 1);
    EXPECT_EQ(ui::numericValue(viewFileHandle, kGoTo), 1);
    const auto lower = ui::graphPlots(viewFileHandle, kLowerGraph);
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower[0].colour, ui::kTransparent) << "no bottom line: the top values, not shown";
}

TEST_F(RecordViewer, SecondHalfImportPlotsHalfAndListsAll)
{
    // With 'C' at offset 75 an import counts half of its records: 11 / 2 gives 5 in whole numbers.
    std::string bytes = headerOf('1', {{75, "C"}, {164, "<"}});
    for (int k = 0; k < 11; ++k) {
        bytes += bytesOf(58, {{6, "1200" + std::string(k < 10 ? "0" : "") + std::to_string(k)},
                              {12, "010224"},
                              {20, std::to_string(k) + ".0"}});
    }
    const std::string path = storeFile("half.imp", bytes + " ");
    view(kViewGraphical, path);
    EXPECT_EQ(text(kGraphCount), "5");
    // Five records plus the leading point of event numbering make six. Each top value equals its
    // record's index, so 9.0 at the end shows that record 10 is left out of the plot.
    EXPECT_EQ(upperPlot().size(), 6u);
    EXPECT_EQ(upperPlot().back().second, 9.0) << "records 5 to 9";
    EXPECT_EQ(ui::axes(viewFileHandle, kLowerGraph).xLabel, "event");
    ASSERT_TRUE(ui::commit(viewFileHandle, kGraphCancel));

    view(kViewText, path);
    EXPECT_EQ(text(kTableCount), "5");
    // The count says 5, yet stepping back from the record first shown reaches number 11, whose top
    // value is 10.0.
    ASSERT_TRUE(ui::commit(viewFileHandle, kPrevious));
    EXPECT_EQ(ui::numericValue(viewFileHandle, kTableRecordNumber), 11);
    EXPECT_EQ(text(kRecordText).substr(0, 4), "10.0");
    ASSERT_TRUE(ui::commit(viewFileHandle, kTableClose));

    // A header of 513 bytes and one record of 58. Half of one is zero in whole numbers, so the
    // graph view refuses the file as having no records.
    const std::string single = storeFile("single.imp", bytes.substr(0, 513 + 58) + " ");
    popups::takeShown();
    view(kViewGraphical, single);
    EXPECT_EQ(popups::takeShown().back().request.text, "     No records found \n     Aborting operation ")
        << "one record of a 'C' import leaves nothing to plot";
    EXPECT_EQ(viewFileHandle, 0);
}

TEST_F(RecordViewer, Krt581SwitchShowsOffAndOn)
{
    // Selection '5' makes the bottom value a switch: 0.0 reads Off and 1.0 reads On, and the axis
    // carries the two words in place of a unit.
    view(kViewGraphical, storeFile("switch.log", readingLog('9', '5', {{"1.0", "0.0"}, {"2.0", "1.0"}})));
    EXPECT_EQ(ui::axes(viewFileHandle, kLowerGraph).yLabel, "Off  Switch  On");
    EXPECT_EQ(ui::label(viewFileHandle, 25), "KRT581 S/No:");
    EXPECT_EQ(text(kBottomValue), "Off");
    ui::setValue(viewFileHandle, kGoTo, 1);
    ASSERT_TRUE(ui::commit(viewFileHandle, kGoTo));
    EXPECT_EQ(text(kBottomValue), "On");
}

TEST_F(RecordViewer, VlmMonitorFileCountsHalfSeconds)
{
    std::string bytes = headerOf('2', {{108, "0"}, {109, "0"}});
    for (const char* top : {"1.0", "2.0", "3.0"}) {
        bytes += bytesOf(50, {{0, top}, {23, "0.5"}});
    }
    view(kViewGraphical, storeFile("vlm.mon", bytes));
    const ui::Axes axes = ui::axes(viewFileHandle, kUpperGraph);
    // The gain scales the axis labels, not the points: position 2 is labelled 2 x 0.5 = 1.0. One
    // decimal is needed to show the halves.
    EXPECT_EQ(axes.xGain, 0.5);
    EXPECT_EQ(axes.xPrecision, 1);
    EXPECT_EQ(text(14), "  ") << "monitor records carry no time";
}

// A file shows its own unit in the unit boxes of either view, whatever the
// viewer showed before: an RX3PRO monitor file after a log in psi.
TEST_F(RecordViewer, EachFileShowsItsOwnUnitWhateverWasViewedBefore)
{
    // The unit sits at offset 11 in this monitor record and at 22 in the log record below. One
    // says bar and the other psi, so a unit kept from the earlier view would show.
    const std::string monitor =
        storeFile("pro.mon", headerOf('1') + bytesOf(50, {{2, "1.000"}, {11, "bar"}, {36, " "}, {41, "9"}}));
    const std::string log = storeFile(
        "pro.log", headerOf('1') +
                       bytesOf(57, {{0, "100000"}, {6, "010224"}, {13, "2.5"}, {22, "psi"}, {47, " "}, {48, "9"}}) +
                       " ");
    const std::vector<int> graphUnits = {15, 16, 19};
    const std::vector<int> tableUnits = {14};
    struct Case {
        const char* name;
        bool logBefore;
        int item;
        const std::vector<int>& units;
    };
    const Case cases[] = {
        {"table view alone", false, kViewText, tableUnits},
        {"table view after a log", true, kViewText, tableUnits},
        {"graph view alone", false, kViewGraphical, graphUnits},
        {"graph view after a log", true, kViewGraphical, graphUnits},
    };
    // Picks the close control by the panel that is open, since control 2 closes the table view but
    // is the lower graph in the graph view.
    const auto close = [] {
        ASSERT_TRUE(ui::commit(viewFileHandle, ui::panelResource(viewFileHandle) == 21 ? kGraphCancel : kTableClose));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.logBefore) {
            view(kViewGraphical, log);
            // Confirms that psi was really on show; without it the bar expected below would prove
            // nothing about leftovers.
            ASSERT_EQ(text(graphUnits[0]), "psi");
            close();
        }
        view(c.item, monitor);
        for (const int box : c.units) {
            EXPECT_EQ(text(box), "bar") << "unit box " << box;
        }
        close();
    }
}

TEST_F(RecordViewer, FilesThatCannotBeShownAreRefused)
{
    struct Case {
        std::string name;
        std::string bytes;
        std::string title;
        std::string message;
    };
    // The cases are a wrong extension, a log cut to 513 - 57 = 456 bytes, a header with no record
    // after it, a single byte, and a file that does not exist, marked by the empty name.
    const std::vector<Case> cases = {
        {"notes.txt", headerOf('1'), "File Extension", "Must be .imp, .log  or .mon"},
        {"short.log", headerOf('1').substr(0, 513 - 57), "File Error",
         "File was not created on Morvetin\n Aborting Operation"},
        {"empty.log", headerOf('1') + " ", "File Error", "     No records found \n     Aborting operation "},
        {"tiny.mon", "x", "File Error", "File was not created on Morvetin\n Aborting Operation"},
        {"", "", "File Error", "Cannot get size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.name.empty() ? recordstest::kDataFolder + "missing.log" : storeFile(c.name, c.bytes);
        for (const int item : {kViewGraphical, kViewText}) {
            // Starts the list afresh, so that entry 0 is the file popup and entry 1 the refusal.
            popups::takeShown();
            view(item, path);
            const auto shown = popups::takeShown();
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1].request.title, c.title);
            EXPECT_EQ(shown[1].request.text, c.message);
            EXPECT_EQ(viewFileHandle, 0);
            EXPECT_EQ(displayLogFile, 0);
            EXPECT_EQ(ui::panelHandles().size(), 1u) << "only the main panel is left";
        }
    }
}

TEST_F(RecordViewer, TheNamesOwnExtensionDecidesTheKind)
{
    // The same bytes are stored under three names, so the kind can come from the name alone: 3 for
    // .imp and 2 for .log, by the last extension and in capitals too.
    std::string bytes = headerOf('1', {{164, "<"}});
    bytes += bytesOf(58, {{6, "120000"}, {20, "1.0"}});
    view(kViewText, storeFile("x.log.imp", bytes + " "));
    EXPECT_EQ(g_fileType, 3);
    ASSERT_TRUE(ui::close(viewFileHandle));
    EXPECT_EQ(viewFileHandle, 0);

    view(kViewText, storeFile("x.imp.log", bytes + " "));
    EXPECT_EQ(g_fileType, 2);
    ASSERT_TRUE(ui::close(viewFileHandle));

    chooseFile(storeFile("UPPER.LOG", bytes + " "));
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kViewText));
    EXPECT_EQ(g_fileType, 2);
}

// Files of any bytes at all: each view opens them or refuses them, and
// every way through them stays within the file and the viewer's tables.
TEST_F(RecordViewer, DamagedFilesAreShownOrRefusedWithoutHarm)
{
    unsigned seed = 7;
    // A linear congruential generator with a fixed seed, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, and bits 16 to 23 are taken because the lowest bits of such
    // a generator repeat quickly. The seed is captured by reference, so each file gets new bytes.
    auto randomBytes = [&seed](std::size_t count) {
        std::string bytes(count, ' ');
        for (char& byte : bytes) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<char>((seed >> 16) & 0xFF);
        }
        return bytes;
    };
    for (const char* extension : {".log", ".imp", ".mon"}) {
        for (const char digit : {'0', '1', '2', '3', '6', '7', '8', '9', '\xFF'}) {
            SCOPED_TRACE(std::string(extension) + digit);
            // 513 + 7 x 58 + 3 = 922 bytes: a header, seven records of 58 and three bytes that
            // make no full one.
            std::string bytes = randomBytes(513 + 7 * 58 + 3);
            bytes[0] = digit;
            bytes[75] = 'C';
            const std::string path = storeFile(std::string("damaged") + extension, bytes);
            view(kViewText, path);
            ASSERT_TRUE(ui::commit(viewFileHandle, kPrevious));
            ASSERT_TRUE(ui::commit(viewFileHandle, kNext));
            ui::setValue(viewFileHandle, kTableRecordNumber, -5);
            ASSERT_TRUE(ui::commit(viewFileHandle, kTableRecordNumber));
            ASSERT_TRUE(ui::commit(viewFileHandle, kTableClose));
            view(kViewGraphical, path);
            ui::setCursor(viewFileHandle, kUpperGraph, 1, -3, 0);
            ASSERT_TRUE(ui::commit(viewFileHandle, kUpperGraph));
            ui::setCursor(viewFileHandle, kLowerGraph, 1, 1e9, 0);
            ui::commit(viewFileHandle, kLowerGraph);
            ui::setValue(viewFileHandle, kGoTo, -2);
            ASSERT_TRUE(ui::commit(viewFileHandle, kGoTo));
            // Checks the lower bound alone, because the numbering starts at 0 or at 1 depending on
            // the file.
            EXPECT_GE(ui::numericValue(viewFileHandle, kGoTo), 0);
            ASSERT_TRUE(ui::commit(viewFileHandle, kGraphCancel));
            EXPECT_EQ(ui::panelHandles().size(), 1u);
        }
    }
}

TEST_F(RecordViewer, AFileBeyondTheTablesShowsItsFirstRecordsAndSaysSo)
{
    // One more than the 99999 records a view shows, so exactly one is left out.
    constexpr int kRecords = 100000;
    const std::string record = bytesOf(68, {{0, "1.000"}, {23, "2.000"}, {35, " "}, {39, "10:00:00"}, {48, "01/02/2024"}});
    std::string bytes = headerOf('2', {{85, "UNIT-42"}, {108, "0"}, {109, "0"}});
    bytes.reserve(bytes.size() + record.size() * kRecords + 1);
    for (int i = 0; i < kRecords; ++i) {
        bytes += record;
    }
    const std::string path = storeFile("big.log", bytes + '\0');
    struct Case {
        int item;
        int countControl;
    };
    for (const Case& c : {Case{kViewGraphical, kGraphCount}, Case{kViewText, kTableCount}}) {
        SCOPED_TRACE(c.item);
        view(c.item, path);
        const auto shown = popups::takeShown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].request.title, "File Size");
        EXPECT_EQ(shown[1].request.text, "Only the first 99999 of the 100000 records are shown");
        EXPECT_EQ(text(c.countControl), "99999");
        ASSERT_TRUE(ui::close(viewFileHandle));
    }
}

TEST_F(RecordViewer, CancelledFilePopupOpensNothing)
{
    // No path is queued, so the popup comes back without a file; neither a handle nor a panel may
    // be left from it.
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kViewGraphical));
    EXPECT_EQ(viewFileHandle, 0);
    EXPECT_EQ(ui::panelHandles().size(), 1u);
}

}  // namespace
