/*
 * Drives the zero and span adjustments of the VLM and the ALMO from the menu item through the
 * password panel, and checks the popups, the panels and what the simulated instrument received. A
 * test attaches an instrument, opens the password panel and types the password, and that call runs
 * the adjustment. For the VLM it returns with the span panel open, and the test presses OK there.
 * For the ALMO it returns after the last point, so the presses on its panels must be scripted
 * beforehand. However an adjustment ends, doingzerospan must be 0 again and the timers must run.
 */
#include "morvetin/shell/zero_span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "morvetin/model/adjustment_state.h"
#include "morvetin/shell/almo_zero_span.h"
#include "morvetin/shell/vlm_zero_span.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "sim/almo.h"
#include "sim/vlm.h"
#include "tests/panel_numbers.h"
#include "tests/shell/config_fixture.h"

namespace {

using configtest::ShownPopup;

// Items of the VLM and ALMO menu bars.
constexpr int kResetZeroItem = 85;
constexpr int kVacuumPointItem = 86;

// Password panel 52, span panel 49, point panel 28, absolute-zero panel 1.
constexpr int kValue = 2;
// Control numbers hold for one panel only: 3 is OK on the span panel but the value field on the
// absolute-zero panel.
constexpr int kSpanOk = 3;
constexpr int kAbort = 5;
constexpr int kAbsoluteZeroValue = 3;
constexpr int kAbsoluteZeroOk = 4;
// Vacuum-point panel 51.
constexpr int kVacuumOk = 3;

// Psi to the bar, so the ALMO's full scale of 2 bar is typed as 29.00754.
constexpr double kPsi = 14.50377;

class ZeroSpan : public configtest::ConfigTest {
protected:
    // The commit returns only when the adjustment has ended or waits on the VLM's span panel.
    // Scripts, popup answers and the pump must therefore be set before this call.
    static void typePassword(const char* text)
    {
        ui::setText(zerospanpP, kPasswordEntry, text);
        ui::commit(zerospanpP, kPasswordOk);
    }

    static std::string today8() { return almoCalibrationDate(today()); }

    std::shared_ptr<sim::Vlm> attachVlm()
    {
        auto vlm = std::make_shared<sim::Vlm>();
        attach(2, vlm);
        // Thirteen characters and the null. The password is the last four characters, "4711".
        std::memcpy(g_pmUnitNumber, "VLM2-00004711", 14);
        g_higherPrRange = 20.0;
        std::memcpy(g_topUnitText, "bar   ", 7);
        return vlm;
    }

    std::shared_ptr<sim::Almo> attachAlmo()
    {
        auto almo = std::make_shared<sim::Almo>();
        attach(7, almo);
        // The serial number in decimal is the ALMO's password, so the shell's copy must agree with
        // the simulated module.
        g_presentAlmoSerialNo = static_cast<std::int32_t>(almo->module.serial);
        // The range in bar, from which the limits of the point panel are worked out.
        g_higherPrRange = 2.0;
        g_lowerPrRange = -1.0;
        return almo;
    }
};

// ---- the password panel ----

TEST_F(ZeroSpan, PasswordComesFromTheInstrumentAndAWrongOneKeepsThePanelOpen)
{
    struct Case {
        const char* name;
        int family;
        const char* typed;
        bool right;
    };
    const Case cases[] = {
        {"VLM: the four characters", 2, "4711", true},
        {"VLM: more after the four", 2, "4711xyz", true},
        {"VLM: other characters", 2, "4712", false},
        {"ALMO: more after the serial", 7, "47119", false},
        {"ALMO: the eleventh character is not looked at", 7, "1234567890X", true},
        {"ALMO: the serial cut short", 7, "123456789", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::reset();
        resetAllProgramState();
        std::shared_ptr<sim::SimInstrument> instrument;
        if (c.family == 2) {
            instrument = attachVlm();
            // 35 degrees is above the limit of 30, so a right password still leads to exactly one
            // popup, as a wrong one does.
            static_cast<sim::Vlm&>(*instrument).state.temperature = 35.0;  // the adjustment stops at once
        } else {
            const auto almo = attachAlmo();
            // Typed texts longer than five characters are compared with a ten-digit serial, the
            // others with 4711. So "47119" is one digit too many and "123456789" one too few.
            g_presentAlmoSerialNo = std::string(c.typed).size() > 5 ? 1234567890 : 4711;
            almo->setFaults(sim::Faults{.silent = true});  // the calibration mode is not reached
            instrument = almo;
        }
        ui::selectMenu(mainMenuBar, kZeroSpanItem);
        ASSERT_EQ(zerospanpPOpen, 1);
        EXPECT_EQ(ui::controlKind(zerospanpP, kPasswordEntry), ui::Kind::Password);
        EXPECT_EQ(ui::maxLength(zerospanpP, kPasswordEntry), 11);

        typePassword(c.typed);

        const auto shown = popupsShown();
        ASSERT_EQ(shown.size(), 1u);
        if (!c.right) {
            EXPECT_EQ(shown[0], (ShownPopup{"Zero/Span", "Incorrect Password entered"}));
        } else {
            EXPECT_NE(shown[0].text, "Incorrect Password entered");
        }
        // Only a right password on the VLM closes the panel. On the ALMO it stays open even then,
        // because the silent module never enters calibration mode.
        EXPECT_EQ(zerospanpPOpen, c.right && c.family == 2 ? 0 : 1);
        // Both copies of the password are wiped, whether it was right or wrong.
        EXPECT_STREQ(p_passwordValueS, "");
        EXPECT_STREQ(p_enteredPasswordS, "");
        // Lets the timers run for the next case, whatever state this one ended in.
        ui::resumeTimers();
    }
}

// ---- the VLM ----

TEST_F(ZeroSpan, VlmZeroAndSpanRunAgainstTheInstrument)
{
    const auto vlm = attachVlm();
    ui::selectMenu(mainMenuBar, kZeroSpanItem);
    typePassword("4711");

    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Zero:", "Release Pressure "}, {"Zero:", "Done"}}));
    EXPECT_EQ(vlm->settings.lastZero, "0.000000");
    ASSERT_EQ(normspanPOpen, 1);
    EXPECT_DOUBLE_EQ(ui::numericValue(normspanP, kValue), 20.0);
    // The span may be set within 5 percent of the full scale: 20 times 0.95 is 19 and 20 times
    // 1.05 is 21.
    EXPECT_DOUBLE_EQ(ui::minimum(normspanP, kValue), 19.0);
    EXPECT_DOUBLE_EQ(ui::maximum(normspanP, kValue), 21.0);
    // The adjustment still counts as running while the span panel waits; only the end of the span
    // step clears the flag.
    EXPECT_EQ(doingzerospan, 1);

    ui::setValue(normspanP, kValue, 20.5);
    ui::commit(normspanP, kSpanOk);

    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Span", "Put full Load On  \n20.50000 bar   "},
                                                      {"Zero/Span", "Done"}}));
    // The span goes out right-aligned in ten characters, so "20.50000" gets two leading spaces.
    EXPECT_EQ(vlm->settings.lastSpan, "  20.50000");
    EXPECT_EQ(vlm->settings.lastMemoryWrite, "1" "0253" "0006" + vlmAdjustmentDate(today()));
    EXPECT_EQ(normspanPOpen, 0);
    EXPECT_EQ(doingzerospan, 0);
    EXPECT_FALSE(ui::timersSuspended());
}

TEST_F(ZeroSpan, VlmAdjustmentStopsWhereTheInstrumentRefuses)
{
    struct Case {
        const char* name;
        double temperature;
        char status;
        char spanAnswer;
        std::vector<ShownPopup> popups;
        bool spanPanel;
    };
    const ShownPopup release{"Zero:", "Release Pressure "};
    // Both temperature limits belong to the permitted range: 9.9 is refused, while 10 and 30 pass.
    // A blank status ends the zero well; '1' and '2' end it before the span panel opens.
    const Case cases[] = {
        {"too cold", 9.9, ' ', '0', {{"Zero/Span", "OUTSIDE TEMPERATURE"}}, false},
        {"10 degrees pass", 10.0, ' ', '0', {release, {"Zero:", "Done"}}, true},
        {"30 degrees pass", 30.0, ' ', '0', {release, {"Zero:", "Done"}}, true},
        {"zero aborted", 20.0, '1', '0', {release, {"Zero:", "Operation Aborted"}}, false},
        {"zero too large", 20.0, '2', '0', {release, {"Zero:", "Too Large "}}, false},
        {"span outside temperature", 20.0, ' ', '3', {release, {"Zero:", "Done"}}, true},
    };
    const auto vlm = attachVlm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One instrument serves all the cases, so each sets every answer again and clears the last
        // zero, which would otherwise still show the zero of the case before.
        vlm->state.temperature = c.temperature;
        vlm->settings.calibrationStatus = c.status;
        vlm->settings.spanAnswer = c.spanAnswer;
        vlm->settings.lastZero.clear();
        ui::selectMenu(mainMenuBar, kZeroSpanItem);
        typePassword("4711");
        EXPECT_EQ(popupsShown(), c.popups);
        EXPECT_EQ(normspanPOpen, c.spanPanel ? 1 : 0);
        // The temperature is checked before the zero is sent. In the aborted and too-large cases
        // the instrument has already received the command and refuses afterwards.
        EXPECT_EQ(vlm->settings.lastZero.empty(), c.temperature < 10.0);
        if (c.spanPanel) {
            ui::commit(normspanP, kSpanOk);
            const auto shown = popupsShown();
            // The first popup asks for the full load and the second tells the outcome. The earlier
            // popups were taken by the call above and are not counted again.
            ASSERT_EQ(shown.size(), 2u);
            const ShownPopup outcome =
                c.spanAnswer == '3' ? ShownPopup{"Span", "OUTSIDE TEMPERATURE"} : ShownPopup{"Zero/Span", "Done"};
            EXPECT_EQ(shown[1], outcome);
        }
        EXPECT_EQ(doingzerospan, 0);
    }
}

TEST_F(ZeroSpan, VlmStatusPollEndsByAbortOrAfterItsTimeLimit)
{
    constexpr int kPollAbort = 63;  // the VLM main panel's Abort button
    struct Case {
        const char* name;
        bool personAborts;
        std::vector<ShownPopup> popups;
    };
    const ShownPopup release{"Zero:", "Release Pressure "};
    const Case cases[] = {
        {"Abort pressed during the zero poll", true, {release, {"Zero:", "Operation Aborted"}}},
        {"the instrument never ends", false, {release, {"RS232 Comms.", "FAILED"}}},
    };
    const auto vlm = attachVlm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The instrument keeps reporting progress, so only the Abort button or the time limit can
        // end the poll.
        vlm->settings.progressPolls = -1;
        vlm->settings.calibrationStatus = ' ';
        newRequests(*vlm);
        const double start = clk::now();
        if (c.personAborts) {
            // A scripted step returns false until its moment has come and is then tried again;
            // here it waits for the Abort button to appear.
            script({[] {
                if (!ui::visible(mainPanel, kPollAbort)) {
                    return false;
                }
                return ui::commit(mainPanel, kPollAbort);
            }});
        } else {
            // Polling paced as the event loop paces it.
            setAdjustmentPump([] { clk::advance(0.5); });
        }
        ui::selectMenu(mainMenuBar, kZeroSpanItem);
        typePassword("4711");

        EXPECT_EQ(popupsShown(), c.popups);
        EXPECT_EQ(normspanPOpen, 0) << "the span step does not open";
        EXPECT_EQ(letters(newRequests(*vlm)).back(), '4') << "the instrument is told to abort";
        EXPECT_FALSE(ui::visible(mainPanel, kPollAbort));
        EXPECT_EQ(doingzerospan, 0);
        EXPECT_FALSE(ui::timersSuspended());
        if (!c.personAborts) {
            EXPECT_GE(clk::now() - start, 120.0);
            // The ten seconds above the limit leave room for the time the exchanges themselves
            // take.
            EXPECT_LT(clk::now() - start, 130.0);
        }
    }
}

TEST_F(ZeroSpan, VlmZeroResetReportsTheInstrumentsAnswer)
{
    struct Case {
        int confirm;
        char answer;
        const char* text;
        bool sent;
    };
    const Case cases[] = {
        {0, '0', "Operation Aborted", false},
        {1, '0', "Done", true},
        {1, '1', "Too Large ", true},
        {1, '2', "Cannot do", true},
        {1, '7', "Unknown response", true},
    };
    const auto vlm = attachVlm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Takes the requests already recorded, so that the check at the end sees only what this
        // case sent.
        newRequests(*vlm);
        vlm->settings.zeroResetAnswer = c.answer;
        answers->push(popups::Answer{c.confirm, {}});
        ui::selectMenu(mainMenuBar, kResetZeroItem);
        const auto shown = popupsShown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], (ShownPopup{"Reset Zero\t", c.text}));
        // An answer of 0 to the question ends the reset before anything is sent; with 1 the
        // request "D" goes out and the instrument's answer picks the text.
        EXPECT_EQ(letters(newRequests(*vlm)), c.sent ? "D" : "");
    }
}

// Yes resets the instrument's zero for good, so Enter alone answers No, on
// the VLM as on the ALMO.
TEST_F(ZeroSpan, ResetZeroPresetsNo)
{
    for (const int family : {2, 7}) {
        SCOPED_TRACE(family);
        if (family == 2) {
            attachVlm();
        } else {
            attachAlmo();
            // With g_calType at 0 the ALMO refuses the reset without asking, and there would be no
            // question to check.
            g_calType = 1;
        }
        ui::selectMenu(mainMenuBar, kResetZeroItem);
        // No answer is queued, so the question falls back on its preset. The full popup records
        // are taken here because ShownPopup carries only title and text.
        const auto shown = popups::takeShown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].request.text, "This will reset the zero permentaly");
        EXPECT_EQ(shown[0].request.preset, popups::Preset::No);
        EXPECT_EQ(shown[1].request.text, "Operation Aborted");
    }
}

TEST_F(ZeroSpan, AdjustmentDatesAreWrittenAsEachInstrumentTakesThem)
{
    std::tm date{};
    date.tm_year = 109;  // 2009
    date.tm_mon = 2;     // March
    date.tm_mday = 7;
    // The VLM takes month, day and year without separators, the ALMO day, month and year with
    // slashes. Day 7 and month 3 differ, so a swapped order would show.
    EXPECT_EQ(vlmAdjustmentDate(date), "030709");
    EXPECT_EQ(almoCalibrationDate(date), "07/03/09");
}

// ---- the ALMO ----

TEST_F(ZeroSpan, AlmoTwoPointAdjustmentSendsThePointsInMbarAndDatesTheSpan)
{
    const auto almo = attachAlmo();
    g_conversionFactor = kPsi;
    std::memcpy(g_topUnitText, "psi   ", 7);
    ui::selectMenu(mainMenuBar, kZeroSpanItem);
    // No answer is queued for the number of points, which leaves two, so one step is needed for
    // each.
    script({typeAndPress(almoPointPO, almoPointP, kValue, 0.0, kPointOk),
            typeAndPress(almoPointPO, almoPointP, kValue, 2.0 * kPsi, kPointOk)});

    typePassword("4711");

    // Each entry is the point's digit and the pressure in mbar, right-aligned in eight characters.
    // The typed 29.00754 psi is 2 bar and arrives as 2000.
    EXPECT_EQ(almo->module.points, (std::vector<std::string>{"1       0", "2    2000"}));
    EXPECT_EQ(almo->module.spanDate, today8());
    const auto shown = popupsShown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].title, "Almo Zero & Span");
    EXPECT_EQ(shown[1], (ShownPopup{"Zero And Span", "\nSet to  0.0000 psi   "}));
    EXPECT_EQ(shown[3], (ShownPopup{"Calibration Mode Set Span", "Done"}));
    EXPECT_EQ(zerospanpPOpen, 0);
    EXPECT_EQ(g_almoCalMode, 0);
    EXPECT_EQ(doingzerospan, 0);
    // The last point is kept in the display unit, not in the mbar that was sent.
    EXPECT_DOUBLE_EQ(lastAlmoValueSet, 2.0 * kPsi);
    EXPECT_FALSE(ui::timersSuspended());
}

TEST_F(ZeroSpan, AlmoAbortOrAbsoluteZeroCancelEndsTheSequenceWithCx)
{
    struct Case {
        const char* name;
        std::int32_t calType;
        Action abort;
    };
    const Case cases[] = {
        {"abort on the point panel", 1, typeAndPress(almoPointPO, almoPointP, kValue, 0.0, kAbort)},
        {"cancel on the absolute-zero panel", 0, typeAndPress(absZeroPOpen, absZeroP, kValue, 0.0, 5)},
        {"the program quits while a point waits", 1,
         [] {
             events::quit(0);
             return true;
         }},
    };
    const auto almo = attachAlmo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calType = c.calType;
        // Set again for each case, because the "*CX:" that ends a sequence also takes the module
        // out of calibration mode.
        almo->module.calibrationMode = true;  // no access code needed
        newLines(*almo);
        // With three points asked for, more would follow the first, so finding no "*PP=" line
        // shows that the abort ends the whole sequence and not just one panel.
        answers->push(popups::Answer{2, {}});  // three points
        ui::selectMenu(mainMenuBar, kZeroSpanItem);
        script({c.abort});

        typePassword("4711");

        const auto lines = newLines(*almo);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("*PP="); }), 0);
        EXPECT_EQ(lines.back(), "*CX:");
        EXPECT_FALSE(almo->module.calibrationMode);
        EXPECT_TRUE(almo->module.points.empty());
        EXPECT_EQ(almoPointPO, 0);
        EXPECT_EQ(absZeroPOpen, 0);
        EXPECT_EQ(g_almoCalMode, 0);
        EXPECT_EQ(doingzerospan, 0);
        EXPECT_FALSE(ui::timersSuspended());
        popupsShown();
        events::run();  // ends a quit the case asked for
    }
}

// While the adjustment waits for a point, closing the point's panel would
// abort it; once the adjustment is over, nothing would.
TEST_F(ZeroSpan, ClosingThePanelAnAdjustmentWaitsForWouldAbortIt)
{
    attachAlmo();
    std::int32_t pointPanel = 0;
    // Runs while the adjustment waits, the only time the answer can be true for the point panel.
    // It presses nothing, so the next scripted step finds the same panel still open.
    const auto pointPanelAborts = [&pointPanel] {
        if (almoPointPO != 1) {
            return false;
        }
        pointPanel = almoPointP;
        EXPECT_TRUE(closeAbortsAdjustment(almoPointP));
        EXPECT_FALSE(closeAbortsAdjustment(mainPanel));
        return true;
    };
    ui::selectMenu(mainMenuBar, kZeroSpanItem);
    script({pointPanelAborts, typeAndPress(almoPointPO, almoPointP, kValue, 0.0, kPointOk),
            typeAndPress(almoPointPO, almoPointP, kValue, 2.0, kPointOk)});
    typePassword("4711");
    // Without a handle the scripted step never ran, and the checks inside it would have been
    // passed over unnoticed.
    ASSERT_GT(pointPanel, 0);
    EXPECT_FALSE(closeAbortsAdjustment(pointPanel));
}

// The vacuum-point panel's close box closes it and sends the module
// nothing; only its OK sends the point.
TEST_F(ZeroSpan, AlmoVacuumPointClosesWithNothingSent)
{
    const auto almo = attachAlmo();
    g_conversionFactor = 1.0;
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kVacuumPointItem));
    ASSERT_EQ(almovacPOpen, 1);
    // The handle is kept so that the panel can still be looked up after it has closed.
    const int panel = almovacP;
    newLines(*almo);
    EXPECT_TRUE(ui::close(panel));
    EXPECT_EQ(almovacPOpen, 0);
    EXPECT_FALSE(ui::panelExists(panel));
    EXPECT_EQ(newLines(*almo), std::vector<std::string>{});
    EXPECT_EQ(popupsShown(), std::vector<ShownPopup>{});

    // Opening it a second time also shows that the close box left the menu item usable.
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, kVacuumPointItem));
    ASSERT_TRUE(ui::commit(almovacP, kVacuumOk));
    const auto lines = newLines(*almo);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("*CP"); }));
}

TEST_F(ZeroSpan, AlmoPointLimitsFollowTheRangeAndThePointBefore)
{
    attachAlmo();
    g_conversionFactor = 1.0;
    struct Case {
        const char* name;
        char point;
        double preset;
        double lastValue;
        double minimum, maximum, shown;
    };
    // The first point may go from 1.05 times the lower range, -1.05, to 0.95 times the upper, 1.9,
    // whatever the last value was. Later points go from the point before up to 1.05 times full
    // scale, 2.1. A preset below the minimum is raised to it, but one above the maximum falls back
    // to full scale, so 2.5 shows 2.0.
    const Case cases[] = {
        {"first point", '1', -1.0, 0.0, -1.05, 1.9, -1.0},
        {"preset below the point before", '2', 0.0, 0.5, 0.5, 2.1, 0.5},
        {"preset above 1.05 full scale", '3', 2.5, 0.0, 0.0, 2.1, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lastAlmoValueSet = c.lastValue;
        displayAlmoPanel("Set Span", "Span", c.point, c.preset);
        EXPECT_DOUBLE_EQ(ui::minimum(almoPointP, kValue), c.minimum);
        EXPECT_DOUBLE_EQ(ui::maximum(almoPointP, kValue), c.maximum);
        EXPECT_DOUBLE_EQ(ui::numericValue(almoPointP, kValue), c.shown);
        EXPECT_EQ(ui::label(almoPointP, kValue), "Span");
        closeAlmoPointPanel();
    }
}

TEST_F(ZeroSpan, AlmoAbsoluteZeroIsSentAsTypedAndZeroResetReportsTheRequest)
{
    const auto almo = attachAlmo();
    g_calType = 0;
    almo->module.calibrationMode = true;
    ui::selectMenu(mainMenuBar, kZeroSpanItem);
    script({typeAndPress(absZeroPOpen, absZeroP, kAbsoluteZeroValue, 1013.25, kAbsoluteZeroOk),
            typeAndPress(almoPointPO, almoPointP, kValue, 2.0, kPointOk)});
    typePassword("4711");
    ASSERT_EQ(almo->module.points.size(), 2u);
    // The point's digit 1 is followed by the typed 1013.25 with six decimals and no padding or
    // conversion, unlike the points typed on the point panel.
    EXPECT_EQ(almo->module.points[0], "11013.250000");
    popupsShown();

    ui::selectMenu(mainMenuBar, kResetZeroItem);
    // A single popup: with g_calType at 0 the reset is refused before the question is asked.
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Reset Zero\t", "Cannot do"}}));

    g_calType = 1;
    almo->module.errorWord = 0x20;
    almo->module.zeroRequest = 150.0;
    // The message puts the module's own request of 150 mbar beside this pressure turned into mbar,
    // 0.25 bar being 250.
    g_almoPressureBar = 0.25;
    answers->push(popups::Answer{1, {}});
    ui::selectMenu(mainMenuBar, kResetZeroItem);
    const auto shown = popupsShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], (ShownPopup{"Reset Zero\t", " Too Large \n Total Zero request at 150.000000 + 250.000000 mbars"}));
    EXPECT_FALSE(ui::timersSuspended());
}

}  // namespace
