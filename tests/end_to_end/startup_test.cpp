// The program's road from a first start on an empty root through going
// online to a simulated RX3PRO on a pseudo-terminal, going offline, the
// quit and the next start, driven through the automation channel; and a
// program killed with web publishing on.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "end_to_end/driver.h"
#include "end_to_end/simulator.h"
#include "tests/build_paths.h"
#include "tests/panel_numbers.h"

namespace {

using e2e::Driver;

constexpr std::size_t kWebOnAt = 1095;  // configuration image byte: web publishing on

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A process that has ended but is not reaped yet (its parent is gone) has
// ended all the same.
bool processRuns(pid_t pid)
{
    if (::kill(pid, 0) != 0) {
        return false;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t afterName = line.rfind(')');
    return afterName == std::string::npos || line.substr(afterName + 2, 1) != "Z";
}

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

    void start(std::map<std::string, std::string> environment = {})
    {
        ASSERT_FALSE(simulator.device().empty());
        environment["MORVETIN_COM1"] = simulator.device();
        ASSERT_EQ(driver.start(environment), "");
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
    EXPECT_EQ(value(panel, kRx3proLed), 1.0);
    // The simulator's instrument keeps its RS-232 output off, as a newcomer's
    // does: going online says nothing.
    EXPECT_TRUE(ok({{"op", "popups"}})["popups"].toArray().isEmpty());

    commit(panel, kConnectButton);
    now = state();
    EXPECT_EQ(now["online"].toInt(), 0);
    EXPECT_TRUE(now["timersSuspended"].toBool());
    EXPECT_EQ(value(panel, kRx3proLed), 0.0);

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

// A press repeated at once is done once: a Connect sent right after a
// Connect (while going online runs) or a Disconnect is the second click of
// a double click; it is dropped and its reply says why. A Connect sent
// later goes online.
TEST_F(ProgramRun, APressRepeatedAtOnceIsDoneOnceAndTheDroppedOneSaysWhy)
{
    start();
    const struct {
        const char* pressed;
        const char* why;
        int online;
    } cases[] = {
        {"Connect twice", "the second click of a double click", 1},
        {"Disconnect, then Connect", "the second click of a double click", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        const QJsonObject press{{"op", "commit"}, {"panel", panel}, {"control", kConnectButton}};
        ASSERT_TRUE(driver.send(press));
        ASSERT_TRUE(driver.send(press));
        EXPECT_TRUE(driver.receive()["ok"].toBool());
        const QJsonObject dropped = driver.receive();
        EXPECT_FALSE(dropped["ok"].toBool());
        EXPECT_NE(dropped["error"].toString().toStdString().find(c.why), std::string::npos)
            << dropped["error"].toString().toStdString();
        EXPECT_EQ(state()["online"].toInt(), c.online);
    }
    // The program's loop runs on past the double-click interval (0.4 s
    // where no desktop says).
    ok({{"op", "run"}, {"seconds", 0.5}});
    commit(panel, kConnectButton);
    EXPECT_EQ(state()["online"].toInt(), 1);
}

TEST_F(ProgramRun, TelluxEndsWhenTheProgramIsKilled)
{
    start();
    commit(panel, kQuitButton);
    ASSERT_EQ(driver.waitForExit(), 0);
    std::string image = readRootFile("morvetin.cfg");
    ASSERT_EQ(image.size(), 2000u);
    image[kWebOnAt] = '\x01';
    std::ofstream(driver.root() / "morvetin.cfg", std::ios::binary) << image;

    // tellux as the program starts it, noting its process number first.
    const fs::path pidFile = driver.folder() / "tellux.pid";
    const fs::path tellux = driver.folder() / "tellux";
    std::ofstream(tellux) << "#!/bin/sh\necho $$ > '" << pidFile.string() << "'\nexec '"
                          << buildpaths::buildFolder() << "/tellux/tellux'\n";
    fs::permissions(tellux, fs::perms::owner_all);
    // tellux opens its own channel once it has linked to the program.
    const fs::path telluxChannel = driver.folder() / "tellux.sock";
    start({{"MORVETIN_TELLUX", tellux.string()}, {"TELLUX_AUTOMATION", telluxChannel.string()}});
    ASSERT_TRUE(eventually([&] { return fs::exists(pidFile) && fs::exists(telluxChannel); }, 20s));
    pid_t pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(processRuns(pid));

    driver.kill();
    EXPECT_TRUE(eventually([&] { return !processRuns(pid); }, 5s)) << "tellux outlived the program";
    if (processRuns(pid)) {
        ::kill(pid, SIGKILL);
    }
}

}  // namespace
