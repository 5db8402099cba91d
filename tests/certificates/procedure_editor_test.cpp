// The procedure editor: point generation from the four runs, its
// refusals, the directly typed total, the unit limits and the walk from
// point to point with its value and text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvetin/shell/password.h"
#include "tests/certificates/procedure_fixture.h"

namespace {

using configtest::ShownPopup;
using proceduretest::ProcedureTest;

class ProcedureEditor : public ProcedureTest {};

std::vector<double> points(int count) { return std::vector<double>(calValue, calValue + count); }

int total() { return static_cast<int>(ui::numericValue(calPanel, calctl::total)); }

struct Runs {
    int vacuumUp, vacuumDown, pressureUp, pressureDown;
    double low, high;
    std::vector<double> expected;
};

TEST_F(ProcedureEditor, RunsGenerateTheirPointsEachLaterRunSharingItsFirst)
{
    const Runs cases[] = {
        {0, 0, 3, 3, 0, 10, {0, 5, 10, 5, 0}},
        {3, 3, 3, 3, -1, 10, {-1, -0.5, 0, 5, 10, 5, 0, -0.5, -1}},
        {0, 0, 5, 0, 2, 10, {2, 4, 6, 8, 10}},
        {4, 0, 0, 0, -0.9, 0, {-0.9, -0.6, -0.3, 0}},
    };
    for (const Runs& c : cases) {
        openNewProcedure();
        ui::setValue(calPanel, calctl::rangeLow, c.low);
        ui::setValue(calPanel, calctl::rangeHigh, c.high);
        ui::setValue(calPanel, calctl::vacuumUp, c.vacuumUp);
        ui::setValue(calPanel, calctl::vacuumDown, c.vacuumDown);
        ui::setValue(calPanel, calctl::pressureDown, c.pressureDown);
        enter(calctl::pressureUp, c.pressureUp);
        const int n = static_cast<int>(c.expected.size());
        EXPECT_EQ(total(), n);
        const std::vector<double> generated = points(n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(generated[static_cast<std::size_t>(i)], c.expected[static_cast<std::size_t>(i)], 1e-9)
                << "point " << i + 1 << " of the case from " << c.low;
        }
        EXPECT_EQ(ui::numericValue(calPanel, calctl::point), n);
        EXPECT_EQ(ui::maximum(calPanel, calctl::point), n);
        EXPECT_NEAR(ui::numericValue(calPanel, calctl::value), c.expected.back(), 1e-9);
        EXPECT_EQ(lastline, n - 1);
        EXPECT_TRUE(popupsShown().empty());
        ui::commit(calPanel, calctl::cancel);
        EXPECT_EQ(calPanelOpened, 0);
    }
}

TEST_F(ProcedureEditor, TooManyPointsTakesTheChangedCountBackToWhatIsLeftOf22)
{
    openNewProcedure();
    ui::setValue(calPanel, calctl::rangeLow, -1);
    ui::setValue(calPanel, calctl::rangeHigh, 10);
    ui::setValue(calPanel, calctl::vacuumUp, 6);
    ui::setValue(calPanel, calctl::vacuumDown, 6);
    ui::setValue(calPanel, calctl::pressureDown, 6);
    enter(calctl::pressureUp, 6);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Cal Points", "Too many points"}}));
    EXPECT_EQ(ui::numericValue(calPanel, calctl::pressureUp), 4);

    enter(calctl::vacuumDown, 9);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Cal Points", "Too many points"}}));
    EXPECT_EQ(ui::numericValue(calPanel, calctl::vacuumDown), 6);
}

TEST_F(ProcedureEditor, RefusalsNameWhatIsWrong)
{
    struct Case {
        const char* what;
        char type;
        double low, high, outputHigh;
        int pressureUp;
        ShownPopup popup;
    };
    const Case cases[] = {
        {"a run of one point", 'I', 0, 10, 20, 1, {"Cal points up", "Must have more than one point"}},
        {"no full range", 'I', 0, 0, 20, 2, {"Full range", "Please Enter full range"}},
        {"transmitter output", 'T', 0, 10, 0, 2, {"transmitter range", "Please enter valid transmitter full range"}},
        {"transmitter range", 'T', -1, 0, 20, 2, {"Instrument range", "Please enter valid instrument full range"}},
    };
    for (const Case& c : cases) {
        openNewProcedure();
        ui::setValue(calPanel, calctl::type, c.type);
        ui::setValue(calPanel, calctl::rangeLow, c.low);
        ui::setValue(calPanel, calctl::rangeHigh, c.high);
        ui::setValue(calPanel, calctl::outputHigh, c.outputHigh);
        enter(calctl::pressureUp, c.pressureUp);
        EXPECT_EQ(popupsShown(), std::vector<ShownPopup>{c.popup}) << c.what;
        EXPECT_EQ(total(), c.pressureUp) << c.what << ": the total shows the plain sum";
        ui::commit(calPanel, calctl::cancel);
    }
}

TEST_F(ProcedureEditor, VacuumCountsNeedANegativeLowEnd)
{
    openNewProcedure();
    enter(calctl::vacuumUp, 3);
    enter(calctl::vacuumDown, 3);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Set vac point up", "Not available"},
                                                      {"Set vac point down", "Not avilable"}}));
    EXPECT_EQ(ui::numericValue(calPanel, calctl::vacuumUp), 0);
    EXPECT_EQ(ui::numericValue(calPanel, calctl::vacuumDown), 0);

    enter(calctl::rangeLow, 0);
    EXPECT_TRUE(ui::dimmed(calPanel, calctl::vacuumUp));
    enter(calctl::rangeLow, -1);
    EXPECT_FALSE(ui::dimmed(calPanel, calctl::vacuumDown));
}

TEST_F(ProcedureEditor, TypeSwitchesTheOutputRange)
{
    openNewProcedure();
    ui::setValue(calPanel, calctl::outputHigh, 20);
    enter(calctl::type, kTransmitterType);
    EXPECT_FALSE(ui::dimmed(calPanel, calctl::outputLow));
    EXPECT_FALSE(ui::dimmed(calPanel, calctl::electricalUnit));
    enter(calctl::type, kIndicatorType);
    EXPECT_TRUE(ui::dimmed(calPanel, calctl::outputHigh));
}

TEST_F(ProcedureEditor, TypedTotalSpreadsWholeNumberStepsAndKeepsTheRecordedRuns)
{
    openNewProcedure();
    ui::setValue(calPanel, calctl::rangeHigh, 10);
    enter(calctl::total, 4);
    EXPECT_EQ(points(4), (std::vector<double>{0, 2, 4, 6}));
    EXPECT_EQ(ui::maximum(calPanel, calctl::point), 4);

    enter(calctl::total, 1);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"New No of Cal. Points ",
                                                       "Too many points set\n reduce vacuum or pressure points"}}));
    EXPECT_EQ(total(), 2);
}

TEST_F(ProcedureEditor, TypedTotalShowsTheNewValueOfTheShownPoint)
{
    openNewProcedure();
    enter(calctl::point, 2);
    EXPECT_EQ(ui::numericValue(calPanel, calctl::value), 20);
    ui::setValue(calPanel, calctl::rangeHigh, 10);
    enter(calctl::total, 4);
    EXPECT_EQ(ui::numericValue(calPanel, calctl::value), 2);

    enter(calctl::point, 3);
    EXPECT_EQ(points(4), (std::vector<double>{0, 2, 4, 6})) << "walking on keeps the new values";
    EXPECT_EQ(ui::numericValue(calPanel, calctl::value), 4);
}

TEST_F(ProcedureEditor, UnitSetsTheLimitsOfTheRangeAndValue)
{
    openNewProcedure();
    enter(calctl::pressureUnit, '4');
    EXPECT_EQ(ui::textValue(calPanel, calctl::unitName), "psi");
    for (int control : {calctl::rangeLow, calctl::rangeHigh, calctl::value}) {
        EXPECT_DOUBLE_EQ(ui::minimum(calPanel, control), -14.50377);
        EXPECT_DOUBLE_EQ(ui::maximum(calPanel, control), 14503.77);
    }
    EXPECT_DOUBLE_EQ(ui::numericValue(calPanel, calctl::rangeHigh), 20) << "values are not converted";
}

TEST_F(ProcedureEditor, WalkingOnStoresTheShownPointsValueAndFirstTextLine)
{
    openNewProcedure();
    EXPECT_EQ(calTextLine1[5][0], kCalTextEnd) << "a new procedure starts with empty texts";
    EXPECT_EQ(points(2), (std::vector<double>{0, 20}));
    const std::string full(32, 'x');
    ui::setValue(calPanel, calctl::value, 1.5);
    ui::setText(calPanel, calctl::text, full + "yz\nsecond line");
    enter(calctl::point, 2);
    ui::setText(calPanel, calctl::text, "short");
    enter(calctl::point, 1);

    EXPECT_EQ(calValue[0], 1.5);
    EXPECT_EQ(std::string(calTextLine1[0], 33), full + '\0');
    EXPECT_EQ(std::string(calTextLine1[1], 33), "short\x11" + std::string(26, ' ') + '\0');
    EXPECT_EQ(ui::textValue(calPanel, calctl::text), full);
    EXPECT_EQ(calPointText(1), "short");
}

TEST_F(ProcedureEditor, MenuCommandsWaitForThePasswordAndDoNothingWhileOpen)
{
    makePasswordCheckValue("secret", p_passwordValue);
    ui::selectMenu(mainMenuBar, proceduretest::kNewProcedureItem);
    EXPECT_EQ(calPanelOpened, 0);
    EXPECT_EQ(certFunction, '5');
    EXPECT_GT(passwordEnterPanel, 0) << "the entry panel asks for the password";

    g_password_correct = 1;
    ui::selectMenu(mainMenuBar, proceduretest::kNewProcedureItem);
    EXPECT_EQ(calPanelOpened, 1);
    const int panel = calPanel;
    ui::selectMenu(mainMenuBar, proceduretest::kEditProcedureItem);
    EXPECT_EQ(calPanel, panel);
    EXPECT_TRUE(popupsShown().empty()) << "no file selection while the panel is open";
}

}  // namespace
