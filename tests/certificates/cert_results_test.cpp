// Certificate result rows: the error, % of full scale and outside-accuracy
// mark of a row, live readings taken into the rows, moving through them and
// refilling after the parameters change.

#include <cmath>
#include <limits>

#include "morvetin/model/control_numbers.h"
#include "tests/certificates/cert_session_fixture.h"

namespace {

using certsessiontest::CertSessionTest;

// Checks the figures of a result row, first from the pure calculation and then through the data
// panel. The session tests fill the rows by a real OK, set the instrument's readings in globals
// and commit controls as a user would. Taking a reading fills the boxes of the row selected by
// certReading, marks it as taken and moves on. The parameters can be changed later, and the next
// OK fills the rows again.
TEST(RowFigures, MarkOnlyWhatIsOutsideTheAccuracy)
{
    struct Case {
        double error;
        double span;
        double accuracy;
        const char* errorText;
        const char* percentText;
        const char* mark;
    };
    // The percentage is 100 * |error| / span, shown without a sign: 0.02 over 16 gives 0.125,
    // which is above 0.1 and gets the mark.
    const Case cases[] = {
        {0.003, 10, 0.05, "    0.003", "    0.030", " "},
        {0.010, 10, 0.05, "    0.010", "    0.100", "*"},
        {-0.005, 10, 0.05, "   -0.005", "    0.050", " "},  // equal to the accuracy
        {0.02, 16, 0.1, "    0.020", "    0.125", "*"},
        {0.0, 0, 0.05, "    0.000", "      nan", "*"},  // no span: not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const RowFigures figures = rowFigures(c.error, 3, c.span, c.accuracy);
        EXPECT_EQ(figures.error, c.errorText);
        // The printed form of a NaN may differ between C libraries, so its text is not compared;
        // the mark still is, and a percentage that is not a number counts as outside.
        if (!std::isnan(100.0 * c.error / c.span)) {
            EXPECT_EQ(figures.percentFS, c.percentText);
        }
        EXPECT_EQ(figures.mark, c.mark);
    }
}

// Starts the tests from rows filled by an accepted OK, so each one can go straight to readings.
class CertRows : public CertSessionTest {
protected:
    // Live indicator rows 0, 5, 10 (full 10) with accuracy 0.05; the family
    // is one that takes no temperature with a reading.
    void openLiveRows(int up = 3)
    {
        openParameters(kCertDataLive);
        ui::setValue(certPanel, certctl::accuracy, 0.05);
        testInstrumentAccuracy = 0.05;
        enterIndicator(10, up, 0);
        pressOk();
        // The online state matters to the tests: taking a reading offline does nothing.
        g_morvefor = certsessiontest::kAlmoFamily;
        unitOnline = 1;
        topLineDecPlaces = 3;
    }
};

TEST_F(CertRows, LiveRowsComputeTheErrorAgainstTheStandard)
{
    openLiveRows();
    ASSERT_EQ(numCalPoints, 3);
    // Rows count from 0, so this selects the second one, whose nominal reading is 5.
    certReading = 1;
    ui::setText(certDataPanel, rowid[1][kReadingBox], "5.000");
    g_topReading = 4.997;
    ui::commit(certDataPanel, datactl::takeReading);
    EXPECT_EQ(box(1, kAppliedBox), "    4.997");
    // Reading minus applied pressure: 5.000 - 4.997 = 0.003, which is 0.030 % of the span of 10
    // and within 0.05.
    EXPECT_EQ(box(1, kErrorBox), "    0.003");
    EXPECT_EQ(box(1, kPercentBox), "    0.030");
    EXPECT_EQ(box(1, kMarkBox), " ");
    EXPECT_EQ(certReadingTaken[1], 1);
    EXPECT_EQ(certReading, 2);
    // The accuracy can no longer be edited once a reading has been judged by it.
    EXPECT_TRUE(ui::dimmed(certPanel, certctl::accuracy));

    g_topReading = 4.990;
    // Committing the reading box takes the standard's present pressure again: 5.000 - 4.990 =
    // 0.010, or 0.100 %, now outside.
    ui::commit(certDataPanel, rowid[1][kReadingBox]);  // typed again: recomputed
    EXPECT_EQ(box(1, kErrorBox), "    0.010");
    EXPECT_EQ(box(1, kPercentBox), "    0.100");
    EXPECT_EQ(box(1, kMarkBox), "*");
}

TEST_F(CertRows, TransmitterRowUsesTheOutputSpan)
{
    openLiveRows();
    // The transmitter state is set by hand on top of indicator rows, with the scaling of 0 to 10
    // bar onto 4 to 20.
    calCertType = kCertTransmitter;
    iZeroOffset = 4;
    perratio = 0.625;
    certCalZero = 4;
    certCalFull = 20;
    lower_decPlaces = 2;
    bottomLineDecPlaces = 2;
    testInstrumentAccuracy = 0.1;
    g_topReading = 5.0;
    g_bottomReading = 12.02;
    const int* row = rowid[0];
    getdetails(row[0], row[1], row[2], row[3], row[4]);
    EXPECT_EQ(box(0, kAppliedBox), "    5.000");
    EXPECT_EQ(box(0, kReadingBox), "    12.02");
    // The expected output at 5 bar is 5 / 0.625 + 4 = 12, so 12.02 is off by 0.02. Over the output
    // span of 16 that is 0.125 %, above the accuracy of 0.1.
    EXPECT_EQ(box(0, kErrorBox), "     0.02");
    EXPECT_EQ(box(0, kPercentBox), "    0.125");
    EXPECT_EQ(box(0, kMarkBox), "*");
}

TEST_F(CertRows, NavigationWrapsWithinTheRowsInUse)
{
    openLiveRows(9);
    ASSERT_EQ(numCalPoints, 9);
    certReading = 8;
    ui::commit(certDataPanel, datactl::next);
    EXPECT_EQ(certReading, 0);
    // Green marks the current row, and the row just left must return to white.
    EXPECT_EQ(ui::background(certDataPanel, rowid[0][kReadingBox]), 0x00FF00u);
    EXPECT_EQ(ui::background(certDataPanel, rowid[8][kReadingBox]), 0xFFFFFFu);
    ui::commit(certDataPanel, datactl::previous);
    EXPECT_EQ(certReading, 8);

    ui::commit(certDataPanel, datactl::takeReading);  // the last row wraps to the first
    EXPECT_EQ(certReading, 0);
    EXPECT_EQ(certReadingTaken[8], 0);
}

TEST_F(CertRows, RefillBlanksRowsNoLongerInUseAndReopensThemLater)
{
    openLiveRows(9);
    ui::displayPanel(certParamsPanel);
    enterIndicator(10, 3, 0);
    // Without this commit the OK would see nothing changed and leave the nine rows as they are.
    ui::commit(certParamsPanel, paramsctl::pointsUp);
    pressOk();
    EXPECT_EQ(numCalPoints, 3);
    EXPECT_TRUE(ui::dimmed(certDataPanel, rowid[3][kReadingBox]));
    EXPECT_EQ(box(5, kReadingBox), " ");

    enterIndicator(10, 11, 12);
    ui::commit(certParamsPanel, paramsctl::pointsUp);
    pressOk();
    // 11 up and 12 down give 11 + 12 - 1 = 22, exactly the maximum, so row 21 is the last.
    EXPECT_EQ(numCalPoints, 22);
    EXPECT_FALSE(ui::dimmed(certDataPanel, rowid[21][kMarkBox]));
    EXPECT_NE(box(21, kReadingBox), " ");
}

TEST_F(CertRows, TakeReadingDoesNothingOffline)
{
    openLiveRows();
    unitOnline = 0;
    ui::commit(certDataPanel, datactl::takeReading);
    EXPECT_EQ(certReading, 0);
    // Empty, not a space or a zero: the row was never calculated.
    EXPECT_EQ(box(0, kErrorBox), "");
}

}  // namespace
