/*
 * Checks that loadPan puts the right texts on the panels and menu bars held in the ui model. A
 * test opens the panels a selector needs, sets whichLanguage, calls loadPan and reads the model
 * back, and compares it with localisationOf, captionText, unittext or a literal. The handles,
 * whichLanguage and unittext are globals that the tests and loadPan share, so the order counts:
 * open first, because the handles must refer to loaded panels, then set the language, then
 * localise.
 */
#include "morvetin/model/localisation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "morvetin/app/program_reset.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/ui.h"
#include "tests/family_numbers.h"
#include "tests/shell/ui_fixture.h"

namespace {

using shelltest::openMainWindow;

// Runs on the model alone, with strict mode on so that wrong accesses are listed as violations.
// TearDown does not look at that list, so a test that cares must compare ui::violations() itself.
class PanelLocalisation : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::ensureProgramResource();
        ui::reset();
        ui::setStrict(true);
        resetAllProgramState();
    }

    void TearDown() override
    {
        ui::setStrict(false);
        whichLanguage = 0;
    }

    static void open(int selector, int family) { shelltest::openForSelector(selector, family); }

    static void openAndLocalise(int selector, int family, int language)
    {
        open(selector, family);
        whichLanguage = static_cast<std::uint8_t>(language);
        loadPan(selector);
    }
};

// The caption member has two meanings: a caption number looked up in the given language for
// Caption, but an index into unittext, whatever the language, for UnitName. Fixed ignores both the
// number and the language.
std::string expectedText(const PanelText& text, int language)
{
    switch (text.source) {
    case TextSource::Caption:
        return captionText(language, text.caption);
    case TextSource::Fixed:
        return text.fixed;
    case TextSource::UnitName:
        return unittext[text.caption];
    }
    return {};
}

// Reads back through the getter that fits the target. Menus and items share one name getter, text
// values and text boxes share another, and a title belongs to the whole panel, so its id is not
// used.
std::string textNow(int handle, const PanelText& text)
{
    switch (text.target) {
    case TextTarget::MenuName:
    case TextTarget::ItemName:
        return ui::menuName(handle, text.id);
    case TextTarget::Title:
        return ui::panelTitle(handle);
    case TextTarget::Label:
        return ui::label(handle, text.id);
    case TextTarget::TextValue:
    case TextTarget::TextBox:
        return ui::textValue(handle, text.id);
    case TextTarget::RingItem:
        // at() throws when the ring has fewer items than the index asks for, so a short ring fails
        // the test instead of reading past the end.
        return ui::ringItems(handle, text.id).at(static_cast<std::size_t>(text.ringItem)).label;
    }
    return {};
}

bool isTopLevelMenu(int menuBar, int id)
{
    const auto items = ui::menuItems(menuBar);
    return std::any_of(items.begin(), items.end(),
                       [id](const ui::MenuItemInfo& i) { return i.item == id && i.isMenu && i.parentMenu == 0; });
}

// What kind of control or menu a text needs that the resource does not
// give it, or "".
std::string missingKind(int handle, const PanelText& text)
{
    switch (text.target) {
    case TextTarget::MenuName:
        return isTopLevelMenu(handle, text.id) ? "" : "a menu on the bar";
    case TextTarget::TextValue: {
        const ui::Kind kind = ui::controlKind(handle, text.id);
        return kind == ui::Kind::TextMsg || kind == ui::Kind::String ? "" : "a textmsg or string";
    }
    case TextTarget::TextBox:
        return ui::controlKind(handle, text.id) == ui::Kind::TextBox ? "" : "a textbox";
    default:
        return "";
    }
}

std::string where(int selector, int family, int language)
{
    return "selector " + std::to_string(selector) + ", family " + std::to_string(family) + ", language " +
           std::to_string(language);
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines) {
        all += "\n  " + line;
    }
    return all;
}

// Every selector finds each control and item it names, of a kind that takes
// its text, and each text reads back in the language of the moment.
TEST_F(PanelLocalisation, EverySelectorFitsTheResourceInEveryLanguage)
{
    std::vector<std::string> unfit;
    for (int family = 0; family < kFamilies; ++family) {
        for (int selector = 0; selector < kSelectorCount; ++selector) {
            for (int language = 0; language < kLanguageCount; ++language) {
                openAndLocalise(selector, family, language);
                const std::string at = where(selector, family, language);
                EXPECT_EQ(joined(ui::violations()), "") << at;
                // Cleared after the check so that a violation is reported for the combination that
                // caused it and not again for the next.
                ui::clearViolations();
                const Localisation texts = localisationOf(selector, family);
                if (texts.handle == nullptr) {
                    continue;
                }
                for (const PanelText& text : texts.texts) {
                    EXPECT_EQ(textNow(*texts.handle, text), expectedText(text, language)) << at << ", id " << text.id;
                    // The kind of a control does not change with the language, so one language is
                    // enough to collect the misfits.
                    if (const std::string kind = missingKind(*texts.handle, text); !kind.empty() && language == 0) {
                        unfit.push_back("panel/menu bar " + std::to_string(ui::panelExists(*texts.handle)
                                                                                ? ui::panelResource(*texts.handle)
                                                                                : ui::menuBarResource(*texts.handle)) +
                                        " id " + std::to_string(text.id) + " needs " + kind);
                    }
                }
                ui::clearViolations();
            }
        }
    }
    // std::unique removes only neighbouring duplicates, hence the sort; the same control can be
    // reported by several families.
    std::sort(unfit.begin(), unfit.end());
    unfit.erase(std::unique(unfit.begin(), unfit.end()), unfit.end());
    EXPECT_EQ(joined(unfit), "");
}

// Every text on every panel and menu bar in the model.
std::vector<std::string> everyText()
{
    std::vector<std::string> texts;
    for (int panel : ui::panelHandles()) {
        texts.push_back(ui::panelTitle(panel));
        for (int control : ui::controlIds(panel)) {
            texts.push_back(ui::label(panel, control));
            const ui::Kind kind = ui::controlKind(panel, control);
            if (ui::isTextKind(kind)) {
                texts.push_back(ui::textValue(panel, control));
            }
            if (kind == ui::Kind::Ring) {
                for (const ui::RingItem& item : ui::ringItems(panel, control)) {
                    // The value goes in with the label, so a ring item that keeps its text but
                    // changes its value also shows as a difference.
                    texts.push_back(item.label + "=" + std::to_string(item.value));
                }
            }
        }
    }
    for (int bar : ui::menuBarHandles()) {
        for (const ui::MenuItemInfo& item : ui::menuItems(bar)) {
            texts.push_back(item.name);
        }
    }
    return texts;
}

struct Untouched {
    int family;
    int selector;
};

// Takes a snapshot between opening and loadPan and expects the same one afterwards. The cases
// include the negative selector -1, which must also leave the model alone and record no violation.
TEST_F(PanelLocalisation, SelectorsWithoutTextsLeaveEveryTextAsLoaded)
{
    const Untouched cases[] = {
        {kRx3Is, 14}, {0, 0}, {0, 1}, {0, 14}, {4, 0}, {4, 1}, {4, 14}, {5, 0}, {5, 1}, {5, 14},
        {6, 0}, {6, 1}, {6, 14}, {1, 3}, {1, -1}, {1, 30},
    };
    for (const Untouched& c : cases) {
        open(c.selector, c.family);
        const std::vector<std::string> before = everyText();
        whichLanguage = 2;
        loadPan(c.selector);
        EXPECT_EQ(everyText(), before) << "family " << c.family << ", selector " << c.selector;
        EXPECT_EQ(joined(ui::violations()), "");
    }
}

TEST_F(PanelLocalisation, KorbeConfigurationRetitlesTheMainPanelOnly)
{
    for (int language = 0; language < kLanguageCount; ++language) {
        open(kConfigurationSelector, kKorbe);
        // A marker in place of the loaded label, so the match with caption 32 below must come from
        // loadPan.
        ui::setLabel(mainPanel, 11, "old");
        const std::string configurationTitle = ui::panelTitle(unit_handle);
        const std::string configurationLabel = ui::label(unit_handle, 3);
        whichLanguage = static_cast<std::uint8_t>(language);
        loadPan(kConfigurationSelector);
        EXPECT_EQ(ui::panelTitle(mainPanel), captionText(language, 312));
        EXPECT_EQ(ui::label(mainPanel, 11), captionText(language, 32));
        EXPECT_EQ(ui::panelTitle(unit_handle), configurationTitle);
        EXPECT_EQ(ui::label(unit_handle, 3), configurationLabel);
    }
    // Pins the caption itself, trailing blank included; the checks above compare with the caption
    // table and would not notice a wrong entry in it.
    EXPECT_EQ(std::string(captionText(0, 312)), "Panel Mount ");
}

TEST_F(PanelLocalisation, Krt581MenuBarKeepsItsOwnNamesInEveryLanguage)
{
    open(kMenuBarSelector, kKrt581);
    // The bar is opened once and localised over and over, so this name must also survive the
    // passes of the languages before.
    const std::string languageItem = ui::menuName(mainMenuBar, 43);
    for (int language = 0; language < kLanguageCount; ++language) {
        whichLanguage = static_cast<std::uint8_t>(language);
        loadPan(kMenuBarSelector);
        EXPECT_EQ(ui::menuName(mainMenuBar, 25), "KRT581 Set Up");
        EXPECT_EQ(ui::menuName(mainMenuBar, 27), "KRT581 Setup");
        EXPECT_EQ(ui::menuName(mainMenuBar, 29), "KRT581 Configuration");
        EXPECT_EQ(ui::menuName(mainMenuBar, 43), languageItem);
        // Item 2 does follow the language, which shows that loadPan worked on this bar and that
        // the fixed names do not come from it doing nothing.
        EXPECT_EQ(ui::menuName(mainMenuBar, 2), captionText(language, 0));
    }
}

TEST_F(PanelLocalisation, UserUnitItemsShowTheUnitNamesInEveryLanguage)
{
    for (int family : {kVlm, kAlmo}) {
        for (int language = 0; language < kLanguageCount; ++language) {
            open(kMenuBarSelector, family);
            // Entries 12 and 13 must be filled before loadPan, which takes the names for items 63
            // and 64 from them. The blanks at the end pad both to six characters and have to come
            // through unchanged.
            std::strcpy(unittext[12], "kN/m2 ");
            std::strcpy(unittext[13], "Torr  ");
            whichLanguage = static_cast<std::uint8_t>(language);
            loadPan(kMenuBarSelector);
            EXPECT_EQ(ui::menuName(mainMenuBar, 63), "kN/m2 ") << "family " << family;
            EXPECT_EQ(ui::menuName(mainMenuBar, 64), "Torr  ") << "family " << family;
        }
    }
}

TEST_F(PanelLocalisation, LanguageItemsNameTheFiveRowsButTqc)
{
    open(kMenuBarSelector, 1);
    whichLanguage = 3;
    loadPan(kMenuBarSelector);
    // Caption 296 is left out, so the numbers cannot be counted up from 295: item 40 takes 295,
    // but item 41 takes 297.
    const int captions[] = {295, 297, 298, 299, 300};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ui::menuName(mainMenuBar, 40 + i), captionText(3, captions[i]));
    }
    EXPECT_EQ(ui::menuName(mainMenuBar, 40), "Anglais");
}

// Items of one ring never share a value, so each can be chosen by it.
TEST_F(PanelLocalisation, RingItemsTakeTheirIndexAsValue)
{
    struct RingCase {
        int selector;
        int ring;
        std::vector<ui::RingItem> items;
    };
    // Captions are listed in ring order. On selector 28 the numbers run downwards, so caption 339
    // has value 0 and 338 has value 1.
    const RingCase cases[] = {
        {10, 14, {{captionText(0, 121), 0}, {captionText(0, 122), 1}}},
        {12, 6, {{captionText(0, 158), 0}, {captionText(0, 159), 1}}},
        {12, 3, {{captionText(0, 160), 0}, {captionText(0, 161), 1}}},
        {28, 6, {{captionText(0, 339), 0}, {captionText(0, 338), 1}}},
        {28, 5, {{captionText(0, 342), 0}, {captionText(0, 341), 1}}},
    };
    for (const RingCase& c : cases) {
        openAndLocalise(c.selector, 1, 0);
        const std::vector<ui::RingItem> items = ui::ringItems(*shelltest::panelsBySelector().at(c.selector).handle, c.ring);
        // A ring may hold more items than are named here, but not fewer, because the loop below
        // indexes it; a shorter one ends the test.
        ASSERT_GE(items.size(), c.items.size()) << "selector " << c.selector << " ring " << c.ring;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(items[i].label, c.items[i].label) << "selector " << c.selector << " ring " << c.ring;
            EXPECT_EQ(items[i].value, c.items[i].value) << "selector " << c.selector << " ring " << c.ring;
        }
    }
}

TEST_F(PanelLocalisation, TitleAndControlShareOneCaption)
{
    struct Shared {
        int selector;
        int control;
        int caption;
    };
    for (const Shared& c : {Shared{9, 3, 115}, Shared{19, 2, 228}}) {
        openAndLocalise(c.selector, 1, 4);
        const int panel = *shelltest::panelsBySelector().at(c.selector).handle;
        EXPECT_EQ(ui::panelTitle(panel), captionText(4, c.caption));
        EXPECT_EQ(ui::label(panel, c.control), captionText(4, c.caption));
    }
}

TEST_F(PanelLocalisation, TextBoxesAreReplacedWhole)
{
    open(15, 1);
    // Three old lines; had loadPan appended to the box, they would still stand before caption 190.
    ui::setText(certUserNamePanel, 15, "1\n2\n3\n");
    whichLanguage = 2;
    loadPan(15);
    EXPECT_EQ(ui::textValue(certUserNamePanel, 15), captionText(2, 190));
    EXPECT_EQ(ui::textValue(certUserNamePanel, 16), captionText(2, 191));
}

}  // namespace
