/*
 * Checks that the Qt widgets and the ui model stay in step in both directions. The fixture loads a
 * resource text into the model, starts the view and displays panel 1; tests then set values
 * through the model and look at the widgets, or send keys, mouse events and signals to the widgets
 * and look at the model and the recorded callbacks. Model changes may be drawn late, so a test
 * that holds a widget pointer calls view::settle or runs the event loop before looking. Tests
 * without the fixture cover text conversion, hand-painted widgets, scale marks and path names.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <filesystem>
#include <functional>
#include <qcustomplot.h>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "platform/widgets.h"
#include "tests/widget_application.h"

namespace {

// Initialising this constant registers the environment before any test runs. gtest takes ownership
// of the object, so nothing here deletes it.
const auto* const kWidgetApplication = ::testing::AddGlobalTestEnvironment(new testwidgets::WidgetApplication);

// One recorded callback. A panel close has control 0, and a menu choice stores its item number in
// the control field with event 0.
struct Fired {
    int panel = 0;
    int control = 0;
    int event = 0;
    bool operator==(const Fired&) const = default;
};

// Panel 1 has operable controls and, as 15 to 19, indicators. Panel 2 is larger than panel 1, and
// in panels 3 and 4 the control numbers do not follow the positions. This is a raw string, so the
// \x80 in the first title is four characters here and becomes one byte only when the resource is
// read.
const char* const kResource = R"(
panel 1 "Reading \x80" size 320 300 callback viewTestClose
  control 2 numeric "Reading" at 10 30 size 100 24 callback viewTestCommit min 0 max 100 precision 1
  control 3 button "Go" at 10 70 size 80 24 callback viewTestCommit
  control 4 ring "Mode" at 120 30 size 100 24 callback viewTestCommit
    item "Text" 0
    item "Graphic" 1
  control 5 gauge "Pressure" at 10 110 size 90 90 max 700
  control 6 meter "Maximum" at 110 110 size 40 90 max 700
  control 7 led "Online" at 170 110 size 24 24
  control 8 password "Password" at 170 160 size 100 24 callback viewTestCommit maxlength 10
  control 9 textbox "Display" at 200 30 size 110 60
  control 10 textmsg "Unit" at 120 70 size 60 20
  control 11 table "Units" at 10 205 size 150 30 rows 1 columns 2
  control 12 timer "" at 0 0 size 0 0 callback viewTestCommit
  control 13 graph "Trend" at 10 250 size 300 45 callback viewTestCommit
  control 14 picture "" at 280 110 size 30 30
  control 15 numeric "Maximum" at 200 100 size 80 24 callback viewTestCommit indicator 1
  control 16 string "Serial" at 200 130 size 80 24 callback viewTestCommit indicator 1
  control 17 textbox "Status" at 200 160 size 80 40 callback viewTestCommit indicator 1
  control 18 ring "Alarm" at 200 210 size 80 24 callback viewTestCommit indicator 1
    item "Off" 0
    item "On" 1
  control 19 checkbox "Peak" at 200 240 size 80 20 callback viewTestCommit indicator 1
end
panel 2 "Wide" size 700 500 closecontrol 3
  control 2 button "OK" at 10 10 size 80 24 callback viewTestCommit
  control 3 button "Cancel" at 100 10 size 80 24 callback viewTestCommit
end
panel 3 "Settings" size 300 260 closecontrol 3
  control 2 button "OK" at 20 220 size 80 24 callback viewTestCommit
  control 3 button "Cancel" at 120 220 size 80 24 callback viewTestCommit
  control 4 ring "Port" at 140 20 size 80 24
    item "com1" 1
  control 5 textbox "Notes" at 20 60 size 200 60
  control 6 table "Devices" at 20 130 size 200 40 rows 2 columns 2
  control 7 ring "Baud" at 20 22 size 100 24
    item "9600" 9600
  control 8 string "Unit" at 20 180 size 100 24 indicator 1
  control 9 textmsg "Hint" at 130 182 size 100 20
end
panel 4 "Names" size 300 150 closecontrol 9
  control 20 textmsg "" at 10 13 size 40 18 value "1"
  control 5 string "First" at 60 10 size 100 24
  control 21 textmsg "" at 10 43 size 40 18 value "2"
  control 3 string "Second" at 60 40 size 100 24
  control 22 textmsg "" at 10 73 size 40 18 value "3"
  control 2 string "Third" at 60 70 size 100 24
  control 9 button "Cancel" at 60 110 size 80 24 callback viewTestCommit
end
menubar 1
  menu 1 "File"
    item 2 "Open" callback viewTestMenu
    separator
    item 3 "Quit" callback viewTestMenu
  end
end
menubar 2
  menu 1 "File"
    item 2 "Open" callback viewTestMenu
  end
  menu 3 "form"
    item 4 "Fill" callback viewTestMenu
  end
  menu 5 "Mode & Co"
    item 6 "Text" callback viewTestMenu
  end
  menu 7 "3 Points"
    item 8 "Zero" callback viewTestMenu
  end
end
)";

// Runs model and view together on panel 1, and logs the callbacks that fire. Strict mode is on
// throughout, so a wrong model call made by the view itself also fails the test.
class ViewTest : public ::testing::Test {
protected:
    // The view is started before the panel is loaded and displayed, and the callbacks are
    // registered anew because they capture this fixture object.
    void SetUp() override {
        ui::registerControlCallback("viewTestCommit", [this](int panel, int control, int event, int, int) {
            fired.push_back({panel, control, event});
            // The event is logged first, so a hook that discards the panel does not lose the
            // entry.
            if (onCommit) {
                onCommit();
            }
            return 0;
        });
        ui::registerPanelCallback("viewTestClose", [this](int panel, int event, int, int) {
            fired.push_back({panel, 0, event});
            return 0;
        });
        // The menu bar's handle is dropped; item and panel are enough for the tests to tell
        // choices apart.
        ui::registerMenuCallback("viewTestMenu", [this](int, int item, int panel) {
            fired.push_back({panel, item, 0});
        });
        ASSERT_EQ(ui::loadResourceText(kResource, "view_test.uir"), "");
        ui::setStrict(true);
        view::start();
        panel = ui::loadPanel(0, 1);
        ui::displayPanel(panel);
    }

    // The order matters: the view stops and its windows are deleted while the model still exists,
    // the violations are read, and only then is the model reset.
    void TearDown() override {
        // A test may have installed a function that refers to its own local variables, which are
        // gone by now.
        ui::setEscapeCloses(nullptr);
        view::stop();
        // The windows go now: left for later, one would still be the active
        // window a later test's dialog stands over, and go with the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The view may only read what each kind of control has.
        EXPECT_EQ(ui::violations(), std::vector<std::string>{});
        ui::reset();
        ui::setStrict(false);
    }

    // Gives null both for a control without a widget and for one of another class. The check
    // records the failure, but the caller still receives the null pointer.
    template <typename Widget>
    Widget* widget(int control) {
        auto* found = qobject_cast<Widget*>(view::controlWidget(panel, control));
        EXPECT_NE(found, nullptr) << "control " << control;
        return found;
    }

    // A person typing `text` into a widget.
    static void type(QWidget* target, const QString& text, int key = Qt::Key_unknown) {
        // Sent directly, so the widget has handled the key when the call returns, whether or not
        // it has the focus. No release follows.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }

    // A person pressing and letting go of `key`.
    static void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString& text = {}, bool autoRepeat = false) {
        // The release is needed as well, because a Qt button pressed with Space clicks only when
        // the key comes up.
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text, autoRepeat);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
        QApplication::sendEvent(target, &up);
    }

    int panel = 0;
    std::vector<Fired> fired;
    // Empty unless a test sets it; run from inside the control callback.
    std::function<void()> onCommit;
};

TEST(Cp1252, ConvertsBothWaysAndMarksWhatItCannotHold) {
    struct Case {
        std::string bytes;
        QString text;
    };
    const std::vector<Case> cases = {
        {"Abc", QStringLiteral("Abc")},
        {"\x80 \x9f", QString::fromUtf8("\u20ac \u0178")},
        {"\xe9\xb0", QString::fromUtf8("\u00e9\u00b0")},
        {"\x81\x8d", QString(QChar(0x81)) + QChar(0x8d)},  // unused codes survive a round trip
    };
    // Both directions are checked for each row, so a byte that maps to the wrong character cannot
    // be hidden by an equally wrong way back.
    for (const Case& c : cases) {
        EXPECT_EQ(cp1252::toUnicode(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(cp1252::fromUnicode(c.text), c.bytes) << c.bytes;
    }
    // The arrow and the emoji have no place in the code page. Each becomes one question mark,
    // although the emoji takes two QChar units.
    EXPECT_EQ(cp1252::fromUnicode(QString::fromUtf8("a\u2192b\U0001F600")), "a?b?");
}

// A name on disk becomes the program's text when it is UTF-8 within the
// code page; any other name keeps its bytes.
TEST(Cp1252, FileNamesConvertWhenTheyComeBackWhole) {
    // Some literals are split before an "e", because a hex escape would otherwise take that letter
    // as a further digit.
    const std::pair<std::string, std::string> cases[] = {
        {"a.log", "a.log"},
        {"journ\xC3\xA9" "e \xE2\x82\xAC.log", "journ\xE9" "e \x80.log"},
        {"essai-\xE9t\xE9.log", "essai-\xE9t\xE9.log"},      // Latin-1, not UTF-8
        {"\xE6\x97\xA5.log", "\xE6\x97\xA5.log"},          // UTF-8 beyond the code page
    };
    for (const auto& [name, text] : cases) {
        EXPECT_EQ(cp1252::fromFileName(name), text) << name;
    }
}

// Here each control's widget is looked up again after the change and must already show it, with no
// settle in between.
TEST_F(ViewTest, WindowAndWidgetsFollowTheModel) {
    QWidget* window = view::panelWindow(panel);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Reading \u20ac"));
    EXPECT_EQ(view::controlWidget(panel, 12), nullptr);  // a timer shows nothing

    // The resource gives this control one decimal, and a QDoubleSpinBox rounds to its decimals.
    // 42.25 therefore survives only if the widget gets the new precision before the value.
    ui::setValue(panel, 2, 42.25);
    ui::setPrecision(panel, 2, 2);
    EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>(2)->value(), 42.25);

    ui::setLabel(panel, 3, "Stop \xe9");
    ui::setDimmed(panel, 3, true);
    EXPECT_EQ(widget<QPushButton>(3)->text(), QString::fromUtf8("Stop \u00e9"));
    EXPECT_FALSE(widget<QPushButton>(3)->isEnabled());
    ui::setVisible(panel, 3, false);
    EXPECT_TRUE(widget<QPushButton>(3)->isHidden());

    ui::setRingIndex(panel, 4, 1);
    EXPECT_EQ(widget<QComboBox>(4)->currentText(), "Graphic");

    ui::appendLine(panel, 9, "first");
    ui::appendLine(panel, 9, "second");
    EXPECT_EQ(widget<QPlainTextEdit>(9)->toPlainText(), "first\nsecond\n");

    // The model counts rows and columns from 1 and Qt from 0, so cell (1, 2) is item (0, 1). The
    // colour is written as red, green, blue.
    ui::setCell(panel, 11, 1, 2, "07");
    ui::setCellBackground(panel, 11, 1, 2, 0x00FF00);
    const QTableWidgetItem* cell = widget<QTableWidget>(11)->item(0, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(), "07");
    EXPECT_EQ(cell->background().color(), QColor(0, 255, 0));

    // A picture that cannot be loaded shows its path as text instead.
    ui::setImage(panel, 14, "c:\\morvetin\\no such image.bmp");
    EXPECT_EQ(widget<QLabel>(14)->text(), "c:\\morvetin\\no such image.bmp");

    ui::installPopup(panel);
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    ui::hidePanel(panel);
    EXPECT_FALSE(window->isVisible());

    // Setting widgets from the model is not a person's action.
    EXPECT_EQ(fired, std::vector<Fired>{});
}

// The model holds a label and a value for this control, but the widget has room for one text.
// Setting the label again must bring it back over the value.
TEST_F(ViewTest, TextMessageShowsWhicheverOfLabelAndValueWasSetLast) {
    auto* text = widget<QLabel>(10);
    EXPECT_EQ(text->text(), "Unit");
    ui::setText(panel, 10, "bar");
    view::settle();
    EXPECT_EQ(text->text(), "bar");
    ui::setLabel(panel, 10, "psi");
    view::settle();
    EXPECT_EQ(text->text(), "psi");
}

// Three quick changes cost one redraw: the held label keeps its old text until events are
// processed, then goes straight to the last value.
TEST_F(ViewTest, ChangesAreShownOnceTheEventLoopRuns) {
    auto* text = widget<QLabel>(10);
    for (const char* value : {"1.000", "2.000", "3.000"}) {
        ui::setText(panel, 10, value);
    }
    EXPECT_EQ(text->text(), "Unit") << "nothing is drawn while the program runs on";
    QCoreApplication::processEvents();
    EXPECT_EQ(text->text(), "3.000");
}

// Acts on one widget after another and compares the whole callback log at the end, so order and
// number of events both count.
TEST_F(ViewTest, WhatAPersonDoesBecomesModelEvents) {
    widget<QPushButton>(3)->click();

    widget<QDoubleSpinBox>(2)->setValue(12.5);  // as Enter after typing does
    EXPECT_DOUBLE_EQ(ui::numericValue(panel, 2), 12.5);

    // Qt emits activated for a choice made by a person, not for an index set in code, so emitting
    // it stands for picking the second item.
    Q_EMIT widget<QComboBox>(4)->activated(1);
    EXPECT_EQ(ui::ringIndex(panel, 4), 1);

    auto* entry = widget<QLineEdit>(8);
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    EXPECT_EQ(entry->maxLength(), 10);
    // The typed text is in the model at once, converted to one byte per character. The commit
    // comes only with the Return below.
    type(entry, QString::fromUtf8("\u00e9t\u20ac"));
    EXPECT_EQ(ui::textValue(panel, 8), "\xe9t\x80");
    type(entry, QStringLiteral("\r"), Qt::Key_Return);

    // The close is turned into a panel event, and the panel itself stays until the program
    // discards it.
    view::panelWindow(panel)->close();
    EXPECT_TRUE(ui::panelExists(panel));  // the program decides what a close means

    const std::vector<Fired> expected = {
        {panel, 3, ui::kEventCommit}, {panel, 2, ui::kEventCommit}, {panel, 4, ui::kEventCommit},
        {panel, 8, ui::kEventCommit}, {panel, 0, ui::kEventClose},
    };
    EXPECT_EQ(fired, expected);
}

// What a person types or chooses while an exchange runs reaches the model
// once the exchange has ended, as the automation channel's set does, and
// before the commit it makes.
TEST_F(ViewTest, TypedAndChosenValuesWaitForTheRunningExchange) {
    // One control's reading before and after the exchange, as text so that numbers, indexes and
    // strings can share a list.
    struct Value {
        int control;
        std::function<std::string()> read;
        std::string before;
        std::string after;
    };
    // std::to_string prints six decimals, hence "12.500000". The active column counts from 1, so
    // column 1 in Qt's numbering reads as "2".
    const std::vector<Value> values = {
        {2, [&] { return std::to_string(ui::numericValue(panel, 2)); }, "0.000000", "12.500000"},
        {4, [&] { return std::to_string(ui::ringIndex(panel, 4)); }, "0", "1"},
        {8, [&] { return ui::textValue(panel, 8); }, "", "ab"},
        {9, [&] { return ui::textValue(panel, 9); }, "", "x"},
        {11, [&] { return std::to_string(ui::activeCell(panel, 11).column); }, "1", "2"},
    };
    {
        // The hold lasts until the end of this block. The values are checked inside it, while
        // everything done to the widgets is still waiting.
        const events::InputHold exchange;
        widget<QDoubleSpinBox>(2)->setValue(12.5);
        Q_EMIT widget<QComboBox>(4)->activated(1);
        type(widget<QLineEdit>(8), QStringLiteral("ab"));
        type(widget<QPlainTextEdit>(9), QStringLiteral("x"));
        widget<QTableWidget>(11)->setCurrentCell(0, 1);
        for (const Value& value : values) {
            EXPECT_EQ(value.read(), value.before) << "control " << value.control << " changed inside the exchange";
        }
        EXPECT_EQ(fired, std::vector<Fired>{});
    }
    // Delivers the held input now that the exchange is over.
    events::processEvents();
    for (const Value& value : values) {
        EXPECT_EQ(value.read(), value.after) << "control " << value.control;
    }
    // Only the number and the ring commit. Typed text without Enter and a change of cell reach the
    // model but call nothing.
    EXPECT_EQ(fired, (std::vector<Fired>{{panel, 2, ui::kEventCommit}, {panel, 4, ui::kEventCommit}}));
}

// The panel goes while its button is still handling the click, so the view forgets the window at
// once but must leave the widgets alive until the click has returned.
TEST_F(ViewTest, CallbackMayDiscardThePanelOfItsOwnWidget) {
    onCommit = [this] { ui::discardPanel(panel); };
    QPointer<QWidget> window = view::panelWindow(panel);
    widget<QPushButton>(3)->click();
    EXPECT_EQ(view::panelWindow(panel), nullptr);
    // Deferred deletions wait for the event loop; sending them by hand makes the guarded pointer
    // turn null now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ViewTest, MenuBarMirrorsItemsAndReportsChoices) {
    const int bar = ui::loadMenuBar(panel, 1);
    QMenuBar* menuBar = view::menuBarWidget(bar);
    ASSERT_NE(menuBar, nullptr);
    ASSERT_EQ(menuBar->actions().size(), 1);
    QMenu* file = menuBar->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    const QList<QAction*> items = file->actions();
    // The separator counts as an action, so item 3 sits at index 2.
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[1]->isSeparator());

    ui::setMenuChecked(bar, 2, true);
    ui::setMenuName(bar, 3, "Exit");
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(items[2]->text(), "Exit");

    // Triggering a checkable QAction would flip its check mark. The view has to put it back, since
    // only the model decides what is checked.
    items[0]->trigger();
    EXPECT_TRUE(items[0]->isChecked());  // the program, not Qt, unchecks it
    ui::setMenuDimmed(bar, 3, true);
    EXPECT_FALSE(items[2]->isEnabled());
    // Qt ignores a trigger on a disabled action, so the log holds just the first choice, as
    // {panel, item 2, 0}.
    items[2]->trigger();
    EXPECT_EQ(fired, (std::vector<Fired>{{panel, 2, 0}}));

    ui::discardMenuBar(bar);
    EXPECT_EQ(view::menuBarWidget(bar), nullptr);
}

TEST_F(ViewTest, IndicatorsPaint) {
    ui::setValue(panel, 5, 350);
    ui::setValue(panel, 6, 700);
    for (int control : {5, 6}) {
        // Grabbing a widget paints it into an image, so the drawing code runs at these values
        // without a look at the result.
        EXPECT_FALSE(view::controlWidget(panel, control)->grab().isNull()) << control;
    }
    QWidget* led = view::controlWidget(panel, 7);
    // Settles first, then samples the middle pixel, so that each call sees the LED as last set.
    const auto centre = [led] {
        view::settle();
        return led->grab().toImage().pixelColor(led->width() / 2, led->height() / 2);
    };
    const QColor off = centre();
    ui::setValue(panel, 7, 1);
    const QColor on = centre();
    // Compares the two states with a margin of 50 on the green channel instead of fixing exact
    // colours.
    EXPECT_GT(on.green(), off.green() + 50);
}

// Indicators must look normal, not dimmed, and show what the program writes, while keys sent to
// them change nothing and fire nothing.
TEST_F(ViewTest, IndicatorsShowWhatTheProgramSetsAndTakeNothingFromAPerson) {
    ui::setValue(panel, 15, 3.5);
    ui::setText(panel, 16, "A123");
    ui::setText(panel, 17, "Logging");
    ui::setValue(panel, 19, 1);

    auto* number = widget<QDoubleSpinBox>(15);
    EXPECT_DOUBLE_EQ(number->value(), 3.5);
    EXPECT_TRUE(number->isReadOnly());
    EXPECT_EQ(number->buttonSymbols(), QAbstractSpinBox::NoButtons);
    auto* entry = widget<QLineEdit>(16);
    EXPECT_TRUE(entry->isReadOnly());
    auto* box = widget<QPlainTextEdit>(17);
    EXPECT_TRUE(box->isReadOnly());
    auto* ring = widget<QComboBox>(18);
    auto* check = widget<QCheckBox>(19);
    // Without focus the ring gets no keys in ordinary use. The test still sends it some directly
    // below, so it has to ignore them itself too.
    EXPECT_EQ(ring->focusPolicy(), Qt::NoFocus);
    for (QWidget* shown : std::vector<QWidget*>{number, entry, box, ring, check}) {
        EXPECT_TRUE(shown->isEnabled()) << "an indicator is not dimmed";
    }

    // Tries a digit, a step up and Enter on each box: the ways to type, to step and to commit.
    for (QWidget* target : std::vector<QWidget*>{number, entry, box}) {
        type(target, QStringLiteral("7"));
        type(target, QString(), Qt::Key_Up);
        type(target, QStringLiteral("\r"), Qt::Key_Return);
    }
    type(ring, QString(), Qt::Key_Down);
    press(check, Qt::Key_Space);
    EXPECT_DOUBLE_EQ(ui::numericValue(panel, 15), 3.5);
    EXPECT_EQ(ui::textValue(panel, 16), "A123");
    EXPECT_EQ(ui::textValue(panel, 17), "Logging");
    EXPECT_EQ(ui::ringIndex(panel, 18), 0);
    EXPECT_EQ(ui::numericValue(panel, 19), 1);
    EXPECT_EQ(fired, std::vector<Fired>{});

    // The program may make them operable again.
    for (int control : {16, 18, 19}) {
        ui::setIndicator(panel, control, false);
    }
    // The widget pointers were fetched earlier, so the change of mode has to be brought to them
    // before the keys are sent.
    view::settle();
    EXPECT_FALSE(entry->isReadOnly());
    type(entry, QStringLiteral("4"));
    type(ring, QString(), Qt::Key_Down);
    press(check, Qt::Key_Space);
    // The new character goes behind the text the program had set. It causes no commit, as Enter
    // was not pressed, so only the ring and the checkbox appear in the log.
    EXPECT_EQ(ui::textValue(panel, 16), "A1234");
    EXPECT_EQ(ui::ringIndex(panel, 18), 1);
    EXPECT_EQ(ui::numericValue(panel, 19), 0);
    EXPECT_EQ(fired, (std::vector<Fired>{{panel, 18, ui::kEventCommit}, {panel, 19, ui::kEventCommit}}));
}

// Deleting one plot must leave the other's plottable in place, which the comparison of pointers
// shows; a rebuilt graph would hold a different object.
TEST_F(ViewTest, GraphFollowsPlotsAxesAndCursors) {
    auto* graph = widget<QCustomPlot>(13);
    const int first = ui::addPlot(panel, 13, {{0, 1}, {1, 2}});
    ui::addPlot(panel, 13, {{0, 3}, {1, 4}}, 0x0000FF);
    view::settle();
    ASSERT_EQ(graph->plottableCount(), 2);
    const QCPAbstractPlottable* kept = graph->plottable(1);
    ui::deletePlot(panel, 13, first);
    view::settle();
    ASSERT_EQ(graph->plottableCount(), 1);
    EXPECT_EQ(graph->plottable(0), kept);
    EXPECT_EQ(kept->pen().color(), QColor(0, 0, 255));

    ui::setAxisRange(panel, 13, 0, 60, -1, 5);
    ui::setAxisLabels(panel, 13, "Time (s)", "bar");
    ui::setCursor(panel, 13, 1, 30, 2);
    view::settle();
    EXPECT_EQ(graph->xAxis->range(), QCPRange(0, 60));
    EXPECT_EQ(graph->yAxis->label(), "bar");
    EXPECT_EQ(graph->itemCount(), 2);  // the cursor's cross
    EXPECT_FALSE(graph->grab().isNull());
}

TEST_F(ViewTest, GraphAxisLabelsTakeTheirPrecision) {
    auto* graph = widget<QCustomPlot>(13);
    // A precision of 5 switches the labels to fixed notation with five decimals, and -1 gives the
    // axis back the format "gb".
    ui::setAxisPrecision(panel, 13, ui::Axis::Y, 5);
    view::settle();
    EXPECT_EQ(graph->yAxis->numberFormat(), "f");
    EXPECT_EQ(graph->yAxis->numberPrecision(), 5);
    ui::setAxisPrecision(panel, 13, ui::Axis::Y, -1);
    view::settle();
    EXPECT_EQ(graph->yAxis->numberFormat(), "gb");
}

// A person drags a cursor with the mouse or steps it with the arrow keys:
// it lands on a plotted point and the graph's callback gets the commit,
// once on letting go and once a key.
TEST_F(ViewTest, CursorsFollowTheMouseAndTheArrowKeys) {
    auto* graph = widget<QCustomPlot>(13);
    // The points lie 10 apart, so every x used below has one clear nearest point.
    ui::addPlot(panel, 13, {{0, 1}, {10, 2}, {20, 3}, {30, 4}});
    ui::setAxisRange(panel, 13, 0, 30, 0, 5);
    ui::setCursor(panel, 13, 1, 0, 1);
    // Brings the layout up to date with the new axis range before the mouse positions are computed
    // from it.
    graph->replot();
    // Turns an x on the axis into a pixel at half the graph's height. As in real Qt events, a
    // release reports no button as still held.
    const auto mouse = [graph](QEvent::Type type, double x) {
        const QPointF at(graph->xAxis->coordToPixel(x), graph->height() / 2.0);
        QMouseEvent event(type, at, graph->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(graph, &event);
    };
    // The press at 1 is close to the cursor at 0 and takes hold of it. Moving to 12 snaps to the
    // point at 10, and moving to 19 snaps to 20.
    mouse(QEvent::MouseButtonPress, 1);
    mouse(QEvent::MouseMove, 12);
    EXPECT_EQ(ui::cursor(panel, 13, 1).x, 10);
    EXPECT_EQ(fired, std::vector<Fired>{}) << "nothing while the cursor is held";
    mouse(QEvent::MouseMove, 19);
    mouse(QEvent::MouseButtonRelease, 19);
    EXPECT_EQ(ui::cursor(panel, 13, 1).x, 20);
    EXPECT_EQ(ui::cursor(panel, 13, 1).y, 3);

    press(graph, Qt::Key_Right);
    EXPECT_EQ(ui::cursor(panel, 13, 1).x, 30);
    press(graph, Qt::Key_Left);
    press(graph, Qt::Key_Left);
    EXPECT_EQ(ui::cursor(panel, 13, 1).x, 10);
    // One commit for the finished drag and one for each of the three key presses make four.
    EXPECT_EQ(fired, std::vector<Fired>(4, Fired{panel, 13, ui::kEventCommit}));
}

// Panel 2 names control 3 as its close control, so closing the window and pressing Escape each
// arrive as a commit of Cancel, and the dialog stays open for the second try.
TEST_F(ViewTest, CloseBoxAndEscapePressThePanelsCancelButton) {
    const int dialog = ui::loadPanel(panel, 2);
    ui::displayPanel(dialog);
    view::panelWindow(dialog)->close();
    press(view::panelWindow(dialog), Qt::Key_Escape);
    EXPECT_EQ(fired, (std::vector<Fired>(2, Fired{dialog, 3, ui::kEventCommit})));
}

// Whichever control has the keys, Escape reaches the panel's close.
TEST_F(ViewTest, EscapeInAnyControlClosesThePanel) {
    // A number, a button, a ring, a password, a text box, a table and a graph, each of which could
    // use up the key itself.
    for (const int control : {2, 3, 4, 8, 9, 11, 13}) {
        fired.clear();
        press(view::controlWidget(panel, control), Qt::Key_Escape);
        EXPECT_EQ(fired, (std::vector<Fired>{{panel, 0, ui::kEventClose}})) << "control " << control;
    }
    // The main window, the one with the menu bar, stays.
    fired.clear();
    // The same key on the same button did close the panel in the loop; the menu bar is the only
    // difference.
    ui::loadMenuBar(panel, 1);
    press(view::controlWidget(panel, 3), Qt::Key_Escape);
    EXPECT_EQ(fired, std::vector<Fired>{});
}

// What a person changes in a control marks its panel; what the program
// sets and a button's press do not.
TEST_F(ViewTest, APersonsChangeMarksThePanel) {
    // An action on the panel whose handle it is given, and whether the panel must count as changed
    // by a person afterwards.
    struct Case {
        const char* what;
        std::function<void(int)> act;
        bool marks;
    };
    const Case cases[] = {
        {"typed into an entry", [](int p) { type(view::controlWidget(p, 8), QStringLiteral("x")); }, true},
        {"typed into a text box", [](int p) { type(view::controlWidget(p, 9), QStringLiteral("x")); }, true},
        {"a number stepped", [](int p) { type(view::controlWidget(p, 2), {}, Qt::Key_Up); }, true},
        {"a number's first key", [](int p) { type(view::controlWidget(p, 2), QStringLiteral("5"), Qt::Key_5); },
         true},
        {"a ring item chosen", [](int p) { Q_EMIT qobject_cast<QComboBox*>(view::controlWidget(p, 4))->activated(1); },
         true},
        {"a button pressed", [](int p) { qobject_cast<QPushButton*>(view::controlWidget(p, 3))->click(); }, false},
        {"set by the program",
         [](int p) {
             ui::setText(p, 8, "x");
             ui::setText(p, 9, "x");
             ui::setValue(p, 2, 5);
             ui::setRingIndex(p, 4, 1);
             // Lets the view write the new values into its widgets, the moment at which a widget's
             // change signal could be mistaken for a person's.
             view::settle();
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case gets a new panel, so a mark left by one cannot make the next one pass.
        const int fresh = ui::loadPanel(0, 1);
        ui::displayPanel(fresh);
        view::settle();
        c.act(fresh);
        EXPECT_EQ(ui::changedByPerson(fresh), c.marks) << c.what;
        ui::discardPanel(fresh);
    }
}

// Escape closes only where the program says the close loses nothing; it
// asks about the panel when the close would run. The close box is not asked.
TEST_F(ViewTest, EscapeClosesOnlyWhereTheProgramAllowsIt) {
    std::vector<int> asked;
    bool allowed = false;
    // Logs every question and answers with the current value of the flag, which the test switches
    // between the steps. TearDown removes the function.
    ui::setEscapeCloses([&](int about) {
        asked.push_back(about);
        return allowed;
    });
    press(view::controlWidget(panel, 3), Qt::Key_Escape);
    EXPECT_EQ(fired, std::vector<Fired>{}) << "refused: Escape does nothing";
    allowed = true;
    press(view::controlWidget(panel, 3), Qt::Key_Escape);
    // With the answer back at no, the close box still closes, which shows that it does not ask.
    allowed = false;
    view::panelWindow(panel)->close();
    EXPECT_EQ(fired, (std::vector<Fired>(2, Fired{panel, 0, ui::kEventClose})));
    // Asked twice, for the refused Escape and the allowed one, while the two closes in the log
    // come from the allowed Escape and the close box.
    EXPECT_EQ(asked, (std::vector<int>{panel, panel}));
}

// Enter and the keypad's Enter press the focused button as Space does,
// once however long they are held; in a text box Enter keeps its meaning.
TEST_F(ViewTest, EnterPressesTheFocusedButton) {
    // One way of pressing a key and the number of commits it must cause.
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        std::size_t presses;
    };
    // Keypad Enter carries a keypad modifier of its own and must still count, whereas Ctrl and
    // Shift turn the key into something else. An automatic repeat alone must press nothing.
    const Case cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, false, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        {"Space", Qt::Key_Space, Qt::NoModifier, false, 1},
        {"Enter held down", Qt::Key_Return, Qt::NoModifier, true, 0},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false, 0},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, false, 0},
    };
    auto* button = widget<QPushButton>(3);
    for (const Case& c : cases) {
        fired.clear();
        press(button, c.key, c.modifiers, {}, c.autoRepeat);
        EXPECT_EQ(fired.size(), c.presses) << c.what;
    }
    fired.clear();
    ui::setDimmed(panel, 3, true);
    // The button was fetched before it was dimmed, so the widget has to catch up before the key is
    // sent.
    view::settle();
    press(button, Qt::Key_Return);
    EXPECT_EQ(fired, std::vector<Fired>{}) << "a dimmed button";

    type(widget<QPlainTextEdit>(9), QStringLiteral("a"));
    // The carriage return of the key ends up as a newline in the model, so "a" becomes "a\n".
    press(widget<QPlainTextEdit>(9), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(ui::textValue(panel, 9), "a\n");
}

// A button dimmed or hidden while it has the focus (START or SAVE by its
// own press) leaves the focus on its panel: Enter then presses nothing,
// not the button after it (Cancel). Tab goes on from the panel.
TEST_F(ViewTest, AButtonThatGoesWithTheFocusLeavesEnterPressingNothing) {
    // The lambdas capture nothing, so they convert to plain function pointers.
    const struct {
        const char* what;
        void (*change)(int panel, int control);
    } cases[] = {
        {"dimmed", [](int panel, int control) { ui::setDimmed(panel, control, true); }},
        {"hidden", [](int panel, int control) { ui::setVisible(panel, control, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int buttons = ui::loadPanel(0, 2);
        ui::displayPanel(buttons);
        QWidget* window = view::panelWindow(buttons);
        // The window is made active so that setFocus gives the button the real focus, not just a
        // place to return to.
        QApplication::setActiveWindow(window);
        view::controlWidget(buttons, 2)->setFocus();
        c.change(buttons, 2);
        // The widget is disabled or hidden here. By itself Qt would then pass the focus to the
        // next widget in the chain, which is Cancel.
        view::settle();
        EXPECT_NE(window->focusWidget(), view::controlWidget(buttons, 3)) << "the focus moved on to Cancel";
        fired.clear();
        // The key goes to whichever widget now holds the panel's focus, as a key typed by a person
        // would.
        press(window->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(fired, std::vector<Fired>{});
        ui::discardPanel(buttons);
    }
}

// The controls that take the keys, in the order Tab visits them.
std::vector<QWidget*> tabChain(QWidget* window) {
    std::vector<QWidget*> chain;
    // Qt's focus chain is a ring that includes the window, so the walk ends on coming back to it.
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        // The chain also contains labels and inner parts of widgets. Only those that accept Tab,
        // are shown in this window and are enabled count as stops.
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(window) && w->isEnabled()) {
            // A widget may hand its focus to another, and that one is what receives the keys.
            chain.push_back(w->focusProxy() != nullptr ? w->focusProxy() : w);
        }
    }
    return chain;
}

// Tab visits the controls as a person reads them, whatever their numbers,
// and leaves every box, a text box and a table too, with nothing typed.
TEST_F(ViewTest, TabFollowsTheReadingOrderAndLeavesEveryBox) {
    const int settings = ui::loadPanel(0, 3);
    ui::displayPanel(settings);
    QWidget* window = view::panelWindow(settings);
    std::vector<QWidget*> expected;
    // Control 7 lies two pixels lower than 4 but to its left, and comes first, so a small
    // difference in height does not start a new row. The string indicator 8 is still a stop; the
    // text message 9 is not.
    for (const int control : {7, 4, 5, 6, 8, 2, 3}) {
        expected.push_back(view::controlWidget(settings, control));
    }
    EXPECT_EQ(tabChain(window), expected);

    QApplication::setActiveWindow(window);
    struct Case {
        int control;
        Qt::KeyboardModifiers modifiers;
        int lands;  // where the focus goes
    };
    const Case cases[] = {
        {5, Qt::NoModifier, 6},
        {5, Qt::ShiftModifier, 4},
        {6, Qt::NoModifier, 8},
        {7, Qt::NoModifier, 4},
    };
    for (const Case& c : cases) {
        view::controlWidget(settings, c.control)->setFocus();
        // Qt reports Shift+Tab as the separate key Backtab. The tab character is sent along, so a
        // box that took the key would show it in its text.
        press(view::controlWidget(settings, c.control), c.modifiers == Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab,
              c.modifiers, QStringLiteral("\t"));
        EXPECT_EQ(window->focusWidget(), view::controlWidget(settings, c.lands)) << "from control " << c.control;
    }
    auto* notes = qobject_cast<QPlainTextEdit*>(view::controlWidget(settings, 5));
    ASSERT_NE(notes, nullptr);
    notes->setFocus();
    // Ctrl+Tab is tried too, and the empty text then covers this and the plain Tab presses above.
    press(notes, Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("\t"));
    EXPECT_EQ(ui::textValue(settings, 5), "") << "nothing typed";
}

// Labels between the boxes take no focus and keep none of the boxes out of
// the reading order.
TEST_F(ViewTest, TabFollowsTheReadingOrderPastLabels) {
    const int names = ui::loadPanel(0, 4);
    ui::displayPanel(names);
    std::vector<QWidget*> expected;
    // From top to bottom, the boxes of panel 4 and then its button. A label numbered 20 to 22
    // stands before each box and must not appear.
    for (const int control : {5, 3, 2, 9}) {
        expected.push_back(view::controlWidget(names, control));
    }
    EXPECT_EQ(tabChain(view::panelWindow(names)), expected);
    EXPECT_EQ(view::controlWidget(names, 20)->focusPolicy(), Qt::NoFocus);
}

// Each title on the bar has a letter of its own that Alt opens its menu
// with: its first letter where no title before it has that one, else the
// first free one of its words' first letters, then of its other letters.
// The texts stay as the program gave them.
TEST_F(ViewTest, EachMenuTitleHasAnAltLetterOfItsOwn) {
    const int bar = ui::loadMenuBar(panel, 2);
    QMenuBar* menuBar = view::menuBarWidget(bar);
    ASSERT_NE(menuBar, nullptr);
    // Each row renames the second title only. In "Fix Mode" the F is taken by File, and M is the
    // first letter of the later "Mode & Co", so i is next; "123" has no letter and gets none. A
    // doubled ampersand is how Qt shows a literal one.
    const struct {
        const char* second;  // the second title
        QStringList shown;
    } cases[] = {
        {"form", {"&File", "f&orm", "&Mode && Co", "3 &Points"}},
        {"Table", {"&File", "&Table", "&Mode && Co", "3 &Points"}},
        {"Fix Mode", {"&File", "F&ix Mode", "&Mode && Co", "3 &Points"}},
        {"File Co", {"&File", "File &Co", "&Mode && Co", "3 &Points"}},
        {"123", {"&File", "123", "&Mode && Co", "3 &Points"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        ui::setMenuName(bar, 3, c.second);
        QStringList titles;
        for (const QAction* title : menuBar->actions()) {
            titles.append(title->text());
        }
        EXPECT_EQ(titles, c.shown);
        // The model lists menus and items in one row, File, Open, then the second menu, hence
        // index 2. Its name has no added ampersand.
        EXPECT_EQ(ui::menuItems(bar)[2].name, c.second);
    }
    // Only titles on the bar get a letter; the items inside stay as they were.
    EXPECT_EQ(menuBar->actions()[0]->menu()->actions()[0]->text(), QStringLiteral("Open"));
}

// A child larger than its parent, or a parent near the screen's edge, still
// opens wholly on the parent's screen.
TEST_F(ViewTest, PanelsOpenWhollyOnTheScreenOfTheirParent) {
    QWidget* main = view::panelWindow(panel);
    const QRect screen = main->screen()->availableGeometry();
    // One parent sits at the top left, the other with just 100 pixels left to the right and below,
    // where a 700 by 500 child would stick out unless moved.
    for (const QPoint corner : {screen.topLeft(), screen.bottomRight() - QPoint(100, 100)}) {
        main->move(corner);
        const int child = ui::loadPanel(panel, 2);
        ui::displayPanel(child);
        // The frame geometry includes the title bar and borders, which must be on the screen too.
        const QRect placed = view::panelWindow(child)->frameGeometry();
        EXPECT_TRUE(screen.contains(placed)) << "parent at " << corner.x() << "," << corner.y() << ": child at "
                                             << placed.x() << "," << placed.y();
        ui::discardPanel(child);
    }
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    // Counting starts with construction, so paints that happened earlier are not included.
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // Returning false passes the event on, so the widget still paints itself.
        return false;
    }
};

// A control's view sets all of a hand-painted control's state whenever any
// of it changes: what it already shows is not painted again.
TEST(HandPainted, RepaintOnlyWhenWhatTheyShowChanges) {
    view::Led led;
    view::Gauge gauge;
    gauge.setScale(0, 700);
    gauge.setValue(350);
    gauge.setColours(Qt::white, Qt::black);
    led.setOn(true);
    for (QWidget* shown : std::initializer_list<QWidget*>{&led, &gauge}) {
        shown->resize(60, 60);
        shown->show();
    }
    // Lets the first paints of the shown widgets happen before the counters are attached.
    QApplication::processEvents();
    PaintCounter ledPaints(&led);
    PaintCounter gaugePaints(&gauge);
    // Qt only queues a repaint and merges several requests into one, so events are processed
    // before the difference is taken.
    const auto paintsAfter = [](const std::function<void()>& set, const PaintCounter& counter) {
        const int before = counter.paints;
        set();
        QApplication::processEvents();
        return counter.paints - before;
    };
    EXPECT_EQ(paintsAfter([&] { led.setOn(true); }, ledPaints), 0);
    EXPECT_EQ(paintsAfter([&] { led.setOn(false); }, ledPaints), 1);
    EXPECT_EQ(paintsAfter(
                  [&] {
                      // All three setters get the values already shown, and not even one of them
                      // may ask for a repaint.
                      gauge.setScale(0, 700);
                      gauge.setValue(350);
                      gauge.setColours(Qt::white, Qt::black);
                  },
                  gaugePaints),
              0);
    EXPECT_EQ(paintsAfter([&] { gauge.setValue(351); }, gaugePaints), 1);
    EXPECT_EQ(paintsAfter([&] { gauge.setColours(Qt::white, Qt::blue); }, gaugePaints), 1);
}

// Checks the choice of a step for a scale, the marks that lie within the range, and the decimals
// needed to print them.
TEST(Scale, MarksAreRoundNumbers) {
    struct Case {
        double minimum;
        double maximum;
        int most;
        std::vector<double> values;
        int decimals;
    };
    // The rows fit a step that is the smallest of 1, 2 or 5 times a power of ten not below range /
    // most. 701 / 4 is about 175, which gives 200; 2.5 / 5 gives exactly 0.5 and so six marks, one
    // more than the limit. An empty range has no marks.
    const Case cases[] = {
        {-1, 700, 10, {0, 100, 200, 300, 400, 500, 600, 700}, 0},
        {-1, 700, 4, {0, 200, 400, 600}, 0},
        {0, 7138000, 5, {0, 2000000, 4000000, 6000000}, 0},  // 700 bar in mmH2O
        {-14.5, 10152.6, 10, {0, 2000, 4000, 6000, 8000, 10000}, 0},
        {0, 2.5, 5, {0, 0.5, 1, 1.5, 2, 2.5}, 1},
        {-0.02, 0.07, 5, {-0.02, 0, 0.02, 0.04, 0.06}, 2},
        {5, 5, 5, {}, 0},
    };
    for (const Case& c : cases) {
        const view::RoundMarks marks = view::roundMarks(c.minimum, c.maximum, c.most);
        // Stops the test on a wrong count, because the loop below indexes both lists.
        ASSERT_EQ(marks.values.size(), c.values.size()) << c.minimum << ".." << c.maximum;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            // Multiples of a step such as 0.02 are not exact in floating point, so a tiny
            // difference is allowed.
            EXPECT_NEAR(marks.values[i], c.values[i], 1e-9) << c.minimum << ".." << c.maximum;
        }
        EXPECT_EQ(marks.decimals, c.decimals) << c.minimum << ".." << c.maximum;
    }
}

// However large the numbers, the marks' texts stand apart inside the
// control, and there are at least two of them.
TEST(Scale, MarkTextsNeverRunTogether) {
    const double ranges[][2] = {{-1, 700}, {-10197, 7138012}, {-750, 525045}, {-0.1, 0.7}, {-14.5, 10152.6}};
    for (const QSize size : {QSize(240, 200), QSize(220, 140), QSize(160, 110), QSize(160, 70), QSize(170, 100)}) {
        view::Gauge gauge;
        view::Meter meter;
        // Both widgets are handled through their common base class, so the same rules hold for a
        // dial and for a bar.
        for (view::ScaleWidget* scale : std::initializer_list<view::ScaleWidget*>{&gauge, &meter}) {
            scale->resize(size);
            for (const auto& range : ranges) {
                // The scale changes on the same widget, so its marks have to be worked out anew
                // for every range.
                scale->setScale(range[0], range[1]);
                const auto& marks = scale->marks();
                const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height()) + " " +
                                       std::to_string(range[1]);
                EXPECT_GE(marks.size(), 2u) << at;
                // Each mark's box is checked against the widget's area and against every later
                // box, which covers each pair once.
                for (std::size_t i = 0; i < marks.size(); ++i) {
                    EXPECT_TRUE(QRectF(scale->rect()).contains(marks[i].box)) << at << " " << marks[i].text.toStdString();
                    for (std::size_t j = i + 1; j < marks.size(); ++j) {
                        EXPECT_FALSE(marks[i].box.intersects(marks[j].box)) << at << " " << marks[i].text.toStdString();
                    }
                    // An "e" would mean that a large number had been printed with an exponent.
                    EXPECT_FALSE(marks[i].text.contains('e')) << at;
                }
            }
        }
    }
}

// The data of what a graph draws: the points of each plottable.
std::vector<std::vector<QPointF>> drawnPoints(QCustomPlot* graph) {
    std::vector<std::vector<QPointF>> drawn;
    for (int i = 0; i < graph->plottableCount(); ++i) {
        // The reference is good for this round only, as the next emplace_back may move the
        // vectors. A plottable of another kind leaves an empty list, which keeps the indexes in
        // line.
        std::vector<QPointF>& points = drawn.emplace_back();
        if (auto* line = qobject_cast<QCPGraph*>(graph->plottable(i))) {
            for (const QCPGraphData& point : *line->data()) {
                points.emplace_back(point.key, point.value);
            }
        } else if (auto* curve = qobject_cast<QCPCurve*>(graph->plottable(i))) {
            for (const QCPCurveData& point : *curve->data()) {
                points.emplace_back(point.key, point.value);
            }
        }
    }
    return drawn;
}

// Checks that points added later extend the plottable already there, and that a series whose x
// runs backwards keeps its order.
TEST_F(ViewTest, GraphFollowsAGrowingSeriesPointByPoint) {
    auto* graph = widget<QCustomPlot>(13);
    const int series = ui::addPlot(panel, 13, {{0, 1}});
    const int loop = ui::addPlot(panel, 13, {{0, 0}, {1, 1}});
    view::settle();
    const QCPAbstractPlottable* drawn = graph->plottable(0);
    for (int x = 1; x < 4; ++x) {
        // Adds (1, 2), (2, 3) and (3, 4), one call each, so that three appends are pending when
        // the view next draws.
        const ui::Point point{static_cast<double>(x), x + 1.0};
        ui::appendPoints(panel, 13, series, {&point, 1});
    }
    const ui::Point back{0, 1};  // to the left again: drawn in the order given
    ui::appendPoints(panel, 13, loop, {&back, 1});
    view::settle();
    EXPECT_EQ(graph->plottable(0), drawn) << "appended to, not drawn anew";
    // QCPGraph sorts its points by x, which would ruin a line that returns from 1 to 0. QCPCurve
    // keeps them in the order given.
    EXPECT_NE(qobject_cast<QCPCurve*>(graph->plottable(1)), nullptr);
    const std::vector<std::vector<QPointF>> expected = {{{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {{0, 0}, {1, 1}, {0, 1}}};
    EXPECT_EQ(drawnPoints(graph), expected);
}

// Paths chosen in a file dialog are turned into the form the program uses, with its own drive and
// backslashes.
TEST(ProgramPath, NamesChosenFilesAsTheProgramDoes) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "view_test_root";
    files::setRoot(root);
    const QString rootText = QString::fromStdString(root.string());
    EXPECT_EQ(view::programPath(rootText + "/data/a.log"), "c:\\morvetin\\data\\a.log");
    // The ".." is resolved before the path is converted, so the folder "data" does not appear in
    // the result.
    EXPECT_EQ(view::programPath(rootText + "/data/../b.cfg"), "c:\\morvetin\\b.cfg");
    // A path outside the root gets no drive, only backslashes, and files::map turns it back into
    // the same path.
    EXPECT_EQ(view::programPath(QStringLiteral("/elsewhere/c.log")), "\\elsewhere\\c.log");
    EXPECT_EQ(files::map(view::programPath(QStringLiteral("/elsewhere/c.log"))), "/elsewhere/c.log");
    // The root is global, so it is cleared again for the tests that follow.
    files::setRoot({});
    std::filesystem::remove_all(root);
}

}  // namespace
