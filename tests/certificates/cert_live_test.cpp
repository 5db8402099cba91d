// Live certificate data: the connected (simulated) instrument becomes the
// certificate's standard, sets the calibration limits and gives the
// temperature with each reading; the leak test's reading count.

#include "morvetin/certificates/cert_callbacks.h"
#include "morvetin/certificates/cert_common.h"
#include "morvetin/certificates/cert_live.h"
#include "morvetin/certificates/cert_params.h"
#include "morvetin/certificates/cert_results.h"
#include "morvetin/certificates/cert_session.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "sim/rx3is.h"
#include "sim/rx3pro.h"
#include "tests/shell/live_fixture.h"

namespace {

// Checks what the connected simulated instrument does to a certificate, and how many readings a
// leak test takes. The count is worked out from four globals alone, without panels. The other
// tests open the certificate panel with makeCertFunction1 and commit its live data control, which
// leads on to the parameters panel, to the leak graph or to a refusal popup. An instrument has to
// be connected and the globals set before that commit.
TEST(LeakReadings, DurationOverIntervalPlusTheStartValue)
{
    struct Case {
        int duration, durationUnit, interval, intervalUnit, readings;
    };
    // Units 0, 1 and 2 are seconds, minutes and hours. Five minutes are 300 seconds, so 300 / 10 +
    // 1 = 31; 60 / 120 gives 0 in whole numbers and leaves the start value; 120 / 30 + 1 = 5.
    const Case cases[] = {
        {5, 1, 10, 0, 31},  // 5 minutes every 10 seconds
        {1, 1, 120, 0, 1},  // the interval is longer than the duration
        {5, 1, 1, 1, 6},
        {2, 2, 30, 1, 5},
    };
    for (const Case& c : cases) {
        g_leak_duration = c.duration;
        g_leak_unit = c.durationUnit;
        g_event_time = c.interval;
        g_event_unit = c.intervalUnit;
        EXPECT_EQ(leakReadingsCount(), c.readings) << c.duration << "/" << c.interval;
    }
}

class CertLive : public livetest::LiveTest {
protected:
    // The accuracy code and temperature are set before connecting, so they are in place when the
    // instrument is first read. The pointer is kept to compare panels with the simulator's own
    // state.
    void SetUp() override
    {
        LiveTest::SetUp();
        registerCertificateCallbacks();
        instrument_ = std::make_shared<sim::Rx3Pro>();
        instrument_->state.accuracyCode = "503";
        instrument_->state.temperature = 21.5;
        connect(1, instrument_);
    }

    std::shared_ptr<sim::Rx3Pro> instrument_;
};

TEST_F(CertLive, LiveDataTakesTheStandardLimitsAndTemperatureFromTheInstrument)
{
    makeCertFunction1();
    g_lowerPrRange = -5;
    g_higherPrRange = 20;
    // The range is scaled into the displayed unit: -5 x 1000 and 20 x 1000 give the limits -5000
    // and 20000, and the upper one is also the preset.
    g_conversionFactor = 1000;
    std::strcpy(g_topUnitText, "mbar");
    std::strcpy(g_bottomUnitText, "");
    ui::commit(certPanel, certctl::liveData);

    EXPECT_EQ(certDataStoredReal, kCertDataLive);
    EXPECT_DOUBLE_EQ(ui::numericValue(certPanel, certctl::standardAccuracy), 0.05);
    EXPECT_EQ(ui::textValue(certPanel, certctl::standardSerial), instrument_->state.serialNumber);
    ASSERT_TRUE(ui::panelExists(certParamsPanel));
    EXPECT_DOUBLE_EQ(ui::minimum(certParamsPanel, paramsctl::calFull), -5000);
    EXPECT_DOUBLE_EQ(ui::maximum(certParamsPanel, paramsctl::calFull), 20000);
    EXPECT_DOUBLE_EQ(ui::numericValue(certParamsPanel, paramsctl::calFull), 20000);
    EXPECT_TRUE(ui::dimmed(certParamsPanel, paramsctl::outputZero));
    // The timers stay stopped while the parameters panel is open and run again once control 13 has
    // led on to the data panel.
    EXPECT_TRUE(ui::timersSuspended());

    ui::setValue(certParamsPanel, paramsctl::pointsUp, 3);
    ui::commit(certParamsPanel, paramsctl::pointsUp);
    ui::commit(certParamsPanel, 13);
    ASSERT_TRUE(ui::panelExists(certDataPanel));
    EXPECT_FALSE(ui::timersSuspended());

    // One decimal place makes 10000.5 seven characters, set to the right in a box of nine; the
    // temperature has two decimals whatever the reading's places.
    g_topReading = 10000.5;
    topLineDecPlaces = 1;
    ui::commit(certDataPanel, datactl::takeReading);
    EXPECT_EQ(ui::textValue(certDataPanel, rowid[0][kAppliedBox]), "  10000.5");
    EXPECT_EQ(ui::textValue(certDataPanel, datactl::temperature), "21.50");
}

TEST_F(CertLive, OfflineLiveDataSaysSoAndChangesNothing)
{
    makeCertFunction1();
    unitOnline = 0;
    // Discards popups from the setup, so that the check below counts just the one this commit
    // brings.
    popups::takeShown();
    ui::commit(certPanel, certctl::liveData);
    expectOnePopup("Live Data ", "Unit not ONLINE");
    // The handle is still 0, so the refusal came before the parameters panel was loaded.
    EXPECT_EQ(certParamsPanel, 0);
}

// A live leak test of an RX3 starts only while the instrument shows its
// leak start; each family shows the words at its own place on the display.
class Rx3LiveLeak : public livetest::LiveTest {
protected:
    struct Case {
        std::string screen;
        std::string refusal;  // the message shown, empty: the leak graph opens
    };

    static void leakOfFiveMinutesEveryTenSeconds()
    {
        g_leak_duration = 5;
        g_leak_unit = 1;
        g_event_time = 10;
        g_event_unit = 0;
    }

    template <typename Unit>
    void expectStarts(int family, const std::vector<Case>& cases)
    {
        registerCertificateCallbacks();
        auto unit = std::make_shared<Unit>();
        connect(family, unit);
        g_rs232Status = 1;
        leakOfFiveMinutesEveryTenSeconds();
        // Set before makeCertFunction1, so that the certificate is opened as a leak certificate.
        logLeakCert = 1;
        makeCertFunction1();
        for (const Case& c : cases) {
            unit->display.screenText = c.screen;
            popups::takeShown();
            ui::commit(certPanel, certctl::liveData);
            const auto shown = popups::takeShown();
            if (c.refusal.empty()) {
                EXPECT_TRUE(shown.empty()) << c.screen;
                EXPECT_EQ(leakGraphPanelOpen, 1) << c.screen;
            } else {
                ASSERT_EQ(shown.size(), 1u) << c.screen;
                EXPECT_EQ(shown[0].request.text, c.refusal) << c.screen;
                EXPECT_EQ(leakGraphPanelOpen, 0) << c.screen;
            }
        }
    }
};

// Both families are expected to give the same words, so the RX3IS is refused with a text that says
// Pro.
constexpr char kNotForLeak[] = "Pro not set up for leak start";
constexpr char kNotCalibrated[] = "Cannot start because unit not calibrated/no module";

// Start must stand at index 5, as in "Leak Start"; the colon moves it to 6 and the test is
// refused.
TEST_F(Rx3LiveLeak, TheRx3proShowsItsLeakStartFromTheFirstCharacter)
{
    expectStarts<sim::Rx3Pro>(1, {{"NOT CALIBRATED", kNotCalibrated},
                                  {"Leak: Start", kNotForLeak},
                                  {"Leak Start", ""}});
}

// The words stand one place further on than for the RX3PRO: NOT CALIBRATED at index 1 and Start at
// 6. The screen that starts one family is thus refused by the other.
TEST_F(Rx3LiveLeak, TheRx3isShowsItsLeakStartAfterTheLabel)
{
    expectStarts<sim::Rx3Is>(8, {{" NOT CALIBRATED", kNotCalibrated},
                                 {"Leak Start", kNotForLeak},
                                 {"Leak: Start", ""}});
}

}  // namespace
