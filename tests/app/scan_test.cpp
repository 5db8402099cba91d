/*
 * Runs the program's scan one tick at a time against simulated instruments and compares the
 * globals and panel controls it leaves behind with the state each simulator was told to report. A
 * typical test attaches a simulator, sets its reading, limit flag or battery, calls ticks(n) and
 * then looks at the display, the gauges, the session buffers or the online state. Lost instruments
 * are played by silencing the simulator, so failures pass through the same exchange as good
 * readings. The input tests hook the test clock, one of them the event pump too, to place input
 * inside a scan. The program's state is global, so tests with several cases put back what the next
 * case depends on.
 */
#include "morvetin/app/scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "morvetin/model/formats.h"
#include "morvetin/shell/keypad.h"
#include "morvetin/shell/readers.h"
#include "platform/events.h"
#include "sim/almo.h"
#include "sim/frame.h"
#include "sim/krt581.h"
#include "sim/rx3pro.h"
#include "sim/vlm.h"
#include "tests/shell/live_fixture.h"

namespace {

using livetest::beeps;

class Scan : public livetest::LiveTest {
protected:
    // The simulator is handed back after connecting, so a test can change what it reports between
    // ticks. The family number is not checked against the type: 1 goes with Rx3Pro, 2 with Vlm, 7
    // with Almo and 9 with Krt581.
    template <typename Instrument>
    std::shared_ptr<Instrument> attach(int family)
    {
        auto instrument = std::make_shared<Instrument>();
        connect(family, instrument);
        return instrument;
    }

    // A KRT581 of range 20 bar reading `reading`, its format made for it.
    std::shared_ptr<sim::Krt581> attachKrt581(double reading)
    {
        const auto krt = attach<sim::Krt581>(9);
        // The range is set before formatkrtdis(), which makes the display format for it; a reading
        // of 17 then shows as 17.000. The simulated unit gets the same 20 bar, so its percentage
        // agrees: 17 of 20 is 85%.
        g_higherPrRange = 20.0;
        formatkrtdis();
        krt->units[0].state.upperRange = 20.0;
        krt->units[0].state.reading = reading;
        return krt;
    }

    static bool online() { return unitOnline == 1; }
    static double led() { return ui::numericValue(mainPanel, control(mainrole::onlineLed)); }

    static void silence(sim::SimInstrument& instrument) { instrument.setFaults(sim::Faults{.silent = true}); }
};

// ---- failure counting ----

struct Family {
    const char* name;
    int family;
    // A factory and not an instance, so each turn of the loop connects a fresh simulator without
    // faults left from another turn.
    std::function<std::shared_ptr<sim::SimInstrument>()> make;
};

TEST_F(Scan, FiveFailedReadsAreToleratedAndTheSixthInARowGivesTheInstrumentUp)
{
    const Family families[] = {
        {"RX3PRO", 1, [] { return std::make_shared<sim::Rx3Pro>(); }},
        {"VLM", 2, [] { return std::make_shared<sim::Vlm>(); }},
        {"KRT581", 9, [] { return std::make_shared<sim::Krt581>(); }},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        // Three instruments are connected within one test, so the panels and globals of the
        // previous family have to be cleared here by hand.
        ui::reset();
        resetAllProgramState();
        const auto instrument = f.make();
        connect(f.family, instrument);
        // Lit by hand, so that the 0 expected after the sixth failure can come only from the scan
        // switching it off.
        ui::setValue(mainPanel, control(mainrole::onlineLed), 1);

        silence(*instrument);
        ticks(kTolerableFailures);
        EXPECT_TRUE(online());
        EXPECT_EQ(retriesForFail, kTolerableFailures);
        // One good reading between two silent stretches must bring the count back to 0. If it
        // stayed at 5, the first failure of the second stretch would already end the connection.
        instrument->clearFaults();
        ticks(1);
        EXPECT_EQ(retriesForFail, 0);

        silence(*instrument);
        ticks(kTolerableFailures);
        EXPECT_TRUE(online());
        EXPECT_FALSE(ui::timersSuspended());
        ticks(1);
        EXPECT_FALSE(online());
        EXPECT_EQ(led(), 0.0);
        EXPECT_TRUE(ui::timersSuspended());
        EXPECT_EQ(displayMode, 0);
        if (f.family == 1) {
            EXPECT_TRUE(ui::dimmed(mainPanel, control(mainrole::firstKey)));
        }
        // Giving the instrument up suspended the timers; they are resumed and the port is closed
        // so that the next family starts from the same conditions.
        ui::resumeTimers();
        serial::close(comsport);
    }
}

TEST_F(Scan, OfflineTickChangesNothing)
{
    const auto instrument = attach<sim::Rx3Pro>(1);
    unitOnline = 0;
    g_displayingPressure = 0;
    // A marker text: it would be changed if the offline tick touched the flag. The empty written()
    // shows in the same way that nothing was sent.
    std::strcpy(g_resetinternet, "NORESET");
    ticks(1);
    EXPECT_TRUE(instrument->written().empty());
    EXPECT_STREQ(g_resetinternet, "NORESET");
}

// A failed ALMO reading query is a failed reading: it is counted and not
// shown, so a silent module goes offline instead of repeating its last value.
TEST_F(Scan, SilentAlmoIsGivenUpAfterSixFailedQueries)
{
    const auto almo = attach<sim::Almo>(7);
    g_almoCalMode = 1;  // the reading query alone
    // Both limits lie above the reading of 1.5, so no limit message comes in and the display
    // begins with the number itself.
    g_overLoadPr = 23.0;
    g_highAlarmLimit = 20.0;
    almo->state.reading = 1.5;
    ticks(1);
    ASSERT_EQ(std::string(displayBuffer).find("1.5"), 0u) << displayBuffer;

    silence(*almo);
    ticks(kTolerableFailures);
    EXPECT_TRUE(online());
    EXPECT_EQ(retriesForFail, kTolerableFailures);
    // The failed ticks leave just the two line breaks of the display, not the 1.5 shown before.
    EXPECT_EQ(shownText(), "\n\n");
    ticks(1);
    EXPECT_FALSE(online());
    EXPECT_TRUE(ui::timersSuspended());

    // With the temperature query both queries count: three silent ticks.
    ui::resumeTimers();
    // The module is still silent and is put back online by hand with the count cleared. Two
    // failures a tick make 4 after two ticks, which is tolerated; the sixth falls in the third
    // tick.
    unitOnline = 1;
    clearFailedScans();
    g_almoCalMode = 0;
    ticks(2);
    EXPECT_TRUE(online());
    ticks(1);
    EXPECT_FALSE(online());
}

// ---- limit messages ----

TEST_F(Scan, LimitMessagesBlinkOverTheReadingAndOverloadsBeepEveryTick)
{
    struct Case {
        char flag;
        const char* message;
        int beepsPerTick;
    };
    const Case cases[] = {
        {'*', OVERLOADMSG, 1}, {'<', LOWERLIMIT, 1}, {'>', UPPERLIMIT, 1}, {'N', NOTCALIBRATED, 0}};
    const auto vlm = attach<sim::Vlm>(2);
    constexpr int kMessageAt = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // A tick without a flag brings msgon back to 0, so each case starts in the same blink
        // phase and its first flagged tick shows the message.
        vlm->state.limitFlag = ' ';
        ticks(1);
        ASSERT_EQ(msgon, 0);
        beeps() = 0;
        vlm->state.limitFlag = c.flag;

        // Three ticks show, hide and show the message. The beeps are counted over all three, so an
        // overload must sound in the hidden tick as well: 3 beeps, against 0 for the uncalibrated
        // flag.
        ticks(1);
        EXPECT_EQ(shownText().substr(kMessageAt, 18), c.message);
        ticks(1);
        EXPECT_EQ(shownText().find(c.message), std::string::npos);
        ticks(1);
        EXPECT_EQ(shownText().substr(kMessageAt, 18), c.message);
        EXPECT_EQ(beeps(), 3 * c.beepsPerTick);
    }
}

TEST_F(Scan, VlmKeepsTheBlinkPhaseWhileItsBatteryIsLow)
{
    const auto vlm = attach<sim::Vlm>(2);
    vlm->state.limitFlag = '*';
    ticks(1);
    ASSERT_EQ(msgon, 1);
    // The flag goes away in the same tick in which the battery turns low, so the only thing that
    // can still hold msgon at 1 is the battery. Once that is good again, the next tick clears it.
    vlm->state.limitFlag = ' ';
    vlm->settings.battery = 0;
    ticks(1);
    EXPECT_EQ(msgon, 1);
    vlm->settings.battery = 1;
    ticks(1);
    EXPECT_EQ(msgon, 0);
}

TEST_F(Scan, AlmoOverloadMessageStandsAfterTheUnit)
{
    const auto almo = attach<sim::Almo>(7);
    g_almoCalMode = 1;
    // The reading of 2.0 exceeds the alarm limit of 1.0 and the overload of 1.15 together, and the
    // overload message is the one shown. It begins at offset 18 here, not at 16 as for the VLM.
    g_overLoadPr = 1.15;
    g_highAlarmLimit = 1.0;
    g_lowerAlarmLimit = -1.0;
    almo->state.reading = 2.0;
    ticks(1);
    EXPECT_EQ(shownText().substr(18, 18), OVERLOADMSG);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(ui::numericValue(mainPanel, control(mainrole::gauge)), 2.0);
}

// ---- sessions and the monitor ----

TEST_F(Scan, PcTimedReadingGoesToTheRunningSessionInsteadOfTheDisplay)
{
    const auto almo = attach<sim::Almo>(7);
    g_almoCalMode = 1;
    almo->state.reading = 3.25;
    // Reading once outside the scan fills rxBuffer, and its 35 bytes are copied at once, before a
    // later exchange can overwrite them. They are what the session's record must begin with.
    ASSERT_EQ(readAlmoPresAndTemp(), 0);
    const std::string image(rxBuffer + readingimage::recordStart, 35);
    startLogging();
    // Marks a timed reading as waiting. The tick must take it from the buffer, clear the mark and
    // send no query, which the unchanged size of written() proves.
    almologdataready = 1;
    ui::setText(mainPanel, control(mainrole::display), "before");
    const std::size_t written = almo->written().size();

    ticks(1);
    EXPECT_EQ(almologdataready, 0);
    EXPECT_EQ(logRecordsReceived, 1);
    // The first record follows the file header. Its time starts at byte 39, so the first colon is
    // at 41, the blank before the date at 47, and the first slash at 48 + 2 = 50.
    const char* record = target_buff + kRecordFileHeaderSize;
    EXPECT_EQ(std::string(record, 35), image);
    EXPECT_EQ(record[41], ':');  // hh:mm:ss from record byte 39
    EXPECT_EQ(record[47], ' ');
    EXPECT_EQ(record[50], '/');  // dd/mm/yyyy from record byte 48
    EXPECT_EQ(shownText(), "before");
    EXPECT_EQ(almo->written().size(), written);

    // Nothing ready and no session view open: the tick asks nothing.
    ticks(1);
    EXPECT_EQ(almo->written().size(), written);
    EXPECT_EQ(logRecordsReceived, 1);
}

TEST_F(Scan, RunningLogShowsTheInstrumentsDisplayInItsView)
{
    const auto rx3 = attach<sim::Rx3Pro>(1);
    rx3->state.reading = 1.25;
    logViewHandle = ui::loadPanel(mainPanel, 36);
    startLogging();
    ui::setText(mainPanel, control(mainrole::display), "before");
    ticks(1);
    const std::string view = ui::textValue(logViewHandle, 19);
    // Two lines of 16 characters and the line break between them: 16 + 1 + 16 = 33, with the break
    // at index 16.
    ASSERT_EQ(view.size(), 33u) << view;
    EXPECT_EQ(view[16], '\n');
    EXPECT_NE(view.find("1.25"), std::string::npos) << view;
    EXPECT_EQ(shownText(), "before");

    // Timed logging under way: the instrument pushes its records, nothing is asked.
    loggingMode = 1;
    log_start_button_pressed = 1;
    const std::size_t written = rx3->written().size();
    ticks(1);
    EXPECT_EQ(rx3->written().size(), written);
}

TEST_F(Scan, GraphViewFeedsTheMonitorUpToItsLimit)
{
    const auto vlm = attach<sim::Vlm>(2);
    monitorgraph_handle = ui::loadPanel(mainPanel, 39);
    setDisplayMode(1);
    vlm->state.reading = 4.5;
    ticks(2);
    ASSERT_EQ(numOfMonReadings, 2);
    // monitor_index points at the start of the newest record, not behind it: after two readings it
    // is the header plus one record length.
    EXPECT_EQ(monitor_index, kMonitorHeaderSize + kMonitorRecordLength);
    EXPECT_EQ(std::string(monitor_buff + monitor_index, kMonitorRecordLength),
              std::string(rxBuffer + 8, kMonitorRecordLength));
    EXPECT_EQ(ui::textValue(monitorgraph_handle, 4), "2");

    // The count is set to the limit directly instead of taking that many readings. A further tick
    // must leave both the count and the number shown as they are.
    numOfMonReadings = kMonitorRecordLimit;
    ticks(1);
    EXPECT_EQ(numOfMonReadings, kMonitorRecordLimit);
    EXPECT_EQ(ui::textValue(monitorgraph_handle, 4), std::to_string(kMonitorRecordLimit));
}

TEST_F(Scan, LosingTheInstrumentOffersToSaveTheMonitoredReadings)
{
    const auto vlm = attach<sim::Vlm>(2);
    monitorgraph_handle = ui::loadPanel(mainPanel, 39);
    setDisplayMode(1);
    // One good tick puts a reading into the monitor before the silence, so there is something to
    // save when the sixth failure comes.
    ticks(1);
    silence(*vlm);
    ticks(kTolerableFailures + 1);
    expectOnePopup("Unit has gone Offline", "Save Records");
    EXPECT_EQ(monitorgraph_handle, 0);
    EXPECT_EQ(displayMode, 0);
    EXPECT_FALSE(online());
}

TEST_F(Scan, Rx3ShowingAnotherModuleGoesOnlineAgain)
{
    const auto rx3 = attach<sim::Rx3Pro>(1);
    rx3->state.port = 1;
    // The reading and its extremes start at 5, so the 0 found in g_topMax afterwards shows that
    // they were started afresh when the instrument went online again.
    g_topReading = 5.0;
    resetMaxMin(5.0);
    ticks(1);
    EXPECT_EQ(g_selectedPM, 1);  // the identity read again
    EXPECT_TRUE(online());
    EXPECT_EQ(g_topMax, 0.0);
}

// ---- a person's input during a scan ----

// The command letters of the frames the program sent from byte `from` on.
std::string framedLetters(const sim::Bytes& written, std::size_t from)
{
    // The reader is fed byte by byte and gives a payload once a frame is complete, so bytes that
    // do not make up a frame add no letter.
    sim::FrameReader reader;
    std::string letters;
    for (std::size_t i = from; i < written.size(); ++i) {
        if (const auto payload = reader.feed(written[i])) {
            letters += sim::parseRequest(*payload).letter;
        }
    }
    return letters;
}

// Holds the running test's pump where a lambda without captures can reach it; the one given to
// setEventPump calls whatever is stored here.
std::function<void()>& testPump()
{
    static std::function<void()> pump;
    return pump;
}

// The Menu key pressed at every moment of a scan's exchange, from the 'O'
// request to the pump after its reply: each press runs after the scan, which
// judges its own reply and keeps the instrument online.
TEST_F(Scan, AKeyPressedDuringAScanRunsAfterIt)
{
    const auto rx3 = attach<sim::Rx3Pro>(1);
    ticks(1);  // the first reading also asks for the maximum and minimum
    const std::size_t firstPressAt = rx3->written().size();
    ControlMode(0, 0, 0);
    const int menuKey = control(12);
    ASSERT_EQ(ui::callbackName(mainPanel, menuKey), "Menu_Press");
    constexpr int kPresses = 20;
    constexpr double kSpread = 0.3;
    double pressAt = 0;
    bool pressed = true;
    // Called from both the clock hook and the pump, so that a press can fall into a wait or
    // between events. `pressed` is set before the input is delivered, which keeps a nested call
    // from pressing a second time.
    const auto pressWhenDue = [&] {
        if (!pressed && clk::now() >= pressAt) {
            pressed = true;
            events::deliverInput([menuKey] { ui::commit(mainPanel, menuKey); });
        }
    };
    clk::setAdvanceHook([&](double) { pressWhenDue(); });
    testPump() = pressWhenDue;
    setEventPump([] { testPump()(); });

    for (int i = 0; i < kPresses; ++i) {
        // Spreads the presses evenly over 0.3 s from the start of the tick: press 0 is due at
        // once, press 19 after 0.3 s, with about 16 ms between neighbours.
        pressAt = clk::now() + kSpread * i / (kPresses - 1);
        pressed = false;
        ticks(1);
        // A press due after the scan has ended still gets its time here, and processEvents() then
        // runs whatever waited.
        clk::advance(kSpread);
        events::processEvents();
        EXPECT_TRUE(pressed);
    }
    clk::setAdvanceHook(nullptr);
    testPump() = nullptr;

    std::string scanThenKey;
    for (int i = 0; i < kPresses; ++i) {
        scanThenKey += "OM";
    }
    // Strict alternation is the proof: a key sent within an exchange would change the order of the
    // letters, and a lost one would shorten the string.
    EXPECT_EQ(framedLetters(rx3->written(), firstPressAt), scanThenKey);
    EXPECT_EQ(rx3->state.keysPressed, std::string(kPresses, 'M'));
    EXPECT_TRUE(online());
    EXPECT_EQ(retriesForFail, 0);
}

// The KRT581 reader serves events to draw its bar graph before the reading
// is shown; input that came during the scan still waits for its end.
TEST_F(Scan, InputDuringAKrt581ScanRunsOnceTheReadingIsShown)
{
    attachKrt581(17.0);
    // This text tells an input that never ran from one that ran too early and saw the old display.
    std::string shownWhenRun = "not run";
    bool delivered = false;
    clk::setAdvanceHook([&](double) {
        if (!delivered) {
            delivered = true;
            events::deliverInput([&] { shownWhenRun = ui::textValue(mainPanel, 14); });
        }
    });
    ticks(1);
    clk::setAdvanceHook(nullptr);
    events::processEvents();
    EXPECT_EQ(shownWhenRun, "17.000");
}

TEST_F(Scan, Krt581PanelShowsValuePercentAndStatusPictures)
{
    const auto krt = attachKrt581(17.0);
    krt->units[0].state.maxReading = 18.0;
    krt->units[0].settings.switchClosed = true;
    g_krt581SymswitchStatus = 1;
    g_krt581SymvoutStatus = 2;
    ticks(1);
    EXPECT_EQ(ui::textValue(mainPanel, 14), "17.000");
    EXPECT_EQ(ui::textValue(mainPanel, 15), "85%");
    EXPECT_EQ(ui::numericValue(mainPanel, control(mainrole::maxMeter)), 18.0);
    EXPECT_EQ(ui::image(mainPanel, 26), "krt581swtclosed.bmp");
    EXPECT_EQ(ui::image(mainPanel, 33), "krt581battery.bmp");  // 3.6 V
    EXPECT_EQ(ui::image(mainPanel, 25), "krt581vout.bmp");
    EXPECT_EQ(g_displayingPressure, 1);
}

// A gauge a person sees stands at the reading; one the scan never moves is
// not shown at all.
TEST_F(Scan, EveryShownGaugeStandsAtTheReading)
{
    struct Case {
        const char* name;
        std::function<void()> connectReading;  // attaches an instrument reading 2.5 bar
    };
    const Case cases[] = {
        {"VLM", [this] { attach<sim::Vlm>(2)->state.reading = 2.5; }},
        {"ALMO",
         [this] {
             attach<sim::Almo>(7)->state.reading = 2.5;
             g_almoCalMode = 1;
         }},
        {"KRT581",
         [this] {
             const auto krt = attach<sim::Krt581>(9);
             krt->units[0].state.upperRange = 20.0;
             krt->units[0].state.reading = 2.5;
         }},
    };
    for (const Case& c : cases) {
        c.connectReading();
        ticks(1);
        ASSERT_EQ(g_topReading, 2.5) << c.name;
        // Walks over all controls of the panel instead of naming the gauges, so a visible gauge
        // which the scan does not move fails whatever its number is.
        for (const int control : ui::controlIds(mainPanel)) {
            if (ui::controlKind(mainPanel, control) == ui::Kind::Gauge && ui::visible(mainPanel, control)) {
                EXPECT_EQ(ui::numericValue(mainPanel, control), 2.5) << c.name << " gauge " << control;
            }
        }
        ui::reset();
    }
}

TEST_F(Scan, Krt581TareMarkAndAlarmShareOneBlinkPhase)
{
    const auto krt = attach<sim::Krt581>(9);
    krt->units[0].state.upperRange = 20.0;
    krt->units[0].state.reading = 10.0;  // 50 %: segments 36 to 45 lit
    krt->units[0].state.tare = 1.0;
    g_krt581SymtareStatus = 1;
    ticks(1);
    // Control 46 comes right after the last lit bar segment, 45, so its blinking is that of the
    // tare mark and not of the bar.
    EXPECT_TRUE(ui::visible(mainPanel, 46));
    ticks(1);
    EXPECT_FALSE(ui::visible(mainPanel, 46));

    g_krt581SymalarmStatus = 1;
    g_krt581lowAlarm = 90.0;
    g_krt581highAlarm = 95.0;
    for (int tick = 0; tick < 2; ++tick) {
        // Forces the same phase before each tick. The tare mark must be visible and both alarm
        // pictures blank in the same tick, both times; a second toggle within a tick would pull
        // them apart.
        msgon = 0;
        ticks(1);
        ASSERT_EQ(limitFlag[0], '<');
        EXPECT_TRUE(ui::visible(mainPanel, 46));
        EXPECT_EQ(ui::image(mainPanel, 28), "krt581blank.bmp");
        EXPECT_EQ(ui::image(mainPanel, 30), "krt581blank.bmp");
    }
}

TEST_F(Scan, ResetMaxMinTakesTheReading)
{
    attach<sim::Vlm>(2);
    // Reading, maximum and minimum all differ, so both extremes have to move to reach 2.5.
    g_topReading = 2.5;
    setMaximum(9.0);
    setMinimum(-1.0);
    ResetMaxMin(mainPanel, 9, ui::kEventCommit, 0, 0);
    EXPECT_EQ(g_topMax, 2.5);
    EXPECT_EQ(g_topMin, 2.5);
    EXPECT_EQ(ui::numericValue(mainPanel, control(mainrole::maxMeter)), 2.5);
    EXPECT_EQ(ui::numericValue(mainPanel, control(mainrole::minMeter)), 2.5);
}

}  // namespace
