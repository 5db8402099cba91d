// The program's road from a first start on an empty root through going
// online to a simulated RX3PRO on a pseudo-terminal, going offline, the
// quit and the next start, driven through the automation channel.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <fstream>
#include <string>

#include "end_to_end/driver.h"
#include "end_to_end/simulator.h"

namespace {

using e2e::Driver;

constexpr int kRx3proPanel = 37;
constexpr int kLed = 12;
constexpr int kQuitButton = 14;
constexpr int kConnectButton = 60;

class ProgramRun : public ::testing::Test {
protected:
    QJsonObject ok(const QJsonObject& request)
    {
        const QJsonObject reply = driver.request(request);
        EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
        return reply;
    }

    QJsonObject state() { return ok({{"op", "state"}}); }

    void commit(int panel, int control) { ok({{"op", "commit"}, {"panel", panel}, {"control", control}}); }

    double value(int panel, int control)
    {
        return ok({{"op", "get"}, {"panel", panel}, {"control", control}})["value"].toDouble();
    }

    std::string readRootFile(const std::string& name)
    {
        std::ifstream in(driver.root() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void start()
    {
        ASSERT_FALSE(simulator.device().empty());
        ASSERT_EQ(driver.start({{"MORVETIN_COM1", simulator.device()}}), "");
        panel = driver.panelFromResource(kRx3proPanel);
        ASSERT_GT(panel, 0);
    }

    e2e::Simulator simulator{"rx3pro"};
    Driver driver;
    int panel = 0;
};

TEST_F(ProgramRun, FirstStartConnectDisconnectQuitAndRestart)
{
    start();
    EXPECT_EQ(readRootFile("own.cfg"), std::string("1\0", 2));
    EXPECT_EQ(readRootFile("morvetin.cfg").size(), 2000u);
    QJsonObject now = state();
    EXPECT_EQ(now["online"].toInt(), 0);
    EXPECT_EQ(now["family"].toInt(), 1);
    EXPECT_TRUE(now["timersSuspended"].toBool());
    EXPECT_TRUE(now["port"].toObject()["open"].toBool());
    EXPECT_EQ(now["port"].toObject()["baud"].toInt(), 9600);
    EXPECT_EQ(now["port"].toObject()["timeout"].toDouble(), 1.0);

    commit(panel, kConnectButton);
    now = state();
    EXPECT_EQ(now["online"].toInt(), 1);
    EXPECT_EQ(now["family"].toInt(), 1);
    EXPECT_FALSE(now["timersSuspended"].toBool());
    EXPECT_EQ(now["port"].toObject()["timeout"].toDouble(), 0.6);
    EXPECT_EQ(value(panel, kLed), 1.0);
    const QJsonArray shown = ok({{"op", "popups"}})["popups"].toArray();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]["title"].toString(), "RS232 Status");

    commit(panel, kConnectButton);
    now = state();
    EXPECT_EQ(now["online"].toInt(), 0);
    EXPECT_TRUE(now["timersSuspended"].toBool());
    EXPECT_EQ(value(panel, kLed), 0.0);

    commit(panel, kQuitButton);
    EXPECT_EQ(driver.waitForExit(), 0);
    EXPECT_EQ(readRootFile("own.cfg"), std::string("1\0", 2));

    // The next start reads the files the first one left, here a language
    // changed between the runs.
    std::string image = readRootFile("morvetin.cfg");
    image[571] = '2';
    std::ofstream(driver.root() / "morvetin.cfg", std::ios::binary) << image;
    start();
    now = state();
    EXPECT_EQ(now["family"].toInt(), 1);
    EXPECT_EQ(now["language"].toInt(), 2);
    ok({{"op", "close"}, {"panel", panel}});
    EXPECT_EQ(driver.waitForExit(), 0);
}

}  // namespace
