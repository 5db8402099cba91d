/*
 * Drives the graph and text monitors against simulated instruments and checks the panel, the
 * stored series and the .mon file that a save writes. The Monitor tests go in through menu items,
 * buttons and scan ticks, while the MonitorGraph tests load the panel themselves, set the reading
 * globals by hand and call the drawing step directly. Both work on global state such as
 * numOfMonReadings, displayMode and the panel handle. Popups take their answers from a queue, so
 * an answer has to be pushed before the action that opens its popup, and in the order the popups
 * appear.
 */
#include "morvetin/records/monitor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "morvetin/app/going_online.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/session_views.h"
#include "sim/rx3pro.h"
#include "sim/vlm.h"
#include "tests/records/monitor_probe.h"
#include "tests/shell/live_fixture.h"

namespace {

namespace mp = monitorpanel;

constexpr int kGraphicalItem = 5;
constexpr int kTextItem = 6;
// A path in the program's own form: SetUp maps it before handing it to std::filesystem, while the
// files:: calls take it as it stands.
const std::string kDataFolder = "c:\\morvetin\\data\\";

class Monitor : public livetest::LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        registerMonitorCallbacks();
        std::filesystem::create_directories(files::map(kDataFolder));
        // The fixture keeps its own reference to the queue, so a test can go on adding answers
        // after the popups have been pointed at it.
        answers_ = std::make_shared<popups::QueueAnswerer>();
        popups::setAnswerer(answers_);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse order: the answerer goes first, so popups raised while the base
        // fixture shuts down no longer draw on this test's queue.
        popups::setAnswerer(nullptr);
        LiveTest::TearDown();
    }

    // Returns the same object that was connected, so a test can change the reading between ticks
    // and look at what the instrument received.
    template <typename Instrument>
    std::shared_ptr<Instrument> attach(int family)
    {
        auto instrument = std::make_shared<Instrument>();
        connect(family, instrument);
        return instrument;
    }

    static void startGraphMonitor()
    {
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, kGraphicalItem));
        ASSERT_GT(monitorgraph_handle, 0);
        // Throws away the popups shown during the start, so later checks count just those the test
        // itself causes.
        popups::takeShown();
    }

    // These helpers read the global handle at each call, so they follow a monitor that was closed
    // and opened again within one test.
    static bool press(int button) { return ui::commit(monitorgraph_handle, button); }
    static std::string shown(int control) { return ui::textValue(monitorgraph_handle, control); }
    static bool dimmed(int button) { return ui::dimmed(monitorgraph_handle, button); }

    // SAVE, START and STOP: whether each can be pressed.
    static void expectButtons(bool save, bool start, bool stop)
    {
        // The arguments say whether a button can be pressed and the panel reports whether it is
        // dimmed, hence the negation.
        EXPECT_EQ(!dimmed(mp::saveButton), save);
        EXPECT_EQ(!dimmed(mp::startButton), start);
        EXPECT_EQ(!dimmed(mp::stopButton), stop);
    }

    // Rebuilds the clock's month-first date with the day first: 03-25-2030 and ':' give
    // 25:03:2030.
    static std::string today(char separator)
    {
        const std::string date = pcClock().date;  // MM-DD-YYYY
        return date.substr(3, 2) + separator + date.substr(0, 2) + separator + date.substr(6, 4);
    }

    // Each call queues the answer to one popup: a file answer carries a path, a confirm answer the
    // 1 or 0 of its button. A file popup that finds the queue empty counts as cancelled.
    void chooseFile(const std::string& path) { answers_->push({0, path}); }
    void answerConfirm(bool yes) { answers_->push({yes ? 1 : 0, std::nullopt}); }

    static std::vector<popups::Kind> kindsShown()
    {
        std::vector<popups::Kind> kinds;
        // Taking the list also empties it, so a second call reports just the popups shown since
        // the first.
        for (const popups::Shown& shown : popups::takeShown()) {
            kinds.push_back(shown.request.kind);
        }
        return kinds;
    }

private:
    std::shared_ptr<popups::QueueAnswerer> answers_;
};

TEST_F(Monitor, GraphMonitorStartsModalAndEveryTickAddsAPoint)
{
    const auto vlm = attach<sim::Vlm>(2);
    vlm->state.reading = 4.5;
    startGraphMonitor();
    EXPECT_TRUE(ui::panelIsPopup(monitorgraph_handle));
    EXPECT_EQ(displayMode, 1);
    EXPECT_TRUE(ui::menuDimmed(mainMenuBar, 15));  // the VLM's Log menu
    expectButtons(false, false, true);
    EXPECT_EQ(shown(mp::startDate), today(':'));
    EXPECT_EQ(shown(mp::startTime).size(), 8u);
    EXPECT_EQ(shown(mp::readingCount), "0");
    EXPECT_EQ(ui::axes(monitorgraph_handle, mp::topGraph).xGain, 0.5);

    // The time axis starts at 10 and grows in steps of 5: five points leave it at 10, the sixth
    // takes it to 15 and the eleventh to 20.
    ticks(5);
    EXPECT_EQ(numOfMonReadings, 5);
    EXPECT_EQ(shown(mp::readingCount), "5");
    EXPECT_EQ(ui::axes(monitorgraph_handle, mp::topGraph).xMax, 10.0);
    ticks(1);  // the 6th point widens the time axes
    EXPECT_EQ(ui::axes(monitorgraph_handle, mp::topGraph).xMax, 15.0);
    EXPECT_EQ(ui::axes(monitorgraph_handle, mp::bottomGraph).xMax, 15.0);
    const auto plots = ui::plots(monitorgraph_handle, mp::topGraph);
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0].size(), 6u);
    // Points are numbered from 0, so the sixth one lies at x 5, whatever the axis gain.
    EXPECT_EQ(plots[0][5].x, 5.0);
    EXPECT_EQ(plots[0][5].y, 4.5);
    EXPECT_EQ(shown(mp::topReading), "4.500000");
    ticks(5);
    EXPECT_EQ(ui::axes(monitorgraph_handle, mp::topGraph).xMax, 20.0);

    // Cancel drops the readings; the next start begins at 0.
    ASSERT_TRUE(press(mp::cancel));
    EXPECT_EQ(monitorgraph_handle, 0);
    EXPECT_EQ(displayMode, 0);
    EXPECT_FALSE(ui::menuDimmed(mainMenuBar, 15));
    startGraphMonitor();
    EXPECT_EQ(numOfMonReadings, 0);
    EXPECT_EQ(monitortest::graphPoints(), 0);
    EXPECT_EQ(ui::axes(monitorgraph_handle, mp::topGraph).xMax, 10.0);
}

// Round trip: the records copied from memory during the ticks must equal those the record opener
// later reads from the saved file.
TEST_F(Monitor, StopAndSaveWriteAMonFileThatOpensWithTheSameRecords)
{
    const auto vlm = attach<sim::Vlm>(2);
    startGraphMonitor();
    std::vector<std::string> images;
    // Three different readings, so that records swapped or repeated in the file would show up in
    // the comparison.
    for (const double reading : {1.25, 2.5, 3.75}) {
        vlm->state.reading = reading;
        ticks(1);
        // After a tick monitor_index marks the record just stored, so its bytes are copied before
        // the next tick moves the index on.
        images.emplace_back(monitor_buff + monitor_index, kMonitorRecordLength);
    }
    ASSERT_TRUE(press(mp::stopButton));
    EXPECT_TRUE(ui::timersSuspended());
    expectButtons(true, true, false);

    const std::string path = kDataFolder + "session.mon";
    // The path is queued before the press because the whole save, file popup included, runs inside
    // it.
    chooseFile(path);
    ASSERT_TRUE(press(mp::saveButton));
    EXPECT_EQ(kindsShown(), (std::vector{popups::Kind::File, popups::Kind::Message}));
    // A file is a 513-byte header followed by 50 bytes for each record, so three readings make 663
    // bytes.
    ASSERT_EQ(files::size(path), 513 + 3 * 50);
    const auto bytes = files::readWhole(path);
    const std::string file(bytes->begin(), bytes->end());
    EXPECT_EQ(file.substr(57, 10), today(':'));
    EXPECT_EQ(file.substr(77, 10), today(':'));
    // The ten date characters from 57 end at 66, so the eight of the time fill 67 to 74 and its
    // terminator falls on 75, just before the second date at 77.
    EXPECT_EQ(file[75], '\0');  // hh:mm:ss, NUL, blank
    EXPECT_EQ(file[76], ' ');
    EXPECT_EQ(file[100], 2);
    // The length is passed explicitly because the terminator is part of the comparison; without it
    // the string would end at the blanks.
    EXPECT_EQ(file.substr(101, 7), std::string("VLM   \0", 7));
    // An RX3PRO has its module serial in bytes 110 to 122; for a VLM they stay blank.
    EXPECT_EQ(file.substr(110, 13), std::string(13, ' '));

    const monitortest::OpenedMon opened = monitortest::openMon(path);
    EXPECT_EQ(opened.numberOfRecords, 3);
    EXPECT_EQ(opened.dateStarted, today(':'));
    EXPECT_EQ(opened.records, images);

    // Saving starts a new series, dated month first.
    EXPECT_EQ(numOfMonReadings, 0);
    EXPECT_EQ(shown(mp::readingCount), "0");
    EXPECT_EQ(shown(mp::startDate), pcClock().date);
    EXPECT_FALSE(ui::timersSuspended());
    expectButtons(false, false, true);
}

// Answering No brings the file popup back, so the queue holds two rounds: path, No, path, Yes.
// That gives five popups: file, confirm, file, confirm and the closing message.
TEST_F(Monitor, ExistingFileIsOverwrittenOnlyOnYes)
{
    attach<sim::Vlm>(2);
    startGraphMonitor();
    ticks(2);
    press(mp::stopButton);
    const std::string path = kDataFolder + "old.mon";
    // Longer than the 613 bytes that the save writes, so the size check at the end also proves
    // that nothing of the old file remains behind the new one.
    ASSERT_TRUE(files::writeWhole(path, std::string(2000, 'x')));

    chooseFile(path);
    answerConfirm(false);
    chooseFile(path);
    answerConfirm(true);
    saveMonitoredRecords();
    const auto shownPopups = popups::takeShown();
    ASSERT_EQ(shownPopups.size(), 5u);
    EXPECT_EQ(shownPopups[1].request.title, "Monitor Save File");
    EXPECT_EQ(shownPopups[1].request.text, "File already exists.  Overwrite Y/N?");
    EXPECT_EQ(shownPopups[1].request.preset, popups::Preset::No);
    EXPECT_EQ(shownPopups[0].request.overwrite, popups::Overwrite::callerAsks) << "the dialog asks nothing";
    EXPECT_EQ(shownPopups[2].request.kind, popups::Kind::File);
    EXPECT_EQ(shownPopups[4].request.text, "File saved");
    EXPECT_EQ(files::size(path), 513 + 2 * 50);
}

// A save that is called off still drops the stopped series and starts collecting again, so the
// count goes back to 0 and the timers run.
TEST_F(Monitor, CancelledSaveWritesNothingButStillRestarts)
{
    attach<sim::Vlm>(2);
    startGraphMonitor();
    ticks(2);
    press(mp::stopButton);
    ASSERT_TRUE(press(mp::saveButton));  // the file popup is cancelled
    EXPECT_EQ(kindsShown(), std::vector{popups::Kind::File});
    EXPECT_TRUE(std::filesystem::is_empty(files::map(kDataFolder)));
    EXPECT_EQ(numOfMonReadings, 0);
    EXPECT_FALSE(ui::timersSuspended());
    expectButtons(false, false, true);

    ticks(1);
    press(mp::stopButton);
    ASSERT_TRUE(press(mp::startButton));
    EXPECT_EQ(numOfMonReadings, 0);
    // The date's form tells how a series was started: the menu writes DD:MM:YYYY, a finished save
    // MM-DD-YYYY and the START button DD/MM/YYYY.
    EXPECT_EQ(shown(mp::startDate), today('/'));
    EXPECT_TRUE(ui::plots(monitorgraph_handle, mp::topGraph).empty());
}

// Closing the graph monitor ends its session, except once the series the
// person stopped was saved: the series its SAVE then starts by itself holds
// nothing the person asked for, until they stop or restart it.
TEST_F(Monitor, ClosingEndsTheSessionUnlessTheSeriesWasSavedAndNoNewOneHasAReading)
{
    attach<sim::Vlm>(2);
    startGraphMonitor();
    const std::string path = kDataFolder + "kept.mon";
    struct Step {
        const char* what;
        std::function<void()> act;
        bool ends;
    };
    // The steps share one monitor and run in this order, each starting from the state the one
    // before left, so they can't be moved or run alone.
    const Step steps[] = {
        {"running", [] { ticks(2); }, true},
        {"stopped", [] { press(mp::stopButton); }, true},
        {"its save cancelled", [] { press(mp::saveButton); }, true},
        {"restarted and stopped",
         [] {
             // The cancelled save before this step has already begun a new series, so one tick is
             // enough to give it a reading.
             ticks(1);
             press(mp::stopButton);
         },
         true},
        {"saved",
         [&] {
             // The one step whose save gets a path. The series that follows has no reading yet, so
             // closing now doesn't end the session; the next tick changes that.
             chooseFile(path);
             press(mp::saveButton);
         },
         false},
        {"the next series collecting", [] { ticks(1); }, true},
        {"the next series stopped", [] { press(mp::stopButton); }, true},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(closeEndsSession(monitorgraph_handle), step.ends) << step.what;
    }
    // A newly opened monitor holds no reading either, but it does end the session: an empty series
    // is exempt just when it follows a save.
    ui::close(monitorgraph_handle);
    startGraphMonitor();
    EXPECT_TRUE(closeEndsSession(monitorgraph_handle)) << "a new monitor";
}

// The close box of a collecting monitor asks before it drops the readings
// (Cancel stays the deliberate discard): Yes saves them, No keeps nothing.
TEST_F(Monitor, TheCloseBoxAsksToSaveTheReadingsNotSaved)
{
    attach<sim::Vlm>(2);
    const std::string path = kDataFolder + "closed.mon";
    // No runs first, so its check that no file exists can't be upset by the other pass, and Yes
    // then meets a free path and no overwrite question.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        startGraphMonitor();
        ticks(2);
        // The confirm popup comes before the file popup, so its answer has to be queued first.
        answerConfirm(yes);
        if (yes) {
            chooseFile(path);
        }
        ASSERT_TRUE(ui::close(monitorgraph_handle));
        EXPECT_EQ(kindsShown()[0], popups::Kind::Confirm);
        EXPECT_EQ(monitorgraph_handle, 0);
        EXPECT_EQ(files::exists(path), yes);
    }
}

TEST_F(Monitor, MenuCommandsRefuseWhileOffline)
{
    attach<sim::Vlm>(2);
    // Cleared after the instrument is connected, so the refusal comes from this flag and not from
    // a missing instrument.
    unitOnline = 0;
    for (const auto& [item, title] : {std::pair{kGraphicalItem, "Monitor Graphical"}, {kTextItem, "Monitor Text"}}) {
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, item));
        expectOnePopup(title, "Unit not ONLINE");
    }
    EXPECT_EQ(monitorgraph_handle, 0);
    EXPECT_EQ(displayMode, 0);
}

TEST_F(Monitor, Rx3ProHeaderCarriesTheModuleSerialAndTextModeDimsTheKeypad)
{
    attach<sim::Rx3Pro>(1);
    startGraphMonitor();
    EXPECT_EQ(ui::textValue(mainPanel, control(mainrole::modeText)), " MONITOR ");
    // Set after the monitor has started and with no tick before STOP, so finding it in the buffer
    // shows that stopping fills in the header. Its 13 characters exactly fill bytes 110 to 122.
    std::strcpy(g_pmUnitNumber, "PM1234567890A");
    ASSERT_TRUE(press(mp::stopButton));
    EXPECT_EQ(monitor_buff[100], 1);
    EXPECT_EQ(std::string(monitor_buff + 110, 13), "PM1234567890A");

    // Stopped before the first reading: the header alone.
    const std::string path = kDataFolder + "empty.mon";
    chooseFile(path);
    saveMonitoredRecords();
    EXPECT_EQ(files::size(path), 513);
    press(mp::cancel);

    // The key is enabled first; otherwise a key that was dimmed already would let the check below
    // pass without the text monitor doing anything.
    ui::setDimmed(mainPanel, control(mainrole::firstKey), false);
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kTextItem));
    EXPECT_TRUE(ui::dimmed(mainPanel, control(mainrole::firstKey)));
    EXPECT_EQ(ui::textValue(mainPanel, control(mainrole::modeText)), "MONITOR");
    // The text monitor leaves displayMode at 0; the graph monitor is the one that sets it to 1.
    EXPECT_EQ(displayMode, 0);
}

// Online through the whole going-online sequence, the graph monitor takes
// a point at every scan tick and sends the instrument no key.
TEST_F(Monitor, Rx3ProGraphMonitorPlotsEveryScanTick)
{
    const auto rx3 = attach<sim::Rx3Pro>(1);
    rx3->state.rs232Status = 0;
    rx3->state.reading = 2.75;
    rx3->state.decimals = 2;
    checkUnitState(0);
    ASSERT_EQ(unitOnline, 1);
    // These two ticks come before the monitor is opened and must not be counted: the three that
    // follow give exactly three points.
    ticks(2);
    startGraphMonitor();
    ticks(3);
    EXPECT_TRUE(popups::takeShown().empty());
    ASSERT_GT(monitorgraph_handle, 0);
    EXPECT_EQ(g_displayingPressure, 1);
    EXPECT_EQ(numOfMonReadings, 3);
    EXPECT_EQ(shown(mp::readingCount), "3");
    const auto plots = ui::plots(monitorgraph_handle, mp::topGraph);
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0].size(), 3u);
    EXPECT_EQ(plots[0][2].y, 2.75);
    // The list starts with the instrument, so it shows that going online pressed no key either.
    EXPECT_TRUE(rx3->state.keysPressed.empty());
}

// ---- the drawing step ----

class MonitorGraph : public Monitor {
protected:
    // Gives the drawing step a panel without running the menu command, so no tick or start code
    // touches the globals a test sets. The point count is cleared because it outlives the panel
    // and some tests open twice. g_displayingPressure has to be 1, since the drawing step closes
    // the monitor when it is 0.
    void open(int family)
    {
        shelltest::openMainWindow(family);
        monitorgraph_handle = ui::loadPanel(mainPanel, mp::resourceId);
        setDisplayMode(1);
        monitortest::graphPoints() = 0;
        g_displayingPressure = 1;
    }
};

TEST_F(MonitorGraph, MillivoltsArePlottedInVoltsAndShownAsRead)
{
    open(1);
    g_display2ndGraph = 1;
    std::strcpy(g_bottomUnitText, "mV    ");
    // 250 mV is plotted as 250 / 1000 = 0.25 V, while the text field keeps the number as it was
    // read.
    g_bottomReading = 250.0;
    display_graphical();
    EXPECT_EQ(ui::axes(monitorgraph_handle, mp::bottomGraph).yLabel, "V");
    EXPECT_EQ(ui::plots(monitorgraph_handle, mp::bottomGraph)[0][0].y, 0.25);
    EXPECT_EQ(shown(mp::bottomReading), "250.000000");
}

TEST_F(MonitorGraph, YLabelsOfBothGraphsTakeTheSameWidth)
{
    open(2);
    g_display2ndGraph = 1;
    g_topReading = 245.5;
    g_bottomReading = -1.5;
    display_graphical();
    // Digits before the point and decimals add up to six on both axes: 245.500 has three and
    // three, 1.50000 one and five, with the minus sign left out of the count.
    EXPECT_EQ(ui::axes(monitorgraph_handle, mp::topGraph).yPrecision, 3);
    EXPECT_EQ(ui::axes(monitorgraph_handle, mp::bottomGraph).yPrecision, 5);

    // Opening again loads a new panel, so the precision read below can't be left over from the
    // first half.
    open(2);
    g_display2ndGraph = 0;
    display_graphical();
    EXPECT_EQ(ui::axes(monitorgraph_handle, mp::topGraph).yPrecision, -1) << "without a bottom value as it was";
}

TEST_F(MonitorGraph, Krt581SwitchShowsOffAndOn)
{
    open(9);
    g_display2ndGraph = 1;
    g_bottomUnit = 5;
    // For this unit the bottom reading is a state, not a quantity: 0.0 is shown as Off and 1.0 as
    // On instead of a formatted number.
    for (const auto& [value, text] : {std::pair{0.0, "Off"}, {1.0, "On"}}) {
        g_bottomReading = value;
        display_graphical();
        EXPECT_EQ(shown(mp::bottomReading), text);
    }
    EXPECT_EQ(ui::axes(monitorgraph_handle, mp::bottomGraph).yLabel, "(Off)  Switch   (On)");
}

TEST_F(MonitorGraph, LostPressureEndsTheMonitorOfferingToSaveOnlyStoredReadings)
{
    // With nothing stored the monitor closes without a popup. With two readings it asks once, and
    // as no answer is queued, no file popup follows.
    for (const int stored : {0, 2}) {
        open(2);
        numOfMonReadings = stored;
        g_displayingPressure = 0;
        display_graphical();
        const auto shownPopups = popups::takeShown();
        ASSERT_EQ(shownPopups.size(), stored == 0 ? 0u : 1u);
        if (stored != 0) {
            EXPECT_EQ(shownPopups[0].request.title, "Not displaying Pressure");
            EXPECT_EQ(shownPopups[0].request.text, "Save Records");
        }
        EXPECT_EQ(monitorgraph_handle, 0);
        EXPECT_EQ(displayMode, 0);
    }
}

TEST_F(MonitorGraph, EachReadingIsAppendedAndOnceTheArraysAreFullTheFirstPointsStay)
{
    open(2);
    g_display2ndGraph = 1;
    g_topReading = 1.5;
    g_bottomReading = 2.5;
    display_graphical();
    // The bottom reading is left alone, so the second drawing repeats 2.5 there: each call adds a
    // point to both graphs, changed or not.
    g_topReading = 3.5;
    display_graphical();
    EXPECT_EQ(ui::plots(monitorgraph_handle, mp::topGraph),
              (std::vector<std::vector<ui::Point>>{{{0, 1.5}, {1, 3.5}}}));
    EXPECT_EQ(ui::plots(monitorgraph_handle, mp::bottomGraph),
              (std::vector<std::vector<ui::Point>>{{{0, 2.5}, {1, 2.5}}}));

    // Just short of the limit the plots are made from the arrays; the last
    // reading that fits is appended, the ones after it are not plotted.
    open(2);
    g_display2ndGraph = 1;
    const int limit = monitortest::graphCapacity();
    // Two places are left. The first drawing takes index limit - 2, the reading 7.0 takes limit -
    // 1, and 8.0 finds no room, so the last point stays at 7.0 above and 70.0 below.
    monitortest::graphPoints() = limit - 2;
    // The count was set by hand, with no ticks to widen the axis on the way, so the time scale is
    // moved past it here.
    xTimeScale = limit + 10;
    display_graphical();
    for (const double reading : {7.0, 8.0}) {
        g_topReading = reading;
        g_bottomReading = reading * 10;
        display_graphical();
    }
    for (const int graph : {mp::topGraph, mp::bottomGraph}) {
        const std::vector<ui::Point> points = ui::plots(monitorgraph_handle, graph).at(0);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(limit));
        EXPECT_EQ(points.front().x, 0);
        EXPECT_EQ(points.back().x, limit - 1);
        EXPECT_EQ(points.back().y, graph == mp::topGraph ? 7.0 : 70.0);
    }
}

TEST_F(MonitorGraph, BeyondItsArraysTheGraphKeepsItsPointsAndAtTheCapStops)
{
    open(2);
    // Five points past the arrays the monitor is still running, but the plot holds no more than
    // the arrays' capacity.
    monitortest::graphPoints() = monitortest::graphCapacity() + 5;
    xTimeScale = monitortest::graphPoints() + 10;
    display_graphical();
    EXPECT_EQ(ui::plots(monitorgraph_handle, mp::topGraph)[0].size(), static_cast<std::size_t>(monitortest::graphCapacity()));
    // One past the record limit the drawing step stops the monitor, which leaves the buttons as
    // the STOP button would: SAVE and START enabled, STOP dimmed.
    monitortest::graphPoints() = kMonitorRecordLimit + 1;
    display_graphical();
    expectButtons(true, true, false);
}

}  // namespace
