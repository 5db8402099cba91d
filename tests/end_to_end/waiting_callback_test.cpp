// A callback that waits for a person is driven from outside: the ALMO
// adjustment's OK waits, serving events, for each point to be set, and the
// channel serves the requests that set them inside it, replying to each as
// its own action ends.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <string>

#include "end_to_end/driver.h"
#include "end_to_end/simulator.h"
#include "tests/panel_numbers.h"

namespace {

using e2e::Driver;
using e2e::Simulator;
using e2e::awaitPanel;
using e2e::ok;

constexpr double kConnectSeconds = 60.0;
// Password panel: entry and OK; point panel: OK. The password is the
// simulated module's serial number.
constexpr char kPassword[] = "4711";

TEST(WaitingCallback, AnAlmoAdjustmentIsDrivenPointByPointWhileItsOkWaits)
{
    Simulator almo("almo");
    ASSERT_FALSE(almo.device().empty());
    Driver driver;
    ASSERT_EQ(driver.start({{"MORVETIN_COM1", almo.device()}}), "");
    const QJsonArray panels = ok(driver, {{"op", "panels"}})["panels"].toArray();
    ASSERT_EQ(panels.size(), 1);
    ok(driver, {{"op", "commit"}, {"panel", panels[0]["handle"]}, {"control", kConnectButton}}, kConnectSeconds);
    ASSERT_EQ(ok(driver, {{"op", "state"}})["online"].toInt(), 1);
    const int mainPanel = driver.panelFromResource(kAlmoPanel);
    ASSERT_GT(mainPanel, 0);

    ok(driver, {{"op", "answer"}, {"answers", QJsonArray{QJsonObject{{"button", 1}}}}});  // two points
    ok(driver, {{"op", "menu"}, {"menubar", driver.menuBarOn(mainPanel)}, {"item", kZeroSpanItem}});
    const int password = awaitPanel(driver, kPasswordPanel);
    ASSERT_GT(password, 0);
    ok(driver, {{"op", "set"}, {"panel", password}, {"control", kPasswordEntry}, {"value", kPassword}});
    ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", password}, {"control", kPasswordOk}, {"id", "adjust"}}));

    for (const char* point : {"zero", "span"}) {
        SCOPED_TRACE(point);
        const int pointPanel = awaitPanel(driver, kPointPanel);
        ASSERT_GT(pointPanel, 0) << "the adjustment does not ask for the point";
        ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", pointPanel}, {"control", kPointOk}, {"id", point}}));
        const QJsonObject reply = driver.receive();
        EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
        EXPECT_EQ(reply["id"], QJsonValue(point)) << "the point's reply comes before the adjustment's";
    }
    const QJsonObject adjusted = driver.receive();
    EXPECT_TRUE(adjusted["ok"].toBool()) << adjusted["error"].toString().toStdString();
    EXPECT_EQ(adjusted["id"], "adjust");

    const QJsonArray shown = ok(driver, {{"op", "popups"}})["popups"].toArray();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last()["title"], "Calibration Mode Set Span");
    EXPECT_EQ(shown.last()["text"], "Done");
    EXPECT_FALSE(ok(driver, {{"op", "state"}})["timersSuspended"].toBool());
}

}  // namespace
