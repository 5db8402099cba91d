// Certificate parameters: the checks of OK with their messages, the range
// texts, a transmitter's scaling and the nominal points of the runs.

#include <functional>
#include <vector>

#include "morvetin/model/control_numbers.h"
#include "tests/certificates/cert_session_fixture.h"

namespace {

using certsessiontest::CertSessionTest;

// Checks how calibration points are made and what pressing OK on the parameters does with them.
// The plain tests hand a set of runs straight to the generator and compare points or failure
// numbers. The session tests open the panels, enter values, press OK and then look at popups,
// panels and the shared certificate globals. An accepted OK clears the changed flag, works out the
// scaling and fills the data rows; a refused one shows a message and leaves earlier results alone.
// Those globals outlive a single case, so the loops put back what they changed.
TEST(CalPoints, RunsShareTheirEndPointsAndUseTheStepPrecision)
{
    struct Case {
        const char* name;
        CalRuns runs;
        std::vector<double> points;
    };
    // The second case pins the rounding. The step 10/3 is held in single precision as 3.33333325,
    // so three steps up reach 9.99999976. The down run subtracts its steps from the full value 10
    // itself, not from that last point, and so ends at 2.4e-07 instead of 0. In the vacuum case
    // four runs of 3 points share three ends: 12 - 3 = 9 points. With a zero of -0.05 the vacuum
    // runs are dropped and the up run starts at 0.
    const Case cases[] = {
        {"up and down", {false, 0, 100, 5, 5, 0, 0}, {0, 25, 50, 75, 100, 75, 50, 25, 0}},
        {"single-precision step",
         {false, 0, 10, 4, 4, 0, 0},
         {0, 3.3333332538604736, 6.666666507720947, 9.999999761581421, 6.666666746139526, 3.3333334922790527,
          2.384185791015625e-07}},
        {"vacuum both ways", {false, -1, 2, 3, 3, 3, 3}, {-1, -0.5, 0, 1, 2, 1, 0, -0.5, -1}},
        {"vacuum runs need a zero of -0.1 or below", {false, -0.05, 2, 3, 0, 3, 3}, {0, 1, 2}},
        {"transmitter 4 to 20", {true, 4, 20, 5, 0, 0, 0}, {4, 8, 12, 16, 20}},
        {"full 0 makes no pressure points", {false, 0, 0, 5, 5, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CalPoints made = generateCalPoints(c.runs);
        EXPECT_EQ(made.failureTitle, 0);
        ASSERT_EQ(made.points.size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(made.points[i], c.points[i]) << "point " << i;
        }
    }
}

TEST(CalPoints, OnePointRunAndMoreThan22PointsAreRefused)
{
    // The up run of 3 is made first and then the down run of 1 is refused, since one point has no
    // interval to divide the range by.
    const CalPoints onePoint = generateCalPoints({false, 0, 10, 3, 1, 0, 0});
    EXPECT_EQ(onePoint.failureTitle, 191);
    EXPECT_EQ(onePoint.failureText, 190);
    EXPECT_EQ(onePoint.points.size(), 3u);  // the earlier run stays made

    // The total takes one off for the end that the down run shares with the up run, even with no
    // up run: 23 - 1 = 22. The total alone therefore stays within the limit, and the refusal below
    // comes while the points are made, with 22 already in the list.
    EXPECT_EQ(totalCalPoints(0, 23, 0, 0), 22);
    const CalPoints tooMany = generateCalPoints({false, 0, 10, 0, 23, 0, 0});
    EXPECT_EQ(tooMany.failureTitle, 180);
    EXPECT_EQ(tooMany.failureText, 182);
    EXPECT_EQ(tooMany.points.size(), 22u);
}

// Every case opens its own session, enters one bad set of parameters and presses OK. A refusal
// must show exactly one message, keep the parameters open for correction and create no data panel.
TEST_F(CertSessionTest, OkRefusesBadParametersWithItsMessages)
{
    struct Case {
        const char* name;
        int source;
        std::function<void()> enter;
        const char* title;
        const char* text;
    };
    // The full values come first so that the zeros can default to 0. Thus transmitter(20, 10, 20)
    // means an output from 20 to 20 and a pressure from 0 to 10. The type is written straight to
    // the global, without the ring's callback.
    const auto transmitter = [](double outFull, double prFull, double outZero = 0, double prZero = 0) {
        calCertType = kCertTransmitter;
        ui::setValue(certParamsPanel, paramsctl::outputZero, outZero);
        ui::setValue(certParamsPanel, paramsctl::outputFull, outFull);
        ui::setValue(certParamsPanel, paramsctl::pressureZero, prZero);
        ui::setValue(certParamsPanel, paramsctl::pressureFull, prFull);
        ui::setValue(certParamsPanel, paramsctl::pointsUp, 3);
    };
    // 12 up and 12 down share the full point, which makes 24 - 1 = 23, one over the limit. A
    // transmitter range is refused both for a full value of 0 and for equal ends, as either end
    // pair is needed for a ratio of spans.
    const Case cases[] = {
        {"no points", kCertDataLive, [] { enterIndicator(10, 0, 0); }, "Cal Points", "No calibration points entered."},
        {"23 points", kCertDataLive, [] { enterIndicator(10, 12, 12); }, "Cal Points",
         "Maximum total number of points allowed is 22"},
        {"transmitter output full 0", kCertDataLive, [&] { transmitter(0, 10); }, "transmitter range",
         "Please enter valid transmitter full range"},
        {"transmitter pressure full 0", kCertDataLive, [&] { transmitter(20, 0); }, "Instrument range",
         "Please enter valid instrument full range"},
        {"transmitter output ends equal", kCertDataLive, [&] { transmitter(20, 10, 20); }, "transmitter range",
         "Please enter valid transmitter full range"},
        {"transmitter pressure ends equal", kCertDataLive, [&] { transmitter(20, 10, 4, 10); }, "Instrument range",
         "Please enter valid instrument full range"},
        {"reloaded full 0", kCertDataLoaded, [] { enterIndicator(0, 3, 0); }, "Full range", "Please Enter full range"},
        {"one point up", kCertDataLive, [] { enterIndicator(10, 1, 0); }, "Cal points up",
         "Must have more than one point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session of the previous case must end before a new one is opened; in the first round
        // there is none.
        if (certPanel != 0) {
            endCertSession();
        }
        openParameters(c.source);
        c.enter();
        pressOk();
        expectPopups({{c.title, c.text}});
        EXPECT_TRUE(ui::panelVisible(certParamsPanel));
        EXPECT_EQ(certDataPanel, 0);
        // Still set after a refusal, so a further OK checks the parameters again instead of just
        // hiding the panel.
        EXPECT_EQ(certNumCalPointsChanged, 1.0);
        // The transmitter helper leaves its type in this global, and the indicator cases that
        // follow rely on the indicator type.
        calCertType = kCertIndicator;
    }
}

TEST_F(CertSessionTest, LiveIndicatorOkWritesTheRangeAndFillsTheRows)
{
    openParameters(kCertDataLive);
    enterIndicator(100, 5, 5, 2);
    pressOk();

    expectPopups({});
    // The numbers use the 2 decimals entered, and the unit is filled with spaces to eight
    // characters: "bar" gets five, "mA" in the transmitter test gets six.
    EXPECT_EQ(ui::textValue(certPanel, certctl::range), "0.00 to 100.00 bar     ");
    EXPECT_FALSE(ui::panelVisible(certParamsPanel));
    ASSERT_TRUE(ui::panelExists(certDataPanel));
    // 5 up and 5 down share the point at 100, so 5 + 5 - 1 = 9 rows.
    EXPECT_EQ(numCalPoints, 9);
    const char* readings[] = {"     0.00", "    25.00", "    50.00", "    75.00", "   100.00",
                              "    75.00", "    50.00", "    25.00", "     0.00"};
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(box(row, kReadingBox), readings[row]) << "row " << row;
        EXPECT_FALSE(ui::dimmed(certDataPanel, rowid[row][kReadingBox]));
    }
    // Row 9 is the first one past the points: its reading is a single space, not an empty text,
    // and its boxes are dimmed.
    EXPECT_EQ(box(9, kReadingBox), " ");
    EXPECT_TRUE(ui::dimmed(certDataPanel, rowid[9][kMarkBox]));
    EXPECT_EQ(certNumCalPointsChanged, 0.0);

    ui::displayPanel(certParamsPanel);
    pressOk();  // nothing changed: only hides
    expectPopups({});
    EXPECT_FALSE(ui::panelVisible(certParamsPanel));
    EXPECT_TRUE(ui::panelExists(certParamsPanel));
}

TEST_F(CertSessionTest, TransmitterOkWorksOutTheScalingAndTheOutputPoints)
{
    std::strcpy(g_bottomUnitText, "mA");
    bottomLineDecPlaces = 2;
    g_BottomLineDisplay = '8';
    openParameters(kCertDataLive);
    ui::setRingIndex(certParamsPanel, paramsctl::certType, 1);
    // Called directly so that its return value can be checked: 0 accepts the type, while 1 refuses
    // it and turns the ring back, as the last test here shows.
    EXPECT_EQ(certTransmitteIndicator(certParamsPanel, paramsctl::certType, ui::kEventCommit, 0, 0), 0);
    ui::setValue(certParamsPanel, paramsctl::outputZero, 4);
    ui::setValue(certParamsPanel, paramsctl::outputFull, 20);
    ui::setValue(certParamsPanel, paramsctl::pressureZero, 0);
    ui::setValue(certParamsPanel, paramsctl::pressureFull, 10);
    ui::setValue(certParamsPanel, paramsctl::pointsUp, 5);
    pressOk();

    expectPopups({});
    // Pressure span over output span: (10 - 0) / (20 - 4) = 0.625. With the offset of 4, an output
    // of 12 stands for (12 - 4) * 0.625 = 5 bar.
    EXPECT_DOUBLE_EQ(perratio, 0.625);
    EXPECT_DOUBLE_EQ(iZeroOffset, 4);
    EXPECT_EQ(ui::textValue(certPanel, certctl::secondRange), "4.00 to 20.00 mA      ");
    ASSERT_EQ(numCalPoints, 5);
    // A transmitter's nominal points are outputs, not pressures: four steps of (20 - 4) / 4 = 4.
    EXPECT_EQ(std::vector<double>(row0, row0 + 5), (std::vector<double>{4, 8, 12, 16, 20}));
}

TEST_F(CertSessionTest, RefusedTransmitterRangeKeepsTheCertificateAsItWas)
{
    std::strcpy(g_bottomUnitText, "mA");
    bottomLineDecPlaces = 2;
    g_BottomLineDisplay = '8';
    openParameters(kCertDataLive);
    ui::setRingIndex(certParamsPanel, paramsctl::certType, 1);
    certTransmitteIndicator(certParamsPanel, paramsctl::certType, ui::kEventCommit, 0, 0);
    ui::setValue(certParamsPanel, paramsctl::outputZero, 4);
    ui::setValue(certParamsPanel, paramsctl::outputFull, 20);
    ui::setValue(certParamsPanel, paramsctl::pressureFull, 10);
    ui::setValue(certParamsPanel, paramsctl::pointsUp, 5);
    pressOk();
    expectPopups({});
    // Taken after a good OK, to be compared with what is shown after each refused one.
    const std::string range = ui::textValue(certPanel, certctl::range);
    const std::string secondRange = ui::textValue(certPanel, certctl::secondRange);
    const std::string firstReading = box(0, kReadingBox);

    struct Case {
        const char* name;
        int control;
        double value;
        const char* title;
    };
    const Case cases[] = {
        {"output ends equal", paramsctl::outputZero, 20, "transmitter range"},
        {"pressure ends equal", paramsctl::pressureZero, 10, "Instrument range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::displayPanel(certParamsPanel);
        const double before = ui::numericValue(certParamsPanel, c.control);
        ui::setValue(certParamsPanel, c.control, c.value);
        // The good OK left nothing marked as changed, and an OK in that state merely hides the
        // panel. The commit reports the new value so that the checks run.
        ui::commit(certParamsPanel, c.control);
        pressOk();
        const auto shown = popups::takeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.title, c.title);
        // The range must be checked before any result is stored. Equal output ends would make the
        // span 20 - 20 = 0 and the ratio meaningless for rows already filled.
        EXPECT_DOUBLE_EQ(perratio, 0.625);
        EXPECT_DOUBLE_EQ(iZeroOffset, 4);
        EXPECT_DOUBLE_EQ(certCalZero, 4);
        EXPECT_EQ(numCalPoints, 5);
        EXPECT_EQ(ui::textValue(certPanel, certctl::range), range);
        EXPECT_EQ(ui::textValue(certPanel, certctl::secondRange), secondRange);
        EXPECT_EQ(box(0, kReadingBox), firstReading);
        // Puts the good value back, so the next case has one wrong field and gets the message
        // meant for it.
        ui::setValue(certParamsPanel, c.control, before);
    }
}

TEST_F(CertSessionTest, TypeAndVacuumRulesSwitchTheirFields)
{
    openParameters(kCertDataLive);
    g_BottomLineDisplay = 'b';  // a temperature on the bottom line
    ui::setRingIndex(certParamsPanel, paramsctl::certType, 1);
    EXPECT_EQ(certTransmitteIndicator(certParamsPanel, paramsctl::certType, ui::kEventCommit, 0, 0), 1);
    EXPECT_EQ(ui::ringIndex(certParamsPanel, paramsctl::certType), 0);
    EXPECT_EQ(calCertType, kCertIndicator);

    // The vacuum fields open at a zero of -0.1 or below, the same limit the point generator uses:
    // -0.05 dims both, -1 opens both.
    for (const auto& [zero, dimmed] : {std::pair{-0.05, true}, std::pair{-1.0, false}}) {
        ui::setValue(certParamsPanel, paramsctl::calZero, zero);
        ui::commit(certParamsPanel, paramsctl::calZero);
        EXPECT_EQ(ui::dimmed(certParamsPanel, paramsctl::vacuumUp), dimmed) << zero;
        EXPECT_EQ(ui::dimmed(certParamsPanel, paramsctl::vacuumDown), dimmed) << zero;
    }
}

}  // namespace
