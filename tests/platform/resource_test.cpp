#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui.h"

namespace {

void registerResourceCallbacks() {
    ui::registerControlCallback("resTestControl", [](int, int, int, int, int) { return 0; });
    ui::registerPanelCallback("resTestPanel", [](int, int, int, int) { return 0; });
    ui::registerMenuCallback("resTestMenu", [](int, int, int) {});
}

const char* const kGood = R"(# a comment, then a blank line

panel 3 "Settings \"A\"" size 300 200 callback resTestPanel
  control 2 numeric "Span" at 10 20 size 80 24 callback resTestControl min 0.95 max 1.05 precision 3 value 1 indicator 1
  control 4 ring "Dialling" at 10 50 size 80 24 value 1
  item "Pulse" 0
  item "Tone" 1
  control 5 string "Name" at 10 80 size 80 24 value "caf\xE9\\\n\t" maxlength 10 dimmed 1
  control 6 timer "" at 0 0 size 10 10 callback resTestControl interval 0.25 enabled 0
  control 7 table "Units" at 0 100 size 200 80 rows 2 columns 3 background #00ff00 textcolor #0000FF
  control 8 picture "" at 0 0 size 16 16 image blank.bmp visible 0
  control 9 ring "Empty" at 0 0 size 10 10
end
menubar 2
  menu 1 "File"
    item 3 "Open" callback resTestMenu dimmed checked
    separator
    menu 4 "Export"
      item 5 "Text" callback resTestMenu
    end
  end
  menu 6 "Help"
  end
end
)";

class UiResource : public ::testing::Test {
protected:
    void SetUp() override {
        registerResourceCallbacks();
        ui::reset();
        ui::setStrict(true);
    }
    void TearDown() override {
        EXPECT_TRUE(ui::violations().empty());
        ui::reset();
        ui::setStrict(false);
    }
};

TEST_F(UiResource, GoodFileLoadsPanelsControlsRingsAndMenus) {
    ASSERT_EQ(ui::loadResourceText(kGood, "good.uir"), "");
    ASSERT_TRUE(ui::resourceLoaded());
    const int p = ui::loadPanel(0, 3);
    ASSERT_GT(p, 0);
    EXPECT_EQ(ui::panelTitle(p), "Settings \"A\"");
    EXPECT_EQ(ui::panelCallbackName(p), "resTestPanel");
    EXPECT_EQ(ui::panelGeometry(p).width, 300);
    EXPECT_FALSE(ui::panelVisible(p));
    EXPECT_EQ(ui::controlIds(p), (std::vector<int>{2, 4, 5, 6, 7, 8, 9}));

    EXPECT_EQ(ui::controlKind(p, 2), ui::Kind::Numeric);
    EXPECT_EQ(ui::callbackName(p, 2), "resTestControl");
    EXPECT_DOUBLE_EQ(ui::minimum(p, 2), 0.95);
    EXPECT_DOUBLE_EQ(ui::maximum(p, 2), 1.05);
    EXPECT_EQ(ui::precision(p, 2), 3);
    EXPECT_DOUBLE_EQ(ui::numericValue(p, 2), 1);
    EXPECT_TRUE(ui::indicator(p, 2));
    EXPECT_FALSE(ui::indicator(p, 5));
    const ui::Geometry g = ui::controlGeometry(p, 2);
    EXPECT_EQ((std::vector<int>{g.left, g.top, g.width, g.height}), (std::vector<int>{10, 20, 80, 24}));

    ASSERT_EQ(ui::ringItems(p, 4).size(), 2u);
    EXPECT_EQ(ui::ringItems(p, 4)[1].label, "Tone");
    EXPECT_EQ(ui::ringIndex(p, 4), 1);
    EXPECT_EQ(ui::ringIndex(p, 9), -1);

    EXPECT_EQ(ui::textValue(p, 5), "caf\xE9\\\n\t");
    EXPECT_EQ(ui::maxLength(p, 5), 10);
    EXPECT_TRUE(ui::dimmed(p, 5));

    EXPECT_DOUBLE_EQ(ui::interval(p, 6), 0.25);
    EXPECT_FALSE(ui::enabled(p, 6));

    EXPECT_EQ(ui::tableRows(p, 7), 2);
    EXPECT_EQ(ui::tableColumns(p, 7), 3);
    EXPECT_EQ(ui::background(p, 7), 0x00FF00u);
    EXPECT_EQ(ui::textColour(p, 7), 0x0000FFu);

    EXPECT_EQ(ui::image(p, 8), "blank.bmp");
    EXPECT_FALSE(ui::visible(p, 8));

    const int bar = ui::loadMenuBar(p, 2);
    ASSERT_GT(bar, 0);
    const auto items = ui::menuItems(bar);
    ASSERT_EQ(items.size(), 5u);
    std::vector<std::pair<int, int>> itemAndParent;
    for (const auto& i : items) {
        itemAndParent.emplace_back(i.item, i.parentMenu);
    }
    EXPECT_EQ(itemAndParent, (std::vector<std::pair<int, int>>{{1, 0}, {3, 1}, {4, 1}, {5, 4}, {6, 0}}));
    EXPECT_TRUE(items[0].isMenu);
    EXPECT_TRUE(items[1].dimmed && items[1].checked);
    EXPECT_EQ(items[1].callback, "resTestMenu");
    const auto layout = ui::menuLayout(bar);
    ASSERT_EQ(layout.size(), 6u);
    EXPECT_TRUE(layout[2].separator);
    EXPECT_EQ(layout[2].parentMenu, 1);
}

struct BadCase {
    const char* text;
    const char* error;
};

TEST_F(UiResource, ErrorsNameTheFileAndLine) {
    const BadCase cases[] = {
        {"pane 1 \"x\" size 1 1\n", "bad.uir:1: unknown keyword 'pane'"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 slider \"\" at 0 0 size 1 1\nend\n", "bad.uir:2: unknown kind 'slider'"},
        {"panel x \"x\" size 1 1\nend\n", "bad.uir:1: malformed number 'x'"},
        {"panel 1 \"x\" size 1 1.5\nend\n", "bad.uir:1: malformed number '1.5'"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 numeric \"\" at 0 0 size 1 1 value 1e\nend\n", "bad.uir:2: malformed number"},
        {"panel 1 \"x size 1 1\nend\n", "bad.uir:1: malformed string: missing closing quote"},
        {"panel 1 \"a\\qb\" size 1 1\nend\n", "bad.uir:1: malformed string: unknown escape \\q"},
        {"panel 1 \"a\\x4\" size 1 1\nend\n", "bad.uir:1: malformed string: \\x needs two hex digits"},
        {"panel 1 \"x\"y size 1 1\nend\n", "bad.uir:1: malformed string"},
        {"panel 1 x size 1 1\nend\n", "bad.uir:1: expected title as a quoted string"},
        {"panel 1 \"caf\xE9\" size 1 1\nend\n", "bad.uir:1: non-ASCII byte"},
        {"panel 1 \"x\" size 1 1\nend\n\npanel 1 \"y\" size 1 1\nend\n", "bad.uir:4: duplicate panel 1"},
        {"menubar 2\nend\nmenubar 2\nend\n", "bad.uir:3: duplicate menu bar 2"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 button \"\" at 0 0 size 1 1\ncontrol 2 led \"\" at 0 0 size 1 1\nend\n",
         "bad.uir:3: duplicate control 2 in panel 1"},
        {"menubar 1\nmenu 2 \"m\"\nitem 3 \"a\"\nitem 2 \"b\"\nend\nend\n", "bad.uir:4: duplicate item 2 in menu bar 1"},
        {"menubar 1\nmenu 2 \"m\"\nend\nmenu 3 \"n\"\nmenu 4 \"o\"\nitem 2 \"b\"\nend\nend\nend\n",
         "bad.uir:6: duplicate item 2 in menu bar 1"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 numeric \"\" at 0 0 size 1 1\nitem \"a\" 1\nend\n",
         "bad.uir:3: item outside a ring or menu"},
        {"menubar 1\nitem 2 \"a\"\nend\n", "bad.uir:2: item outside a ring or menu"},
        {"item \"a\" 1\n", "bad.uir:1: item outside a ring or menu"},
        {"menubar 1\nseparator\nend\n", "bad.uir:2: separator outside a menu"},
        {"control 2 numeric \"\" at 0 0 size 1 1\n", "bad.uir:1: control outside a panel"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 button \"\" at 0 0 size 1 1\n", "bad.uir:1: missing end for panel 1"},
        {"menubar 1\nmenu 2 \"m\"\nitem 3 \"a\"\n", "bad.uir:2: missing end for menu 2"},
        {"panel 1 \"x\" size 1 1\npanel 2 \"y\" size 1 1\nend\n", "bad.uir:2: panel inside panel 1"},
        {"end\n", "bad.uir:1: end without a panel, menu bar or menu"},
        {"panel 53 \"x\" size 1 1\nend\n", "bad.uir:1: panel number 53 outside 1..52"},
        {"panel 0 \"x\" size 1 1\nend\n", "bad.uir:1: panel number 0 outside 1..52"},
        {"menubar 10\nend\n", "bad.uir:1: menu bar number 10 outside 1..9"},
        {"panel 1 \"x\" size 1 1 callback nobodyHasThis\nend\n", "bad.uir:1: unknown callback 'nobodyHasThis'"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 button \"\" at 0 0 size 1 1 callback resTestMenu\nend\n",
         "bad.uir:2: 'resTestMenu' is not a control callback"},
        {"menubar 1\nmenu 2 \"m\"\nitem 3 \"a\" callback resTestControl\nend\nend\n",
         "bad.uir:3: 'resTestControl' is not a menu callback"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 numeric \"\" at 0 0 size 1 1 interval 1\nend\n",
         "bad.uir:2: 'interval' does not apply to a numeric control"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 button \"\" at 0 0 size 1 1 value 1\nend\n",
         "bad.uir:2: 'value' does not apply to a button control"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 string \"\" at 0 0 size 1 1 value 5\nend\n",
         "bad.uir:2: expected text value as a quoted string"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 led \"\" at 0 0 size 1 1 background #12345\nend\n",
         "bad.uir:2: malformed colour '#12345'"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 led \"\" at 0 0 size 1 1 dimmed 2\nend\n", "bad.uir:2: dimmed must be 0 or 1"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 string \"\" at 0 0 size 1 1 indicator 2\nend\n",
         "bad.uir:2: indicator must be 0 or 1"},
        {"panel 1 \"x\" size 1 1\n\ncontrol 2 button \"\" at 0 0 size 1 1 indicator 1\nend\n",
         "bad.uir:3: 'indicator' does not apply to a button control"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 password \"\" at 0 0 size 1 1 indicator 1\nend\n",
         "bad.uir:2: 'indicator' does not apply to a password control"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 led \"\" at 0 0 size 1 1 colour 2\nend\n", "bad.uir:2: unknown keyword 'colour'"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 timer \"\" at 0 0 size 1 1 interval 0\nend\n",
         "bad.uir:2: interval must be positive"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 led \"\" at 0 0 size 1 1\nend extra\n", "bad.uir:3: unexpected 'extra'"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 led \"\" at 0 0\nend\n", "bad.uir:2: missing 'size'"},
        {"panel 1 \"x\" size 1 1\ncontrol 2 ring \"\" at 0 0 size 1 1 value 3\nitem \"a\" 1\nend\n",
         "bad.uir:2: no item of ring 2 has its value"},
        {"panel 1 \"x\" size 1 1\ncontrol 0 led \"\" at 0 0 size 1 1\nend\n", "bad.uir:2: control number 0 must be positive"},
        {"panel 1 \"x\" size 1 1 closecontrol 3\ncontrol 2 button \"\" at 0 0 size 1 1\nend\n",
         "bad.uir:3: close control 3 is not a button of panel 1"},
        {"panel 1 \"x\" size 1 1 closecontrol 2\ncontrol 2 led \"\" at 0 0 size 1 1\nend\n",
         "bad.uir:3: close control 2 is not a button of panel 1"},
        {"panel 1 \"x\" size 1 1 escape 2\nend\n", "bad.uir:1: expected 'callback' or 'closecontrol'"},
    };
    for (const BadCase& c : cases) {
        EXPECT_EQ(ui::loadResourceText(c.text, "bad.uir").rfind(c.error, 0), 0u)
            << "text:\n" << c.text << "got: " << ui::loadResourceText(c.text, "bad.uir");
    }
}

TEST_F(UiResource, IndicatorKeyMarksEveryKindThatHasAControlMode) {
    for (const char* kind : {"numeric", "string", "textbox", "ring", "checkbox"}) {
        const std::string text = std::string("panel 1 \"x\" size 1 1\ncontrol 2 ") + kind +
                                 " \"\" at 0 0 size 1 1 indicator 1\ncontrol 3 " + kind +
                                 " \"\" at 0 0 size 1 1 indicator 0\nend\n";
        ASSERT_EQ(ui::loadResourceText(text, "modes.uir"), "") << kind;
        const int p = ui::loadPanel(0, 1);
        EXPECT_TRUE(ui::indicator(p, 2)) << kind;
        EXPECT_FALSE(ui::indicator(p, 3)) << kind;
    }
}

TEST_F(UiResource, FailedLoadKeepsThePreviousResource) {
    ASSERT_EQ(ui::loadResourceText(kGood, "good.uir"), "");
    EXPECT_NE(ui::loadResourceText("panel 1 \"x\" size 1 1\n", "bad.uir"), "");
    EXPECT_GT(ui::loadPanel(0, 3), 0);
}

// The pictures are looked up beside the resource file loaded last.
TEST_F(UiResource, LoadsFromAFileAndReportsAMissingOne) {
    const auto path = std::filesystem::path(testing::TempDir()) / "uicore_resource_test.uir";
    {
        std::ofstream out(path, std::ios::binary);
        out << "panel 5 \"From file\" size 10 10\r\nend\r\n";
    }
    EXPECT_EQ(ui::loadResource(path.string()), "");
    const int p = ui::loadPanel(0, 5);
    EXPECT_EQ(ui::panelTitle(p), "From file");
    EXPECT_EQ(ui::resourceFolder(), path.parent_path().string());
    std::filesystem::remove(path);
    EXPECT_EQ(ui::loadResource(path.string()), path.string() + ": cannot be read");
    EXPECT_EQ(ui::resourceFolder(), path.parent_path().string());
    ASSERT_EQ(ui::loadResourceText(kGood, "good.uir"), "");
    EXPECT_EQ(ui::resourceFolder(), "");
}

}  // namespace
