/*
 * Reads simulated KRT581 and Almo instruments and checks what a reading leaves behind: the image
 * in rxBuffer, the line in displayBuffer, the flags, the bar graph and the online state. A test
 * sets the simulator's state, calls the reader or fires a timer tick, and then compares the global
 * buffers. Some state passes from one reading to the next: the KRT581 limit flag comes from the
 * percent the previous reading left, and the Almo failure count adds up over several readings. The
 * order of the calls within a test therefore matters.
 */
#include "morvetin/shell/readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "morvetin/model/formats.h"
#include "sim/almo.h"
#include "sim/krt581.h"
#include "tests/family_numbers.h"
#include "tests/shell/live_fixture.h"

namespace {

constexpr int kFirstBarSegment = 36;

// How many command lines the program has sent.
int linesSent(const sim::SimInstrument& instrument)
{
    const auto& written = instrument.written();
    int lines = 0;
    // Starts at the second byte because each step looks back one; with nothing sent the loop does
    // not run and the count is 0.
    for (std::size_t i = 1; i < written.size(); ++i) {
        lines += written[i - 1] == '\r' && written[i] == '\n' ? 1 : 0;
    }
    return lines;
}

std::string sent(const sim::SimInstrument& instrument)
{
    return std::string(instrument.written().begin(), instrument.written().end());
}

class Krt581Reader : public livetest::LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        connect(kKrt581, krt);
        // Seven bytes are the six characters of the blank-padded unit and the terminator; the
        // reading image holds units in six-character fields.
        std::memcpy(g_topUnitText, "bar   ", 7);
        std::memcpy(g_bottomUnitText, "Max   ", 7);
        // Program and simulator get the same range of 20, so a reading of 10 is 50 percent
        // throughout these tests.
        g_higherPrRange = 20.0;
        formatkrtdis();
        krt->units[0].state.upperRange = 20.0;
    }

    sim::InstrumentState& instrument() { return krt->units[0].state; }
    sim::Krt581Settings& settings() { return krt->units[0].settings; }

    // The alarm thresholds, read from the indicator as going online does.
    void readAlarmThresholds()
    {
        g_krt581SymalarmStatus = 1;
        for (const int item : {15, 16}) {
            subSFCmd = item;
            subSFCmdReadSet = 0;
            std::memcpy(txAlmoCmdStr, item == 15 ? "15" : "16", 3);
            txAlmoCmdStrLen = 2;
            // A failed ASSERT leaves only this helper and the calling test runs on, so the caller
            // checks the thresholds itself.
            ASSERT_EQ(sendAndGet('x'), 0);
        }
    }

    // Counts the visible segments among the twenty that start at kFirstBarSegment, 36 to 55.
    static int litSegments()
    {
        int lit = 0;
        for (int segment = kFirstBarSegment; segment < kFirstBarSegment + 20; ++segment) {
            lit += ui::visible(mainPanel, segment) ? 1 : 0;
        }
        return lit;
    }

    std::shared_ptr<sim::Krt581> krt = std::make_shared<sim::Krt581>();
};

TEST_F(Krt581Reader, ReadingImageAndDisplayLineHoldEachFieldAtItsPlace)
{
    instrument().reading = 12.5;
    instrument().maxReading = 15.0;
    g_krt581SymalarmStatus = 1;
    // The percent of an earlier reading, below the low alarm of 20. It gives the '<' expected at
    // place 39, although the new reading of 12.5 is 62.5 percent of the range.
    g_krt581Pect = 10.0;
    g_krt581lowAlarm = 20.0;
    ASSERT_EQ(readKRTPressureAndAll(), 0);

    const std::string image(rxBuffer, readingimage::length);
    EXPECT_EQ(image.substr(0, 4), "    ");
    EXPECT_EQ(image.substr(4, 8), "12.500  ");
    EXPECT_EQ(image[12], ' ');
    EXPECT_EQ(image.substr(13, 6), "bar   ");
    EXPECT_EQ(image[19], ' ');
    EXPECT_EQ(image[20], '\n');
    EXPECT_EQ(image.substr(21, 6), "Max   ");
    EXPECT_EQ(image.substr(27, 8), "15.000  ");
    EXPECT_EQ(image.substr(35, 4), "    ");
    EXPECT_EQ(image[39], '<');
    EXPECT_EQ(image.substr(40, 10), std::string(10, ' '));

    const std::string line(displayBuffer, 41);
    EXPECT_EQ(line.substr(0, 9), "12.500   ");
    EXPECT_EQ(line.substr(9, 6), "bar   ");
    EXPECT_EQ(line[17], '\n');
    EXPECT_EQ(line.substr(18, 8), "15.000  ");
    EXPECT_EQ(line.substr(27, 6), "Max   ");
    EXPECT_EQ(line[35], '<');
    EXPECT_EQ(line[40], '\0');
    // A zero byte among the first 40 characters would cut the line short when it is used as a C
    // string.
    EXPECT_EQ(std::count(line.begin(), line.begin() + 40, '\0'), 0);
    EXPECT_EQ(g_bottomReading, 15.0);
}

TEST_F(Krt581Reader, TareAndTemperatureSelectionsHaveNoBottomValue)
{
    for (const int selection : {2, 4}) {
        SCOPED_TRACE(selection);
        g_bottomUnit = selection;
        // A marker value: finding it unchanged after the reading shows that the reader did not
        // write a bottom value.
        g_bottomReading = -7.0;
        ASSERT_EQ(readKRTPressureAndAll(), 0);
        EXPECT_EQ(std::string(rxBuffer + 27, 8), std::string(8, ' '));
        EXPECT_EQ(std::string(displayBuffer + 18, 8), std::string(8, ' '));
        EXPECT_EQ(g_bottomReading, -7.0);
    }
}

TEST_F(Krt581Reader, SwitchAndTareFunctionsAddAQueryEach)
{
    ASSERT_EQ(readKRTPressureAndAll(), 0);
    EXPECT_EQ(linesSent(*krt), 6);
    g_krt581SymswitchStatus = 1;
    g_krt581SymtareStatus = 1;
    // The simulator keeps all bytes written since the start, so the second reading is counted as a
    // difference: 8 lines against 6, one more for each function.
    const int before = linesSent(*krt);
    ASSERT_EQ(readKRTPressureAndAll(), 0);
    EXPECT_EQ(linesSent(*krt) - before, 8);
}

TEST_F(Krt581Reader, LimitFlagFollowsThePercentOfThePreviousReading)
{
    readAlarmThresholds();
    ASSERT_EQ(g_krt581lowAlarm, 20.0);
    ASSERT_EQ(g_krt581highAlarm, 80.0);
    struct Case {
        double previousPercent;
        bool alarmOn;
        double low;
        double high;
        char flag;
    };
    // The '*' starts at exactly 110 percent and needs no alarm function. Both alarm limits count
    // as reached when met exactly, at 20 and at 80. With the limits crossed, low 60 and high 40, a
    // percent of 50 passes both and the low flag wins.
    const Case cases[] = {{110.0, false, 20, 80, '*'}, {109.99, false, 20, 80, ' '}, {50.0, true, 20, 80, ' '},
                          {20.0, true, 20, 80, '<'},   {80.0, true, 20, 80, '>'},    {50.0, true, 60, 40, '<'},
                          {0.0, false, 20, 80, ' '}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previousPercent);
        g_krt581Pect = c.previousPercent;
        g_krt581SymalarmStatus = c.alarmOn ? 1 : 0;
        g_krt581lowAlarm = c.low;
        g_krt581highAlarm = c.high;
        instrument().reading = 10.0;
        ASSERT_EQ(readKRTPressureAndAll(), 0);
        EXPECT_EQ(limitFlag[0], c.flag);
        EXPECT_EQ(rangeFlag[0], c.flag);
        EXPECT_EQ(rxBuffer[readingimage::limit], c.flag);
        EXPECT_EQ(displayBuffer[35], c.flag);
        // The reading of 10 is stored as 50 percent for the next call, while the flags checked
        // above came from the value set before this one.
        EXPECT_DOUBLE_EQ(g_krt581Pect, 50.0);
    }
}

TEST_F(Krt581Reader, BarGraphLightsOneSegmentPerFivePercent)
{
    struct Case {
        double reading;
        int lit;
    };
    // Only full steps light a segment: 19.8 of 20 is 99 percent and gives 19, and 1.0 is exactly 5
    // percent and gives 1. Readings above the range stop at 20 segments, and negative ones light
    // none.
    for (const Case c : {Case{19.8, 19}, Case{20.0, 20}, Case{25.0, 20}, Case{-2.0, 0}, Case{1.0, 1}}) {
        SCOPED_TRACE(c.reading);
        instrument().reading = c.reading;
        ASSERT_EQ(readKRTPressureAndAll(), 0);
        EXPECT_EQ(litSegments(), c.lit);
    }
}

TEST_F(Krt581Reader, ErrorCodes)
{
    struct Case {
        const char* code;
        int result;
        bool online;
    };
    for (const Case c : {Case{"0010", 0, true}, Case{"0400", 1, false}, Case{"0001", 0, false}}) {
        SCOPED_TRACE(c.code);
        // An earlier case may have taken the unit offline and suspended the timers, so both are
        // put back before each one.
        unitOnline = 1;
        ui::resumeTimers();
        settings().errorCode = c.code;
        EXPECT_EQ(readKRTPressureAndAll(), c.result);
        EXPECT_EQ(unitOnline == 1, c.online);
        EXPECT_EQ(ui::timersSuspended(), !c.online);
        // This follows the result and not the online state: code 0001 takes the unit offline, yet
        // the reading counts as shown.
        EXPECT_EQ(g_displayingPressure, c.result == 0 ? 1 : 0);
    }
}

TEST_F(Krt581Reader, FailedQueryEndsTheReadingWithItsResult)
{
    instrument().reading = 3.0;
    ASSERT_EQ(readKRTPressureAndAll(), 0);
    const std::string line(displayBuffer);
    krt->setFaults(sim::Faults{.silent = true});
    EXPECT_NE(readKRTPressureAndAll(), 0);
    EXPECT_EQ(std::string(displayBuffer), line);
    // A failed KRT581 query leaves this count alone, unlike the Almo queries further down.
    EXPECT_EQ(retriesForFail, 0);
}

class AlmoReader : public livetest::LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        connect(kAlmo, almo);
        g_overLoadPr = 23.0;
        g_highAlarmLimit = 20.0;
    }

    std::shared_ptr<sim::Almo> almo = std::make_shared<sim::Almo>();
};

TEST_F(AlmoReader, CalibrationModeSkipsTheTemperatureQuery)
{
    ASSERT_EQ(readAlmoPresAndTemp(), 0);
    EXPECT_NE(sent(*almo).find("RC"), std::string::npos);
    // Marks the end of the first exchange, so that only what the second reading sends is searched.
    const std::size_t before = almo->written().size();
    g_almoCalMode = 1;
    ASSERT_EQ(readAlmoPresAndTemp(), 0);
    const std::string second = sent(*almo).substr(before);
    EXPECT_EQ(second.find("RC"), std::string::npos);
    EXPECT_NE(second.find("RP"), std::string::npos);
}

TEST_F(AlmoReader, FailedReadingQueryIsAFailureAndNoRecordIsMarkedReady)
{
    almo->state.reading = 2.0;
    eventTimer(mainPanel, 18, ui::kEventTimerTick, 0, 0);
    ASSERT_EQ(almologdataready, 1);
    const std::string line(displayBuffer);
    // While that reading waits for a running session a tick reads nothing
    // over it.
    startLogging();
    // An unchanged size after the next tick proves that no query went out while the record was
    // waiting.
    const std::size_t written = almo->written().size();
    eventTimer(mainPanel, 18, ui::kEventTimerTick, 0, 0);
    EXPECT_EQ(almo->written().size(), written);
    EXPECT_EQ(almologdataready, 1);
    almologdataready = 0;  // the session takes it

    almo->setFaults(sim::Faults{.silent = true});
    eventTimer(mainPanel, 18, ui::kEventTimerTick, 0, 0);
    EXPECT_EQ(almologdataready, 0);
    EXPECT_EQ(std::string(displayBuffer), line);
    EXPECT_EQ(retriesForFail, 2);  // the temperature and the reading query
    EXPECT_EQ(unitOnline, 1);
    EXPECT_FALSE(ui::timersSuspended());

    // The logging ticks never clear the count: the sixth failure gives up.
    eventTimer(mainPanel, 18, ui::kEventTimerTick, 0, 0);
    EXPECT_FALSE(ui::timersSuspended());
    // Each unanswered reading adds two failures: two ticks made four, and this call brings the
    // count to six, where the reader returns 1 and suspends the timers.
    EXPECT_EQ(readAlmoPresAndTemp(), 1);
    EXPECT_TRUE(ui::timersSuspended());
    EXPECT_EQ(ui::numericValue(mainPanel, control(mainrole::onlineLed)), 0.0);
    EXPECT_EQ(unitOnline, 1);  // the scan takes it offline when it counts
}

}  // namespace
