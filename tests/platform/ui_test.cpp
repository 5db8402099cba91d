/*
 * Tests the ui model through its free functions, which address everything by a panel handle and a
 * control number. The fixture registers callbacks under the names used in the resource text, loads
 * that text, and then loads panel 1 in strict mode. A test changes the model or fires an event,
 * then compares what it reads back, the recorded violations, the observer calls or the callback
 * arguments. Model, strict flag and callback table are global state, so setup and teardown must
 * bring them back to a known start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The tests depend on these numbers. Ring 3 starts on value 20, which is index 1, and menu item 4
// starts dimmed. Panel 2 has neither a callback nor a close control, while panel 3 has only a
// close control, so the three panels give three different answers to a close.
const char* const kResource = R"(
panel 1 "Main" size 400 300 callback uiTestClose
  control 2 numeric "Value" at 10 10 size 80 20 callback uiTestCommit min 0 max 10 value 5
  control 3 ring "Mode" at 10 40 size 80 20 callback uiTestCommit value 20
  item "Off" 10
  item "On" 20
  item "Auto" 30
  control 4 timer "" at 0 0 size 10 10 callback uiTestCommit interval 0.5
  control 5 textbox "Log" at 10 70 size 200 100
  control 6 button "OK" at 10 200 size 60 20 callback uiTestCommit
  control 7 string "Password" at 10 230 size 60 20 value "old"
  control 8 table "Daisy" at 0 0 size 100 100 columns 2
  control 9 graph "Graph" at 0 0 size 100 100
  control 10 led "Online" at 0 0 size 10 10
end
panel 2 "Child" size 100 100
  control 2 button "Cancel" at 0 0 size 10 10 callback uiTestCommit
end
panel 3 "Dialog" size 100 100 closecontrol 4
  control 4 button "Exit" at 0 0 size 10 10 callback uiTestCommit
end
menubar 1
  menu 2 "File"
    item 3 "Open" callback uiTestMenu
    item 4 "Print" callback uiTestMenu dimmed
  end
end
)";

// Records each observer call as text.
struct Recorder : ui::Observer {
    // Kept in arrival order, so a test can check the sequence of notifications as well as their
    // content.
    std::vector<std::string> seen;
    void panelLoaded(int p) override { seen.push_back("loaded " + std::to_string(p)); }
    void panelDiscarded(int p) override { seen.push_back("discarded " + std::to_string(p)); }
    void panelChanged(int p) override { seen.push_back("panel " + std::to_string(p)); }
    void controlChanged(int p, int c) override {
        seen.push_back("control " + std::to_string(p) + "/" + std::to_string(c));
    }
    void menuBarChanged(int m) override { seen.push_back("bar " + std::to_string(m)); }
};

// Gives each test a freshly loaded panel 1 and a log of the callback arguments. Observers and
// panels added by a test live in the global model, not here.
class UiModel : public ::testing::Test {
protected:
    // Callbacks go in before the panel is loaded, and the panel comes after the reset, which would
    // otherwise discard it.
    void SetUp() override {
        // The lambda captures this fixture object, and gtest builds a new one for each test, so
        // the registration has to be repeated here.
        ui::registerControlCallback("uiTestCommit", [this](int p, int c, int e, int d1, int d2) {
            calls.push_back(call({p, c, e, d1, d2}));
            // Runs after the arguments are logged, so a hook that discards the panel still leaves
            // its call in the log.
            if (onCall) {
                onCall();
            }
            return 0;
        });
        // A panel callback gets no control number, so its entry has four numbers where a control's
        // has five.
        ui::registerPanelCallback("uiTestClose", [this](int p, int e, int d1, int d2) {
            calls.push_back(call({p, e, d1, d2}));
            return 0;
        });
        ui::registerMenuCallback("uiTestMenu", [this](int m, int i, int p) { calls.push_back(call({m, i, p})); });
        // An empty string means the text was accepted; anything else is shown as the error and
        // ends the test.
        ASSERT_EQ(ui::loadResourceText(kResource, "ui_test.uir"), "");
        // Clears what came before but keeps the resource, since the loadPanel below still finds
        // panel 1 in it.
        ui::reset();
        ui::setStrict(true);
        // Parent 0 makes a top-level panel. The result is a handle, which is separate from the
        // resource number 1 passed in.
        panel = ui::loadPanel(0, 1);
        ASSERT_GT(panel, 0);
    }

    // Strict mode is switched off again because it is global and would carry over into other tests
    // of the same program.
    void TearDown() override {
        ui::reset();
        ui::setStrict(false);
    }

    // Joins the numbers with single spaces, so {7, 6, 1, 0, 0} becomes "7 6 1 0 0". No separator
    // precedes the first number because the output is still empty then.
    static std::string call(std::initializer_list<int> args) {
        std::string out;
        for (int a : args) {
            out += (out.empty() ? "" : " ") + std::to_string(a);
        }
        return out;
    }

    int panel = 0;
    std::vector<std::string> calls;
    // Empty unless a test sets it; the control callback tests it before calling.
    std::function<void()> onCall;
};

// Runs each wrong call twice: strict mode must record exactly one violation with the given text,
// and non-strict mode must add none to it.
TEST_F(UiModel, StrictModeRecordsWrongNumbersAndKindsAndNonStrictIgnoresThem) {
    // The action takes the panel handle. In the expected text a capital P stands where that
    // handle, known only at run time, will be put.
    struct Case {
        std::function<void(int)> act;
        const char* violation;
    };
    const Case cases[] = {
        {[](int p) { ui::setValue(p, 99, 1); }, "setValue: panel P control 99: no such control"},
        {[](int) { ui::setValue(999, 2, 1); }, "setValue: panel 999: no such panel"},
        {[](int p) { ui::setInterval(p, 2, 1); }, "setInterval: panel P control 2: a numeric control has no timing"},
        {[](int p) { ui::setText(p, 2, "x"); }, "setText: panel P control 2: a numeric control has no text value"},
        {[](int p) { ui::setValue(p, 7, 1); }, "setValue: panel P control 7: a string control has no numeric value"},
        {[](int p) { ui::appendLine(p, 7, "x"); }, "appendLine: panel P control 7: not a textbox control"},
        {[](int p) { ui::setValue(p, 3, 25); }, "setValue: panel P control 3: no ring item has the value 25"},
        {[](int p) { ui::setRingIndex(p, 3, 3); }, "setRingIndex: panel P control 3: no ring item at index 3"},
        {[](int p) { ui::setCell(p, 8, 1, 1, "x"); }, "setCell: panel P control 8: no cell at row 1 column 1"},
        {[](int p) { ui::tick(p, 6); }, "tick: panel P control 6: not a timer control"},
        {[](int p) { ui::setIndicator(p, 6, true); }, "setIndicator: panel P control 6: a button control has no control mode"},
        {[](int) { ui::setMenuDimmed(1, 3, true); }, "setMenuDimmed: menu bar 1: no such menu bar"},
        {[](int) { ui::loadPanel(0, 40); }, "loadPanel: no panel 40 in the resource"},
    };
    for (const Case& c : cases) {
        std::string expected = c.violation;
        // Replaces the seven characters of "panel P", so with handle 4 the text reads "panel 4
        // control 99: ...". Texts about panel 999, the menu bar or the resource lack the
        // placeholder and stay as they are.
        if (auto at = expected.find("panel P"); at != std::string::npos) {
            expected.replace(at, 7, "panel " + std::to_string(panel));
        }
        ui::clearViolations();
        c.act(panel);
        EXPECT_THAT(ui::violations(), ElementsAre(expected));
        // The list is not cleared in between, so a size of 1 after the second call shows that only
        // the strict call was recorded.
        ui::setStrict(false);
        c.act(panel);
        ui::setStrict(true);
        EXPECT_EQ(ui::violations().size(), 1u) << expected;
    }
    ui::clearViolations();
    // The refused calls must have changed nothing: value, text and ring index are still those of
    // the resource.
    EXPECT_DOUBLE_EQ(ui::numericValue(panel, 2), 5);
    EXPECT_EQ(ui::textValue(panel, 7), "old");
    EXPECT_EQ(ui::ringIndex(panel, 3), 1);
    // Reading a control that does not exist gives 0 and is itself a violation; the three valid
    // reads before it add none.
    EXPECT_EQ(ui::numericValue(panel, 99), 0);
    EXPECT_EQ(ui::violations().size(), 1u);
    ui::clearViolations();
}

// A ring stores a selection, and its numeric value is looked up in the selected item. Setting
// either one therefore moves the other.
TEST_F(UiModel, RingValueIsTheSelectedItemsValue) {
    EXPECT_EQ(ui::ringIndex(panel, 3), 1);
    EXPECT_DOUBLE_EQ(ui::numericValue(panel, 3), 20);
    // Selects the item that holds 30, the third one, hence index 2.
    ui::setValue(panel, 3, 30);
    EXPECT_EQ(ui::ringIndex(panel, 3), 2);
    ui::setRingIndex(panel, 3, 0);
    EXPECT_DOUBLE_EQ(ui::numericValue(panel, 3), 10);
    // Item 0 is the selected one, so changing its value from 10 to 5 changes the ring's value
    // while the selection stays put.
    ui::replaceRingItem(panel, 3, 0, "Low", 5);
    EXPECT_DOUBLE_EQ(ui::numericValue(panel, 3), 5);
    EXPECT_EQ(ui::ringItems(panel, 3)[0].label, "Low");

    // An empty ring reads as index -1 and value 0, and neither read counts as a violation.
    ui::clearRing(panel, 3);
    EXPECT_EQ(ui::ringIndex(panel, 3), -1);
    EXPECT_DOUBLE_EQ(ui::numericValue(panel, 3), 0);
    // The first item added to an empty ring becomes the selected one without a separate call.
    ui::appendRingItem(panel, 3, "Only", 7);
    EXPECT_EQ(ui::ringIndex(panel, 3), 0);
    EXPECT_DOUBLE_EQ(ui::numericValue(panel, 3), 7);
    EXPECT_TRUE(ui::violations().empty());
}

TEST_F(UiModel, ValuesOfTheOtherKinds) {
    ui::setValue(panel, 10, 5);
    EXPECT_DOUBLE_EQ(ui::numericValue(panel, 10), 1) << "an LED is on or off";

    // Each append ends its line with a newline, so the text is ready for the next one.
    ui::appendLine(panel, 5, "first");
    ui::appendLine(panel, 5, "second");
    EXPECT_EQ(ui::textValue(panel, 5), "first\nsecond\n");
    ui::setText(panel, 5, "no newline");
    // Text set without a final newline gets one first, which keeps "next" on a line of its own.
    ui::appendLine(panel, 5, "next");
    EXPECT_EQ(ui::textValue(panel, 5), "no newline\nnext\n");

    // The control changes kind in place. Its text is read after both calls, and the "old" from the
    // resource is gone by then.
    ui::makePassword(panel, 7);
    EXPECT_EQ(ui::controlKind(panel, 7), ui::Kind::Password);
    ui::setMaxLength(panel, 7, 10);
    EXPECT_EQ(ui::textValue(panel, 7), "");
    EXPECT_EQ(ui::maxLength(panel, 7), 10);

    ui::appendTableRow(panel, 8);
    ui::appendTableRow(panel, 8);
    // Rows and columns count from 1 here, while cells() returns vectors indexed from 0: row 2
    // column 1 appears as element [1][0].
    ui::setCell(panel, 8, 2, 1, "A123");
    ui::setCellBackground(panel, 8, 2, 2, 0x00FF00);
    EXPECT_EQ(ui::cells(panel, 8), (std::vector<std::vector<std::string>>{{"", ""}, {"A123", ""}}));
    EXPECT_EQ(ui::cellBackground(panel, 8, 2, 2), 0x00FF00u);
    ui::deleteTableRows(panel, 8);
    EXPECT_EQ(ui::tableRows(panel, 8), 0);

    const int first = ui::addPlot(panel, 9, {{0, 1}, {1, 2}});
    const int second = ui::addPlot(panel, 9, {{0, 3}}, ui::kTransparent);
    EXPECT_NE(first, second);
    // Plots are deleted by the number addPlot returned. The transparent colour of the one left
    // shows that it is the second.
    ui::deletePlot(panel, 9, first);
    ASSERT_EQ(ui::graphPlots(panel, 9).size(), 1u);
    EXPECT_EQ(ui::graphPlots(panel, 9)[0].colour, ui::kTransparent);
    // Fixing the X axis must leave the Y axis scaling itself.
    ui::setAxisScaling(panel, 9, ui::Axis::X, false, 0, 20);
    EXPECT_FALSE(ui::axes(panel, 9).xAuto);
    EXPECT_TRUE(ui::axes(panel, 9).yAuto);
    EXPECT_TRUE(ui::violations().empty());
}

// Indicator mode restricts a person's input only; writes by the program go through as before, for
// a numeric, a ring, a textbox and a string control.
TEST_F(UiModel, IndicatorsStillTakeEveryValueTheProgramSets) {
    for (int control : {2, 3, 5, 7}) {
        EXPECT_FALSE(ui::indicator(panel, control)) << control;
        ui::setIndicator(panel, control, true);
        EXPECT_TRUE(ui::indicator(panel, control)) << control;
    }
    ui::setValue(panel, 2, 7);
    ui::setValue(panel, 3, 10);
    ui::appendLine(panel, 5, "reading");
    ui::setText(panel, 7, "A123");
    EXPECT_DOUBLE_EQ(ui::numericValue(panel, 2), 7);
    EXPECT_EQ(ui::ringIndex(panel, 3), 0);
    EXPECT_EQ(ui::textValue(panel, 5), "reading\n");
    EXPECT_EQ(ui::textValue(panel, 7), "A123");

    ui::setIndicator(panel, 2, false);
    EXPECT_FALSE(ui::indicator(panel, 2));
    EXPECT_TRUE(ui::violations().empty());
}

// Builds panel > child > grandchild with a menu bar on the child, plus an unrelated top-level
// panel that has to survive.
TEST_F(UiModel, DiscardingAPanelDiscardsItsChildrenAndMenuBars) {
    const int child = ui::loadPanel(panel, 2);
    // One resource panel can be loaded several times; each load has its own handle.
    const int grandchild = ui::loadPanel(child, 2);
    const int other = ui::loadPanel(0, 2);
    const int bar = ui::loadMenuBar(child, 1);
    Recorder recorder;
    ui::addObserver(&recorder);
    ui::discardPanel(panel);
    // The model was given the address of a local, so the observer is taken out before the recorder
    // goes out of scope.
    ui::removeObserver(&recorder);

    EXPECT_EQ(ui::panelHandles(), std::vector<int>{other});
    EXPECT_FALSE(ui::menuBarExists(bar));
    // Children go before their parents, and a panel's menu bar goes just before the panel. An
    // observer is thus never told of a child after its parent.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"discarded " + std::to_string(grandchild),
                                                        "bar " + std::to_string(bar),
                                                        "discarded " + std::to_string(child),
                                                        "discarded " + std::to_string(panel)}));
    EXPECT_GT(ui::loadPanel(0, 1), other) << "handles are never reused";
    EXPECT_TRUE(ui::violations().empty());
}

// The observer reads the model from inside the notification. It would see 5 if it were told before
// the change, and would keep -1 if it were not told at all.
TEST_F(UiModel, ObserversSeeTheChangeMade) {
    struct ValueReader : Recorder {
        double value = -1;
        void controlChanged(int p, int c) override { value = ui::numericValue(p, c); }
    } reader;
    ui::addObserver(&reader);
    ui::setValue(panel, 2, 7.5);
    ui::removeObserver(&reader);
    EXPECT_DOUBLE_EQ(reader.value, 7.5);
}

// Notifications drive redrawing, so a write of the value already held has to stay silent.
TEST_F(UiModel, SettingWhatAControlAlreadyHoldsTellsNoObserver) {
    Recorder recorder;
    ui::addObserver(&recorder);
    // Each entry differs from what the control holds at that point, so its first run is a real
    // change. The second run repeats it exactly.
    const std::vector<std::function<void()>> changes = {
        [&] { ui::setValue(panel, 2, 7); },
        [&] { ui::setValue(panel, 3, 30); },
        [&] { ui::setText(panel, 7, "new"); },
        [&] { ui::setLabel(panel, 6, "Cancel"); },
        [&] { ui::setDimmed(panel, 6, true); },
        [&] { ui::setRange(panel, 2, -1, 12); },
        [&] { ui::setBackground(panel, 2, 0x00FF00); },
        [&] { ui::setCursor(panel, 9, 1, 2.5, 1); },
        [&] { ui::setAxisRange(panel, 9, 0, 60, -1, 5); },
        [&] { ui::setAxisLabels(panel, 9, "Time", "bar"); },
    };
    for (const auto& change : changes) {
        change();
        change();
    }
    ui::removeObserver(&recorder);
    std::vector<std::string> once;
    // The control numbers follow the order of the changes above: label and dimmed state both
    // concern 6, range and background 2, and the three graph settings 9.
    for (int control : {2, 3, 7, 6, 6, 2, 2, 9, 9, 9}) {
        once.push_back("control " + std::to_string(panel) + "/" + std::to_string(control));
    }
    EXPECT_EQ(recorder.seen, once) << "each change is told once";
}

TEST_F(UiModel, AppendedPointsGoOnThePlotAndAreCounted) {
    const int plot = ui::addPlot(panel, 9, {{0, 1}, {1, 2}});
    const std::vector<ui::Point> more = {{2, 20}, {3, 30}};
    ui::appendPoints(panel, 9, plot, more);
    // A single point is passed as an address and a count of 1, the same way a longer run would be.
    const ui::Point last{4, 40};
    ui::appendPoints(panel, 9, plot, {&last, 1});
    EXPECT_EQ(ui::plots(panel, 9), (std::vector<std::vector<ui::Point>>{{{0, 1}, {1, 2}, {2, 20}, {3, 30}, {4, 40}}}));
    // The count covers the points given to addPlot as well: 2 at the start, then 2, then 1, makes
    // 5.
    std::size_t appended = 0;
    ui::visitPlots(panel, 9, [&](const ui::PlotSeries& series) { appended = series.appended; });
    EXPECT_EQ(appended, 5u);

    // One past the only plot's number names no plot, so the call is recorded as a violation.
    ui::appendPoints(panel, 9, plot + 1, more);
    EXPECT_THAT(ui::violations(), ElementsAre(HasSubstr("no plot")));
    ui::clearViolations();
}

// Checks both halves of the event functions: true with the callback called, and false with nothing
// called.
TEST_F(UiModel, EventsFireTheBoundCallbacks) {
    const int bar = ui::loadMenuBar(panel, 1);
    EXPECT_TRUE(ui::commit(panel, 6));
    EXPECT_TRUE(ui::tick(panel, 4));
    EXPECT_TRUE(ui::close(panel));
    EXPECT_TRUE(ui::selectMenu(bar, 3));
    const std::string p = std::to_string(panel);
    // Control entries read panel, control, event and two data values, with event 1 for a commit
    // and 15 for a tick. The close entry has event 11 and no control number; the menu entry reads
    // bar, item, panel.
    EXPECT_EQ(calls, (std::vector<std::string>{p + " 6 1 0 0", p + " 4 15 0 0", p + " 11 0 0",
                                               std::to_string(bar) + " 3 " + p}));
    calls.clear();

    // Each false below means that no callback ran. These are ordinary outcomes, so strict mode
    // records no violation for them.
    EXPECT_FALSE(ui::commit(panel, 5)) << "no callback";
    EXPECT_FALSE(ui::selectMenu(bar, 2)) << "a menu, not an item";
    EXPECT_FALSE(ui::selectMenu(bar, 4)) << "dimmed item";
    ui::setDimmed(panel, 6, true);
    EXPECT_FALSE(ui::commit(panel, 6)) << "dimmed control";
    EXPECT_FALSE(ui::close(ui::loadPanel(0, 2))) << "no panel callback and no close control";
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ui::violations().empty());
}

TEST_F(UiModel, CloseBoxOfAPanelWithoutCallbackPressesItsCloseControl) {
    // Panel 3 names control 4 as its close control, so the close arrives as a commit of that
    // button, event 1, and not as a panel close.
    const int dialog = ui::loadPanel(panel, 3);
    EXPECT_TRUE(ui::close(dialog));
    EXPECT_EQ(calls, std::vector<std::string>{std::to_string(dialog) + " 4 1 0 0"});
    ui::setDimmed(dialog, 4, true);
    EXPECT_FALSE(ui::close(dialog)) << "a dimmed Exit cannot be pressed";
    EXPECT_EQ(calls.size(), 1u);
}

// Dragging snaps a cursor to the nearest plotted point of any plot; the
// arrow keys step from point to point and stop at the ends.
TEST_F(UiModel, CursorsSnapToPlottedPointsAndStepBetweenThem) {
    // Together the two plots offer the x values 0, 1, 2, 2.5 and 4; the cursor moves over this
    // merged row, not along one plot.
    ui::addPlot(panel, 9, {{0, 10}, {1, 11}, {2, 12}});
    ui::addPlot(panel, 9, {{2.5, 20}, {4, 24}}, ui::kTransparent);
    ui::setCursor(panel, 9, 1, 0, 10);
    struct Drag {
        double to;
        ui::Point at;
    };
    // Distance is taken along x: 2.3 is 0.2 from 2.5 but 0.3 from 2, and 3.3 is 0.7 from 4 but 0.8
    // from 2.5. The cursor takes the point's y too.
    for (const Drag& d : {Drag{1.4, {1, 11}}, Drag{2.3, {2.5, 20}}, Drag{-7, {0, 10}}, Drag{3.3, {4, 24}}}) {
        ui::dragCursor(panel, 9, 1, d.to);
        EXPECT_EQ(ui::cursor(panel, 9, 1).x, d.at.x) << "dragged to " << d.to;
        EXPECT_EQ(ui::cursor(panel, 9, 1).y, d.at.y) << "dragged to " << d.to;
    }
    struct Step {
        int steps;
        double x;
    };
    // Each step starts where the last one ended, beginning at 4: one back is 2.5, two back pass 2
    // and reach 1, and five back stop at 0. Nine forward from 1 stop at 4.
    for (const Step& s : {Step{-1, 2.5}, Step{-2, 1}, Step{-5, 0}, Step{1, 1}, Step{9, 4}}) {
        ui::stepCursor(panel, 9, 1, s.steps);
        EXPECT_EQ(ui::cursor(panel, 9, 1).x, s.x) << "stepped " << s.steps;
    }
    EXPECT_EQ(ui::cursor(panel, 9, 1).y, 24);
    ui::setCursor(panel, 9, 1, 1.6, 0);  // placed by the program between points
    // The cursor at 1.6 counts as standing on its nearest point, 2, so one step goes to 2.5 and
    // not to 2.
    ui::stepCursor(panel, 9, 1, 1);
    EXPECT_EQ(ui::cursor(panel, 9, 1).x, 2.5);

    // With no points left only x follows the drag; y keeps the 20 of the last point.
    ui::deletePlots(panel, 9);
    ui::dragCursor(panel, 9, 1, 7.5);
    EXPECT_EQ(ui::cursor(panel, 9, 1).x, 7.5) << "without points the cursor goes where it is dragged";
    EXPECT_EQ(ui::cursor(panel, 9, 1).y, 20);
    EXPECT_TRUE(calls.empty()) << "moving a cursor fires nothing by itself";
    EXPECT_TRUE(ui::violations().empty());
    ui::dragCursor(panel, 9, 2, 1);
    EXPECT_THAT(ui::violations(), ElementsAre(HasSubstr("no cursor 2")));
    ui::clearViolations();
}

// Disabling one timer and suspending all of them are separate gates, and a tick must pass both.
TEST_F(UiModel, TicksAreDroppedWhileDisabledOrSuspended) {
    ui::setEnabled(panel, 4, false);
    EXPECT_FALSE(ui::tick(panel, 4));
    ui::setEnabled(panel, 4, true);
    ui::suspendTimers();
    EXPECT_TRUE(ui::timersSuspended());
    EXPECT_FALSE(ui::tick(panel, 4));
    EXPECT_TRUE(ui::commit(panel, 6)) << "only timers are suspended";
    ui::resumeTimers();
    EXPECT_TRUE(ui::tick(panel, 4));
    // The commit and the last tick make two; the ticks refused earlier are dropped, not delivered
    // on resuming.
    EXPECT_EQ(calls.size(), 2u);
}

// The panel disappears while its own callback is running. The commit must still return true, and
// must not use the panel afterwards, which strict mode would record.
TEST_F(UiModel, ACallbackMayDiscardItsOwnPanel) {
    onCall = [this] { ui::discardPanel(panel); };
    EXPECT_TRUE(ui::commit(panel, 6));
    EXPECT_FALSE(ui::panelExists(panel));
    EXPECT_TRUE(ui::violations().empty());
}

TEST_F(UiModel, MenuItemsCanBeRenamedDimmedAndChecked) {
    const int bar = ui::loadMenuBar(panel, 1);
    // The accented letter is the single byte E9, and the name has to come back byte for byte.
    ui::setMenuName(bar, 3, "Open\xE9");
    ui::setMenuChecked(bar, 3, true);
    // Item 4 is dimmed in the resource, so it can be chosen below only because of this call.
    ui::setMenuDimmed(bar, 4, false);
    EXPECT_EQ(ui::menuName(bar, 3), "Open\xE9");
    EXPECT_TRUE(ui::menuChecked(bar, 3));
    EXPECT_TRUE(ui::selectMenu(bar, 4));
    EXPECT_EQ(ui::menuBarPanel(bar), panel);
    // Even a read of an unknown item is recorded, with the item number in the message.
    ui::menuName(bar, 77);
    EXPECT_THAT(ui::violations(), ElementsAre(HasSubstr("item 77: no such item")));
    ui::clearViolations();
}

}  // namespace
