// Presses during a running callback: QUIT and the close box end it and the
// program at once, also when going online replaces the panel they were
// pressed on; a menu item chosen on the panel that going online replaces
// runs on its replacement's menu bar; a Disconnect pressed while an
// adjustment waits for its point ends the adjustment before anything more
// of it is sent.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <thread>

#include "end_to_end/driver.h"
#include "end_to_end/simulator.h"
#include "tests/panel_numbers.h"

namespace {

using e2e::Driver;
using e2e::Simulator;
using e2e::awaitPanel;
using e2e::ok;

constexpr double kConnectSeconds = 60.0;
constexpr double kQuitSeconds = 60.0;
// Time between the press of Connect and the second press. It has to be long enough for the Connect
// callback to be running and short enough that it has not finished, or the two would not overlap.
constexpr auto kIntoGoingOnline = std::chrono::milliseconds(700);

// Handle of the first panel the program lists, or 0 when it lists none. Right after the start,
// before Connect, that is the panel that holds the Connect button.
int firstPanel(Driver& driver)
{
    const QJsonArray panels = ok(driver, {{"op", "panels"}})["panels"].toArray();
    return panels.isEmpty() ? 0 : panels[0]["handle"].toInt();
}

struct QuitCase {
    const char* family;
    bool closeBox;
};

TEST(OneAtATime, QuitOrTheCloseBoxDuringAFirstGoingOnlineEndsTheProgramSoon)
{
    // Each case starts its own simulator and program, since the program has ended by the close of
    // the one before.
    for (const QuitCase& c : {QuitCase{"almo", false}, QuitCase{"almo", true}, QuitCase{"krt581", false},
                              QuitCase{"krt581", true}}) {
        SCOPED_TRACE(std::string(c.family) + (c.closeBox ? ", close box" : ", QUIT"));
        Simulator instrument(c.family);
        ASSERT_FALSE(instrument.device().empty());
        Driver driver;
        ASSERT_EQ(driver.start({{"MORVETIN_COM1", instrument.device()}}), "");
        const int panel = firstPanel(driver);
        // send() leaves the reply unread, so the test can go on to the second press while Connect
        // is still being served. Waiting for the reply with ok() would let the callback finish
        // first.
        ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", panel}, {"control", kConnectButton}}));
        std::this_thread::sleep_for(kIntoGoingOnline);
        // The close box belongs to the panel, so its request names no control; QUIT is a button
        // and is committed like Connect.
        const QJsonObject press = c.closeBox
                                      ? QJsonObject{{"op", "close"}, {"panel", panel}}
                                      : QJsonObject{{"op", "commit"}, {"panel", panel}, {"control", kQuitButton}};
        ASSERT_TRUE(driver.send(press));
        // The exit code must be 0, so a program that crashes or has to be given up on does not
        // pass as one that ended.
        EXPECT_EQ(driver.waitForExit(kQuitSeconds), 0);
    }
}

// The first start's menu bar: RS232 > Config opens the PC port settings.
constexpr int kRs232ConfigItem = 24;

// A simulator family and the resource number of the main panel it ends up with. The number is
// turned into a handle only after going online, because the panel does not exist before.
struct ReplacingFamily {
    const char* simulator;
    int mainPanel;
};

void PrintTo(const ReplacingFamily& family, std::ostream* out) { *out << family.simulator; }

// The families whose main panel and menu bar going online builds in place
// of the first start's.
const ReplacingFamily kReplacingFamilies[] = {
    {"almo", 27}, {"krt581", 14}, {"vlm", 20}, {"rx3is", 45}, {"korbe", 3},
};

class MenuDuringGoingOnline : public ::testing::TestWithParam<ReplacingFamily> {};

// Connect and the menu item are both under way before either reply is read. The item is sent to
// the first start's menu bar, yet the panel it opens must end up as a child of the family's panel.
TEST_P(MenuDuringGoingOnline, OpensItsPanelOnceTheFamilysMenuBarIsBuilt)
{
    Simulator instrument(GetParam().simulator);
    ASSERT_FALSE(instrument.device().empty());
    Driver driver;
    ASSERT_EQ(driver.start({{"MORVETIN_COM1", instrument.device()}}), "");
    const int panel = firstPanel(driver);
    // Read before Connect, so this is the handle of the menu bar that is about to be replaced.
    const int menuBar = driver.menuBarOn(panel);
    ASSERT_GT(menuBar, 0);
    ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", panel}, {"control", kConnectButton}, {"id", "connect"}}));
    std::this_thread::sleep_for(kIntoGoingOnline);
    ASSERT_TRUE(driver.send({{"op", "menu"}, {"menubar", menuBar}, {"item", kRs232ConfigItem}, {"id", "menu"}}));

    // The two replies may come in either order, so they are told apart by the id each request
    // carried. A reply without an id stops the test and prints its error.
    std::map<std::string, QJsonObject> replies;
    for (int i = 0; i < 2; ++i) {
        const QJsonObject reply = driver.receive(kConnectSeconds);
        ASSERT_TRUE(reply.contains("id")) << reply["error"].toString().toStdString();
        replies[reply["id"].toString().toStdString()] = reply;
    }
    EXPECT_TRUE(replies["connect"]["ok"].toBool());
    EXPECT_TRUE(replies["menu"]["ok"].toBool()) << replies["menu"]["error"].toString().toStdString();
    const int familyPanel = driver.panelFromResource(GetParam().mainPanel);
    ASSERT_GT(familyPanel, 0) << "going online built no panel of the family";
    EXPECT_EQ(ok(driver, {{"op", "state"}})["online"].toInt(), 1);
    bool shown = false;
    for (const QJsonValue p : ok(driver, {{"op", "panels"}})["panels"].toArray()) {
        if (p["resource"].toInt() == kRs232Panel) {
            // Being visible is not enough: a settings panel still hanging under the replaced first
            // panel would have another parent.
            shown = p["visible"].toBool() && p["parent"].toInt() == familyPanel;
        }
    }
    EXPECT_TRUE(shown) << "the PC port settings are not shown on the family's panel";
}

INSTANTIATE_TEST_SUITE_P(FamiliesThatReplaceTheFirstPanel, MenuDuringGoingOnline,
                         ::testing::ValuesIn(kReplacingFamilies),
                         [](const ::testing::TestParamInfo<ReplacingFamily>& info) {
                             return std::string(info.param.simulator);
                         });

constexpr char kPassword[] = "4711";  // the simulated module's serial number

TEST(OneAtATime, ADisconnectPressedWhileAnAdjustmentWaitsForItsPointEndsTheAdjustment)
{
    Simulator almo("almo");
    ASSERT_FALSE(almo.device().empty());
    Driver driver;
    ASSERT_EQ(driver.start({{"MORVETIN_COM1", almo.device()}}), "");
    // Unlike in the tests above, Connect is waited for here, because the adjustment needs a
    // program that is already online.
    ok(driver, {{"op", "commit"}, {"panel", firstPanel(driver)}, {"control", kConnectButton}}, kConnectSeconds);
    const int mainPanel = driver.panelFromResource(kAlmoPanel);
    ASSERT_GT(mainPanel, 0);

    // Given before the menu item is chosen, so that the answer is ready when the question comes
    // up.
    ok(driver, {{"op", "answer"}, {"answers", QJsonArray{QJsonObject{{"button", 1}}}}});  // two points
    ok(driver, {{"op", "menu"}, {"menubar", driver.menuBarOn(mainPanel)}, {"item", kZeroSpanItem}});
    const int password = awaitPanel(driver, kPasswordPanel);
    ASSERT_GT(password, 0);
    ok(driver, {{"op", "set"}, {"panel", password}, {"control", kPasswordEntry}, {"value", kPassword}});
    // Sent without waiting, because its reply comes only when the adjustment ends, and the
    // adjustment first waits at the point panel.
    ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", password}, {"control", kPasswordOk}, {"id", "adjust"}}));
    const int pointPanel = awaitPanel(driver, kPointPanel);
    ASSERT_GT(pointPanel, 0);

    // The Connect button also disconnects while the program is online. The point's OK follows
    // without a wait for the reply, so both presses are in line before the test reads anything.
    ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", mainPanel}, {"control", kConnectButton}, {"id", "off"}}));
    ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", pointPanel}, {"control", kPointOk}, {"id", "point"}}));
    std::map<std::string, bool> done;
    // Three requests are open: adjust, off and point. Their order is left free; an adjust or off
    // that never answers reads as false from the map and fails below.
    for (int i = 0; i < 3; ++i) {
        const QJsonObject reply = driver.receive();
        done[reply["id"].toString().toStdString()] = reply["ok"].toBool();
    }
    EXPECT_TRUE(done["adjust"]);
    EXPECT_TRUE(done["off"]);
    EXPECT_FALSE(done["point"]) << "the point panel is gone with its adjustment";

    EXPECT_EQ(ok(driver, {{"op", "state"}})["online"].toInt(), 0);
    // This popup would belong to the step after the points, so its title shows that the adjustment
    // went on despite the Disconnect.
    for (const QJsonValue shown : ok(driver, {{"op", "popups"}})["popups"].toArray()) {
        EXPECT_NE(shown["title"].toString(), "Calibration Mode Set Span") << "the points were taken";
    }
}

}  // namespace
