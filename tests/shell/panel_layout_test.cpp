// The program's panels as a person sees them on a desktop, in every
// language: every text fits its place, nothing overprints anything else,
// and the close box of a dialog does what its Cancel, Exit or Close button
// does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "morvetin/app/program_reset.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/krt581_panel.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "tests/family_numbers.h"
#include "tests/shell/ui_fixture.h"
#include "tests/widget_application.h"

namespace {

const auto* const kWidgetApplication = ::testing::AddGlobalTestEnvironment(new testwidgets::WidgetApplication);

// Panels no selector localises: they show the resource's texts in every
// language.
constexpr int kUnlocalisedPanels[] = {1, 9, 13, 15, 17, 18, 23, 25, 28, 30, 49, 51, 52};

// One thing drawn on a panel: a control's widget or the caption above it.
struct Drawn {
    std::string name;
    QRect at;
};

std::string quoted(const QString& text) { return "\"" + cp1252::fromUnicode(text) + "\""; }

// Room a widget leaves for its text, or a negative value when it has none
// to check.
int room(QWidget* widget, const QString& text)
{
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() - 2;
    }
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        return widget->width() - (check->sizeHint().width() - check->fontMetrics().horizontalAdvance(text));
    }
    if (auto* ring = qobject_cast<QComboBox*>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(ring);
        return ring->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, ring).width();
    }
    if (qobject_cast<QLineEdit*>(widget) != nullptr) {
        return widget->width() - 8;
    }
    if (qobject_cast<QLabel*>(widget) != nullptr) {
        return widget->width();
    }
    return -1;
}

// The texts a widget shows on itself.
QStringList textsOf(QWidget* widget)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return {button->text().replace(QStringLiteral("&&"), QStringLiteral("&"))};
    }
    if (auto* ring = qobject_cast<QComboBox*>(widget)) {
        QStringList items;
        for (int i = 0; i < ring->count(); ++i) {
            items.append(ring->itemText(i));
        }
        return items;
    }
    if (auto* entry = qobject_cast<QLineEdit*>(widget)) {
        return {entry->text()};
    }
    if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->pixmap().isNull()) {
        return label->text().split('\n');
    }
    return {};
}

// What does not fit on one panel as the view draws it.
std::vector<std::string> misfits(int panel)
{
    std::vector<std::string> found;
    QWidget* content = nullptr;
    std::vector<Drawn> drawn;
    std::set<QWidget*> controls;
    for (int control : ui::controlIds(panel)) {
        QWidget* widget = view::controlWidget(panel, control);
        if (widget == nullptr) {
            continue;
        }
        content = widget->parentWidget();
        controls.insert(widget);
        if (!widget->isHidden()) {
            drawn.push_back({"control " + std::to_string(control), widget->geometry()});
        }
        const int space = room(widget, {});
        for (const QString& text : textsOf(widget)) {
            const int width = widget->fontMetrics().horizontalAdvance(text);
            if (!widget->isHidden() && space >= 0 && width > room(widget, text)) {
                found.push_back("control " + std::to_string(control) + " cuts " + quoted(text));
            }
        }
    }
    if (content == nullptr) {
        return found;
    }
    for (auto* label : content->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!controls.contains(label) && !label->isHidden()) {
            drawn.push_back({"caption " + quoted(label->text()), label->geometry()});
        }
    }
    // A fixed text without a text draws nothing over its neighbours.
    std::erase_if(drawn, [&](const Drawn& d) {
        auto* label = qobject_cast<QLabel*>(content->childAt(d.at.center()));
        return label != nullptr && label->text().isEmpty() && label->pixmap().isNull() && label->geometry() == d.at;
    });
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (!content->rect().contains(drawn[i].at)) {
            found.push_back(drawn[i].name + " leaves the panel");
        }
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            if (drawn[i].at.adjusted(-1, -1, 1, 1).intersects(drawn[j].at)) {
                found.push_back(drawn[i].name + " overprints or touches " + drawn[j].name);
            }
        }
    }
    return found;
}

class PanelLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::ensureProgramResource();
        ui::reset();
        resetAllProgramState();
        view::start();
    }

    void TearDown() override
    {
        view::stop();
        ui::reset();
        whichLanguage = 0;
    }

    // Every misfit of the open panels, each named once with where it was
    // seen first.
    void look(const std::string& where)
    {
        for (int panel : ui::panelHandles()) {
            for (const std::string& misfit : misfits(panel)) {
                const std::string what = "panel " + std::to_string(ui::panelResource(panel)) + ": " + misfit;
                if (seen_.insert(what).second) {
                    report_ += "\n  " + what + " (" + where + ")";
                }
            }
        }
    }

    std::string report_;

private:
    std::set<std::string> seen_;
};

std::string where(int family, int language) { return "family " + std::to_string(family) + ", language " + std::to_string(language); }

TEST_F(PanelLayout, EveryTextFitsItsPlaceInEveryLanguage)
{
    for (int language = 0; language < kLanguageCount; ++language) {
        for (int family = 0; family < kFamilies; ++family) {
            for (int selector : {kMainPanelSelector, kConfigurationSelector}) {
                shelltest::openForSelector(selector, family);
                whichLanguage = static_cast<std::uint8_t>(language);
                loadPan(kMenuBarSelector);
                loadPan(kMainPanelSelector);
                loadPan(selector);
                look(where(family, language));
            }
        }
        for (const auto& [selector, opened] : shelltest::panelsBySelector()) {
            shelltest::openForSelector(selector, 1);
            whichLanguage = static_cast<std::uint8_t>(language);
            loadPan(selector);
            look(where(1, language) + ", selector " + std::to_string(selector));
        }
    }
    for (int resource : kUnlocalisedPanels) {
        ui::reset();
        ASSERT_GT(ui::loadPanel(0, resource), 0);
        look("as loaded");
    }
    EXPECT_EQ(report_, "");
}

// Texts the program puts on panels as it goes, in the language of the
// moment: (selector, control, label or value, caption or message numbers).
struct RuntimeText {
    int selector;
    int control;
    bool label;
    bool caption;
    std::vector<int> entries;
};

TEST_F(PanelLayout, TextsShownAtRunTimeFitInEveryLanguage)
{
    const RuntimeText cases[] = {
        {21, 7, true, false, {125}},                        // leak rate spec label
        {17, 125, false, false, {358, 359, 360}},           // applied pressure, velocity, altitude
        {20, 9, true, false, {354, 355}},                   // leak result: altitude, velocity
        {20, 9, true, true, {236}},                         // leak result: pressure
        {24, 25, true, true, {271, 346, 359, 328}},         // serial number label by instrument
        {11, 19, true, true, {139, 346, 359, 328}},
        {5, 21, true, true, {77, 346, 328}},
        {5, 19, true, true, {85}},
        {12, 10, false, false, {82, 83}},                   // timed or keyed logging
        {kMainPanelSelector, 15, false, true, {356}},       // internet active
        {kMainPanelSelector, 13, false, false, {248, 249}}, // monitor or control mode
    };
    for (int language = 0; language < kLanguageCount; ++language) {
        for (const RuntimeText& c : cases) {
            shelltest::openForSelector(c.selector, 1);
            whichLanguage = static_cast<std::uint8_t>(language);
            loadPan(c.selector);
            const int panel = c.selector == kMainPanelSelector ? mainPanel
                                                               : *shelltest::panelsBySelector().at(c.selector).handle;
            for (const int entry : c.entries) {
                const char* text = c.caption ? pMsg[entry] : msgs[entry];
                if (c.label) {
                    ui::setLabel(panel, c.control, text);
                } else {
                    ui::setText(panel, c.control, text);
                }
                look("language " + std::to_string(language));
            }
        }
    }
    EXPECT_EQ(report_, "");
}

// The KRT581's front panel lights one unit label at a time, each unit's own.
TEST_F(PanelLayout, EveryKrt581UnitFitsItsLabel)
{
    shelltest::openMainWindow(kKrt581);
    for (const int code : {0, 1, 4, 5, 6, 8, 11, 13, 16, 18, 19}) {
        g_uomSelected = code;
        clearkrt581units();
        setkrt581units();
        look("unit code " + std::to_string(code));
    }
    EXPECT_EQ(report_, "");
}

// A probe in place of every callback of a panel: which one the close box
// reaches.
std::string closeBoxReaches(int panel)
{
    static std::string reached;
    ui::registerControlCallback("closeBoxProbe", [](int, int control, int, int, int) {
        reached = "control " + std::to_string(control);
        return 0;
    });
    ui::registerPanelCallback("closeBoxPanelProbe", [](int, int, int, int) {
        reached = "panel callback";
        return 0;
    });
    for (int control : ui::controlIds(panel)) {
        ui::setControlCallback(panel, control, "closeBoxProbe");
    }
    if (!ui::panelCallbackName(panel).empty()) {
        ui::setPanelCallback(panel, "closeBoxPanelProbe");
    }
    reached = "nothing";
    ui::close(panel);
    return reached;
}

TEST_F(PanelLayout, CloseBoxDoesWhatCancelExitOrCloseDoes)
{
    const std::set<std::string> ways = {"Cancel", "CANCEL", "Exit", "EXIT", "Close", "Abort", "Main Cert.Panel"};
    for (int resource = 1; resource <= 52; ++resource) {
        ui::reset();
        const int panel = ui::loadPanel(0, resource);
        if (panel <= 0) {
            continue;
        }
        std::set<std::string> exits;
        for (int control : ui::controlIds(panel)) {
            if (ui::controlKind(panel, control) == ui::Kind::Button && ways.contains(ui::label(panel, control))) {
                exits.insert("control " + std::to_string(control));
            }
        }
        if (exits.empty()) {
            continue;
        }
        const std::string reached = closeBoxReaches(panel);
        EXPECT_TRUE(reached == "panel callback" || exits.contains(reached))
            << "panel " << resource << ": the close box reaches " << reached;
    }
}

}  // namespace
