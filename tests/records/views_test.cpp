/*
 * Drives the live leak and log views, the leak choice of the set-up panel and the start of a leak
 * test by filling the globals they read and checking what they show. A test opens the main window
 * for a family, loads a panel into the view's handle, puts a record or readings into the shared
 * state, then calls the display function or commits a control. The counters and buffers are global
 * and outlive a pass, so the graph loops reset datacount and discard their panels. File and
 * confirmation popups are answered from a queue that has to be filled beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "morvetin/link/reply_fields.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/leak_setup.h"
#include "morvetin/records/leak_views.h"
#include "morvetin/records/log_view_controls.h"
#include "morvetin/records/log_views.h"
#include "platform/format.h"
#include "tests/panel_numbers.h"
#include "tests/shell/live_fixture.h"

namespace {

const std::string kDataFolder = "c:\\morvetin\\data\\";

// Resource panels of the views and the set-up.
constexpr int kLeakTextPanel = 33;
constexpr int kLogGraphPanel = 34;

class Views : public livetest::LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        // The callbacks have to be registered for a commit on a view or set-up panel to reach its
        // handler.
        registerViewCallbacks();
        datacount = 0;
        std::filesystem::create_directories(files::map(kDataFolder));
        answers_ = std::make_shared<popups::QueueAnswerer>();
        popups::setAnswerer(answers_);
    }

    void TearDown() override
    {
        popups::setAnswerer(nullptr);
        LiveTest::TearDown();
    }

    // Copies the characters without a closing zero, so the blanks around a field stay. The length
    // is not checked: offset plus text must fit in the buffer.
    static void putRx(int at, const std::string& text) { std::memcpy(rxBuffer + at, text.data(), text.size()); }

    // The receive buffer blank, with the fields given.
    static void record(std::initializer_list<std::pair<int, std::string>> fields)
    {
        // Blanks the first 100 bytes, so a field left out reads as spaces and nothing of the
        // previous record remains there; what lies beyond them is kept.
        std::memset(rxBuffer, ' ', 100);
        for (const auto& [at, text] : fields) {
            putRx(at, text);
        }
    }

    // An RX3PRO leak record: time 10:11:12, date 16/12/26, the change on
    // the top line and the start pressure on the bottom line.
    static void rx3proLeakRecord(const std::string& change, const std::string& start)
    {
        record({{6, "101112161226"}, {18, change}, {30, "bar"}, {35, " " + start}});
    }

    void chooseFile(const std::string& path) { answers_->push({0, path}); }
    void cancelFile() { answers_->push({0, std::nullopt}); }
    // Answers are used up in the order pushed: a file choice, then yes (1) or no (0) to the
    // overwrite question it may raise.
    void answerConfirm(bool yes) { answers_->push({yes ? 1 : 0, std::nullopt}); }

    static std::string text(int panel, int control) { return ui::textValue(panel, control); }

private:
    std::shared_ptr<popups::QueueAnswerer> answers_;
};

// ---- leak views ----

struct LeakCase {
    const char* name;
    int family;
    double firstTop, firstBottom;  // the first reading
    double lastTop, lastBottom;    // reading 11
    // The sign depends on the family: for the same fall from 10.0 to 9.95 a VLM gives a change of
    // 0.05 and an RX3PRO one of -0.05. Ten intervals of 2 make 20, so the rate is 0.05 / 20 =
    // 0.0025 in size, and the end pressure is 9.95 in both.
    double rate, change, end;
    // The text carries no sign: a rate of -0.0025 is shown as 0.0025.
    const char* rateShown;
};

// A VLM reports the pressure itself, an RX3 the change it measured; over
// 11 readings at an interval count of 2 both lose 0.05 bar.
const LeakCase kLeakCases[] = {
    {"VLM", families::vlm, 10.0, 0.0, 9.95, 0.0, 0.0025, 0.05, 9.95, "0.0025"},
    {"RX3PRO", families::rx3pro, 0.0, 10.0, -0.05, 10.0, -0.0025, -0.05, 9.95, "0.0025"},
};

void PrintTo(const LeakCase& c, std::ostream* out) { *out << c.name; }

class LeakViews : public Views, public ::testing::WithParamInterface<LeakCase> {
protected:
    // Feeds reading n the way the family's view takes it. An RX3PRO's values are read out of the
    // receive buffer, so they are written there as text; for a VLM the globals are set directly
    // and the record holds no value.
    void reading(int n, double top, double bottom)
    {
        numOfLogReadings = n;
        if (g_morvefor == families::rx3pro) {
            rx3proLeakRecord(textfmt::real(top, 3, 7), textfmt::real(bottom, 3));
        } else {
            record({{6, "VLM READING"}});
            g_topReading = top;
            g_bottomReading = bottom;
            reply::copyText(montimedate, "10:11:12 16/12/2026");
        }
    }
};

TEST_P(LeakViews, RateChangeAndEndPressureFollowTheFamilysSign)
{
    const LeakCase& c = GetParam();
    shelltest::openMainWindow(c.family);
    for (const bool graph : {false, true}) {
        SCOPED_TRACE(graph ? "graph view" : "text view");
        // Start pressure and rate are globals; left from the text pass, they would carry over into
        // the graph pass.
        resetLeakState();
        datacount = 0;
        leakUnitFactor = 2;
        logEventTimeInterval = 2;
        loggingMode = 1;
        reply::copyText(logEventTimeTypeText, "/seconds");
        topLineDecPlaces = 4;
        const int panel = ui::loadPanel(0, graph ? kLeakGraphPanel : kLeakTextPanel);
        (graph ? leakGraphHandle : leakTextHandle) = panel;
        const auto show = graph ? displayLeakGraphical : displayLeakText;
        for (int n = 1; n <= 11; ++n) {
            // Runs from 0 at reading 1 to 1 at reading 11 in ten equal steps; a VLM's second
            // reading is 10.0 - 0.1 x 0.05 = 9.995.
            const double share = (n - 1) / 10.0;
            reading(n, c.firstTop + share * (c.lastTop - c.firstTop), c.firstBottom);
            show();
            if (n == 1) {
                // The first reading sets the start pressure, taken from the top line for a VLM and
                // from the bottom line for an RX3PRO.
                EXPECT_DOUBLE_EQ(leakRate, 0.0) << "no rate before an interval has passed";
                EXPECT_DOUBLE_EQ(leakStartPressure, 10.0);
            }
        }
        EXPECT_NEAR(leakRate, c.rate, 1e-12);
        EXPECT_NEAR(leakPressureChange, c.change, 1e-12);
        EXPECT_NEAR(leakEndPressure, c.end, 1e-12);
        EXPECT_EQ(text(panel, graph ? 8 : 7), c.rateShown);
        EXPECT_EQ(text(panel, graph ? 4 : 3), "11");
        if (graph) {
            EXPECT_EQ(leakTimeChange, 20);
            EXPECT_EQ(text(panel, 16), "20");
            ASSERT_EQ(ui::plots(panel, 2).size(), 1u);
            EXPECT_EQ(ui::plots(panel, 2)[0].size(), 11u);
            EXPECT_EQ(ui::axes(panel, 2).xLabel, "time  (x 2) /seconds");
            EXPECT_EQ(text(panel, 14), "/second");
        }
        ui::discardPanel(panel);
    }
}

// The case name becomes part of the test's name, so it has to be unique and without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Families, LeakViews, ::testing::ValuesIn(kLeakCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Views, Rx3LeakRecordGivesTimesStartTextAndTwoLineDisplay)
{
    shelltest::openMainWindow(families::rx3pro);
    leakTextHandle = ui::loadPanel(0, kLeakTextPanel);
    leakUnitFactor = 1;
    rx3proLeakRecord(" -0.050", "10.000");
    // On reading 1 the start is also the latest record, so both time boxes hold the same stamp and
    // the start texts are filled.
    numOfLogReadings = 1;
    displayLeakText();
    EXPECT_EQ(text(leakTextHandle, 2), "10:11:12 16/12/26");
    EXPECT_EQ(text(leakTextHandle, 6), "10:11:12 16/12/26");
    EXPECT_EQ(text(leakTextHandle, 9), "10.000");
    EXPECT_STREQ(timestarted, "101112 ");
    EXPECT_STREQ(datestarted, "161226 ");
    const std::string display = text(leakTextHandle, 11);
    ASSERT_EQ(display.size(), 32u);
    EXPECT_EQ(display[15], '\n');
}

TEST_F(Views, AltitudeLeakReadsTheTopLineFurtherOnWithTheLengthUnitsDecimals)
{
    shelltest::openMainWindow(families::rx3pro);
    leakTextHandle = ui::loadPanel(0, kLeakTextPanel);
    leakUnitFactor = 1;
    g_alt_leak_test = 1;
    for (const auto& [metres, decimals] : {std::pair{1, 1}, std::pair{0, 0}}) {
        g_feet_metres = static_cast<std::uint8_t>(metres);
        // The word takes offsets 18 to 23, so the value has to be read from 24; the plain leak
        // records above have it at 18.
        record({{6, "101112161226"}, {18, "Local "}, {24, "  -12.5"}, {35, " 1000.0"}});
        numOfLogReadings = 1;
        displayLeakText();
        EXPECT_DOUBLE_EQ(g_topReading, -12.5);
        EXPECT_EQ(topLineDecPlaces, decimals);
    }
}

// ---- log views ----

TEST_F(Views, LogTextViewKeepsTheExtremesOfBothLines)
{
    shelltest::openMainWindow(families::vlm);
    logViewHandle = ui::loadPanel(0, kLogTextPanel);
    log_start_button_pressed = 1;
    g_display2ndGraph = 1;
    reply::copyText(g_topUnitText, "bar");
    reply::copyText(monstarttime, "10:00:00");
    // The top line peaks at the second reading and is lowest at the third; the bottom line peaks
    // at the third and is lowest at the fourth. Extremes taken from the first and last readings
    // alone would be wrong.
    const double readings[][2] = {{5.0, 1.0}, {7.0, 1.0}, {3.0, 2.0}, {5.0, 0.5}};
    for (int i = 0; i < 4; ++i) {
        record({std::pair<int, std::string>{6, "  " + textfmt::real(readings[i][0], 3) + " bar"}});
        g_topReading = readings[i][0];
        g_bottomReading = readings[i][1];
        logRecordsReceived = i + 1;
        displayLogTextMode();
    }
    EXPECT_EQ(text(logViewHandle, 5), "4");
    EXPECT_EQ(text(logViewHandle, 4).substr(0, 11), "  5.000 bar");
    EXPECT_EQ(text(logViewHandle, 6), "10:00:00");
    EXPECT_EQ(text(logViewHandle, 7), "7.000000");
    EXPECT_EQ(text(logViewHandle, 12), "3.000000");
    EXPECT_EQ(text(logViewHandle, 14), "2.000000");
    EXPECT_EQ(text(logViewHandle, 16), "0.500000");
    EXPECT_EQ(text(logViewHandle, 11), "bar");
}

TEST_F(Views, LogTextViewWaitsForStart)
{
    shelltest::openMainWindow(families::vlm);
    logViewHandle = ui::loadPanel(0, kLogTextPanel);
    // The start button has not been pressed in this test, so the record brings a message and no
    // count.
    logRecordsReceived = 1;
    displayLogTextMode();
    expectOnePopup(msgs[74], msgs[75]);
    EXPECT_EQ(text(logViewHandle, 5), "");
}

TEST_F(Views, Rx3proNotCalibratedKeepsThePreviousValues)
{
    shelltest::openMainWindow(families::rx3pro);
    logViewHandle = ui::loadPanel(0, kLogTextPanel);
    log_start_button_pressed = 1;
    // Values as an earlier record would leave them. "NOT CALIBRATED" holds no number, so the
    // reading must stay at 4.5 while g_displayingPressure drops to 0.
    g_topReading = 4.5;
    g_displayingPressure = 1;
    record({{6, "101112161226"}, {19, "NOT CALIBRATED"}});
    logRecordsReceived = 2;
    displayLogTextMode();
    EXPECT_DOUBLE_EQ(g_topReading, 4.5);
    EXPECT_EQ(g_displayingPressure, 0);
}

TEST_F(Views, LogGraphPlotsEveryReadingAndNamesTheTimeAxis)
{
    shelltest::openMainWindow(families::vlm);
    struct AxisCase {
        int mode;
        const char* xName;
    };
    // Mode 0 counts events and leaves the interval out; mode 1 puts the count 10 and the unit, 0
    // for seconds, into the axis name.
    for (const AxisCase& c : {AxisCase{0, "event"}, AxisCase{1, "time  (x 10) seconds"}}) {
        logGraphHandle = ui::loadPanel(0, kLogGraphPanel);
        datacount = 0;
        loggingMode = c.mode;
        g_event_time = 10;
        g_event_unit = 0;
        g_display2ndGraph = 1;
        for (int n = 1; n <= 3; ++n) {
            numOfLogReadings = logRecordsReceived = n;
            g_topReading = n;
            g_bottomReading = 10.0 * n;
            displayLogGraphical();
        }
        EXPECT_EQ(ui::axes(logGraphHandle, 2).xLabel, c.xName);
        EXPECT_DOUBLE_EQ(ui::axes(logGraphHandle, 14).xMax, 8.0);
        EXPECT_EQ(ui::plots(logGraphHandle, 14).at(0).size(), 3u);
        EXPECT_DOUBLE_EQ(datapoints[2], 3.0);
        EXPECT_DOUBLE_EQ(datapoints_2nd_Dis[2], 30.0);
        EXPECT_EQ(text(logGraphHandle, 5), "3.000000");
        EXPECT_EQ(text(logGraphHandle, 7), "30.000000");
        EXPECT_EQ(ui::axes(logGraphHandle, 14).yPrecision, 4) << "3.000 is one shorter than 30.000";
        EXPECT_EQ(ui::axes(logGraphHandle, 2).yPrecision, 3);
        ui::discardPanel(logGraphHandle);
    }
}

// The views name the model: a caption of the loaded language, or the
// model's own name where it has none; a KRT581 bottom line that shows the
// switch is plotted as Off or On, any other family's as its unit.
struct LabelCase {
    const char* name;
    int family;
    std::string serial, display, switchAxis;
};

TEST_F(Views, LogViewsNameEachFamilysModelAndSwitch)
{
    const std::string unit = "mbar";
    // Built inside the test because the captions come from pMsg, which is thus read after SetUp
    // has run.
    const LabelCase cases[] = {
        {"RX3PRO", families::rx3pro, pMsg[kRx3SerialCaption], pMsg[kRx3NameCaption], ""},
        {"RX3 IS", families::rx3is, pMsg[kRx3SerialCaption], pMsg[kRx3NameCaption], ""},
        {"VLM", families::vlm, pMsg[kVlmSerialCaption], "VLM", unit},
        {"ALMO", families::almo, pMsg[kAlmoSerialCaption], "ALMO", unit},
        {"KRT581", families::krt581, "KRT581", "KRT581", "Off     Switch       On"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::openMainWindow(c.family);
        logViewHandle = ui::loadPanel(0, kLogTextPanel);
        log_start_button_pressed = 1;
        record({});
        logRecordsReceived = 1;
        displayLogTextMode();
        EXPECT_EQ(ui::label(logViewHandle, logtext::serial), c.serial);
        EXPECT_EQ(ui::label(logViewHandle, logtext::display), c.display);
        ui::discardPanel(logViewHandle);
        if (c.switchAxis.empty()) {
            continue;  // an RX3's graph reads its display
        }
        logGraphHandle = ui::loadPanel(0, kLogGraphPanel);
        datacount = 0;
        numOfLogReadings = 1;
        g_display2ndGraph = 1;
        // For a KRT581 the 5 selects the switch, and the unit text is not used; a VLM or ALMO with
        // the same number still shows mbar.
        g_bottomUnit = 5;
        reply::copyText(g_bottomUnitText, unit);
        displayLogGraphical();
        EXPECT_EQ(ui::axes(logGraphHandle, loggraph::bottomGraph).yLabel, c.switchAxis);
        ui::discardPanel(logGraphHandle);
    }
}

// ---- leak set-up ----

struct SetupCase {
    std::int32_t duration, durationUnit, interval, intervalUnit;
    // Index into msgs for the refusal text, or empty where the settings are accepted; readings is
    // compared in that second case alone.
    std::optional<int> refusal;  // message number
    int readings;
};

// The count is duration over interval in whole numbers, both in the same unit: 10 minutes at 30
// seconds is 600 / 30 = 20, and 1 minute at 90 seconds is 60 / 90 = 0, which is still accepted.
const SetupCase kSetupCases[] = {
    {10, 1, 30, 0, std::nullopt, 20},
    {1, 1, 90, 0, std::nullopt, 0},   // the units alone are compared
    {2, 0, 2, 0, std::nullopt, 1},
    {100, 0, 1, 1, 58, 0},            // interval in minutes, duration in seconds
    {100, 0, 1, 0, 57, 0},
    {0, 1, 30, 0, 55, 0},
    {10, 1, 0, 0, 56, 0},
};

TEST_F(Views, LeakChoiceChecksTheSettingsAndCountsTheReadings)
{
    shelltest::openMainWindow(families::almo);
    reply::copyText(g_topUnitText, "mbar   ");
    for (const SetupCase& c : kSetupCases) {
        SCOPED_TRACE(testing::Message() << c.duration << "/" << c.durationUnit << " at " << c.interval << "/"
                                        << c.intervalUnit);
        g_leak_duration = c.duration;
        g_leak_unit = c.durationUnit;
        g_event_time = c.interval;
        g_event_unit = c.intervalUnit;
        logPanel = ui::loadPanel(0, kLogSetUpPanel);
        logPanelOpen = 1;
        // A session is running beforehand, so the refusals can show that loggingOn survives the
        // closing of the panel.
        startLogging();
        // Index 1 is the leak choice and 0 the plain log; the commit makes the panel act on it.
        ui::setRingIndex(logPanel, 6, 1);
        ASSERT_TRUE(ui::commit(logPanel, 6));
        if (c.refusal) {
            expectOnePopup(msgs[54], msgs[*c.refusal]);
            EXPECT_FALSE(ui::panelExists(logPanel));
            EXPECT_EQ(logPanelOpen, 0);
            EXPECT_EQ(loggingOn, 1) << "closing the set-up ends no session";
            continue;
        }
        EXPECT_TRUE(popups::takeShown().empty());
        EXPECT_EQ(getRecCount, c.readings);
        EXPECT_DOUBLE_EQ(ui::numericValue(logPanel, 4), c.readings);
        EXPECT_TRUE(ui::dimmed(logPanel, 4));
        EXPECT_FALSE(ui::dimmed(logPanel, 7));
        EXPECT_DOUBLE_EQ(leakUnitFactor, c.interval);
        EXPECT_STREQ(leakPressureUnit, "mbar  ");
        ui::discardPanel(logPanel);
    }
}

TEST_F(Views, LogChoiceRestoresTheCountOfAPlainLog)
{
    shelltest::openMainWindow(families::almo);
    logPanel = ui::loadPanel(0, kLogSetUpPanel);
    loggingMode = 1;
    // 20 is a count such as a leak choice leaves behind; choosing the plain log puts it back to 2.
    ui::setValue(logPanel, 4, 20);
    ui::setRingIndex(logPanel, 6, 0);
    ASSERT_TRUE(ui::commit(logPanel, 6));
    EXPECT_EQ(logLeakMode, 0);
    EXPECT_DOUBLE_EQ(ui::numericValue(logPanel, 4), 2);
    EXPECT_FALSE(ui::dimmed(logPanel, 9));
    EXPECT_TRUE(ui::dimmed(logPanel, 7));
}

// ---- leak start ----

TEST_F(Views, TwoStartPressesArmThenStartThePcTimedLeakTest)
{
    shelltest::openMainWindow(families::almo);
    leakTextHandle = ui::loadPanel(0, kLeakTextPanel);
    g_event_time = 2;
    g_event_unit = 0;
    reply::copyText(leakTimeTypeText, "/seconds");
    logrecsrequired = 21;
    const std::string path = kDataFolder + "leak.log";
    ASSERT_TRUE(files::writeWhole(path, std::string("old contents")));
    chooseFile(path);
    answerConfirm(true);

    // The first press opens the file and arms the start; no test runs yet, as leakStarted shows.
    ASSERT_TRUE(ui::commit(leakTextHandle, 5));
    EXPECT_EQ(files::size(path), 12) << "the old file stays whole until the test's file replaces it";
    EXPECT_EQ(leakFileOpen, 1);
    EXPECT_EQ(startNextPress, 1);
    EXPECT_EQ(leakStarted, 0);
    EXPECT_EQ(text(leakTextHandle, 10), path);
    // The field is 24 characters wide and carries the interval 2 and the time text, with two
    // blanks at its end.
    EXPECT_EQ(std::string(target_buff + 57, 24), " time  ( x 2) /seconds  ");
    EXPECT_EQ(target_buff[112], ':');

    ASSERT_TRUE(ui::commit(leakTextHandle, 5));
    EXPECT_EQ(leakStarted, 1);
    EXPECT_TRUE(ui::dimmed(leakTextHandle, 5)) << "a third press would start the running test again";
    EXPECT_EQ(startNextPress, 0);
    EXPECT_EQ(getRecCount, 21);
    EXPECT_EQ(logLeakMode, 1);
    // The timer on the main panel paces the readings: interval 2 in unit 0 gives 2.0 seconds.
    const int timer = roleControl(mainrole::loggingTimer);
    EXPECT_TRUE(ui::enabled(mainPanel, timer));
    EXPECT_DOUBLE_EQ(ui::interval(mainPanel, timer), 2.0);

    // Control 4 stops the running test and undoes the start: timer off, session ended, file no
    // longer open.
    ASSERT_TRUE(ui::commit(leakTextHandle, 4));
    EXPECT_FALSE(ui::enabled(mainPanel, timer));
    EXPECT_EQ(leakStarted, 0);
    EXPECT_EQ(loggingOn, 0);
    EXPECT_EQ(leakFileOpen, 0);
}

TEST_F(Views, CancelledFileChoiceClosesTheTextView)
{
    shelltest::openMainWindow(families::almo);
    leakTextHandle = ui::loadPanel(0, kLeakTextPanel);
    startLogging();
    cancelFile();
    // Called directly, not by a commit, to see the returned 1. The handler discards its own panel,
    // so the handle must not be used as a panel afterwards.
    EXPECT_EQ(LeakTextStart(leakTextHandle, 5, ui::kEventCommit, 0, 0), 1);
    EXPECT_FALSE(ui::panelExists(leakTextHandle));
    EXPECT_EQ(loggingOn, 0);
    EXPECT_EQ(leakFileOpen, 0);
}

TEST_F(Views, RefusedOverwriteAsksForAnotherFile)
{
    shelltest::openMainWindow(families::almo);
    leakGraphHandle = ui::loadPanel(0, kLeakGraphPanel);
    const std::string kept = kDataFolder + "kept.log";
    ASSERT_TRUE(files::writeWhole(kept, std::string("keep me")));
    // The queue follows the dialogue: the existing file, no to overwriting it, then another name,
    // for which no further answer is queued.
    chooseFile(kept);
    answerConfirm(false);
    chooseFile(kDataFolder + "new.log");
    ASSERT_TRUE(ui::commit(leakGraphHandle, 6));
    EXPECT_EQ(files::size(kept), 7);
    EXPECT_EQ(text(leakGraphHandle, 10), kDataFolder + "new.log");
    EXPECT_EQ(startNextPress, 1);
    EXPECT_EQ(text(leakGraphHandle, 8), "      ");
}

TEST_F(Views, Rx3proWithRs232OutputOffIsRefusedBeforeAnyFileIsChosen)
{
    shelltest::openMainWindow(families::rx3pro);
    leakGraphHandle = ui::loadPanel(0, kLeakGraphPanel);
    // No file answer is queued either: the refusal has to come before the file popup.
    g_rs232Status = 0;
    ASSERT_TRUE(ui::commit(leakGraphHandle, 6));
    expectOnePopup(msgs[89], msgs[81]);
    EXPECT_EQ(leakFileOpen, 0);
}

}  // namespace
