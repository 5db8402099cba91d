// A USB-serial adapter pulled out and plugged in again, played by a
// symbolic link that stands for the adapter's device: the program goes
// online through the link; the simulator behind it ends (the device is
// gone) and the scan takes the program offline; a new simulator on a new
// pseudo-terminal takes the link's place, and one Connect brings the
// program online again.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "end_to_end/driver.h"
#include "end_to_end/simulator.h"
#include "tests/panel_numbers.h"

namespace {

namespace fs = std::filesystem;
using e2e::Driver;
using e2e::Simulator;

constexpr double kConnectSeconds = 60.0;
// Scan ticks the program may take to give up a device that is gone.
constexpr int kTicksToGiveUp = 30;

struct ReplugCase {
    const char* simulator;
    int family;
    int mainPanel;  // after the first Connect
};

void PrintTo(const ReplugCase& c, std::ostream* out) { *out << c.simulator; }

class Replug : public ::testing::TestWithParam<ReplugCase> {
protected:
    QJsonObject ok(const QJsonObject& request, double seconds = Driver::kReplySeconds)
    {
        const QJsonObject reply = driver.request(request, seconds);
        EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
        return reply;
    }

    QJsonObject state() { return ok({{"op", "state"}}); }

    void pressConnect(int panel)
    {
        ok({{"op", "commit"}, {"panel", panel}, {"control", kConnectButton}}, kConnectSeconds);
    }

    std::vector<std::string> popupTitles()
    {
        std::vector<std::string> titles;
        for (const QJsonValue& popup : ok({{"op", "popups"}})["popups"].toArray()) {
            titles.push_back(popup["title"].toString().toStdString());
        }
        return titles;
    }

    // The link now leads to `device`, replaced in one step as a device
    // node appears.
    void plugIn(const std::string& device)
    {
        const fs::path fresh = adapter.string() + ".new";
        fs::remove(fresh);
        fs::create_symlink(device, fresh);
        fs::rename(fresh, adapter);
    }

    bool online() { return state()["online"].toInt() == 1; }

    // Lets the scan find out that the instrument is gone.
    bool goesOffline(int panel)
    {
        for (int tick = 0; tick < kTicksToGiveUp && online(); ++tick) {
            ok({{"op", "tick"}, {"panel", panel}, {"control", kScanTimer}});
        }
        return !online();
    }

    Driver driver;
    fs::path adapter = driver.folder() / "ttyUSB0";
};

TEST_P(Replug, OneConnectGoesOnlineOnTheAdapterPluggedInAgain)
{
    std::optional<Simulator> instrument(std::in_place, GetParam().simulator);
    ASSERT_FALSE(instrument->device().empty());
    plugIn(instrument->device());
    ASSERT_EQ(driver.start({{"MORVETIN_COM1", adapter.string()}}), "");
    pressConnect(driver.panelFromResource(kRx3proPanel));
    ASSERT_TRUE(online());
    ASSERT_EQ(state()["family"].toInt(), GetParam().family);
    const int panel = driver.panelFromResource(GetParam().mainPanel);
    ASSERT_GT(panel, 0);

    const std::string pulled = instrument->device();
    instrument.reset();
    ASSERT_TRUE(goesOffline(panel));
    popupTitles();

    instrument.emplace(GetParam().simulator);
    ASSERT_FALSE(instrument->device().empty());
    EXPECT_NE(instrument->device(), pulled) << "the old device is still held by the program";
    plugIn(instrument->device());
    pressConnect(panel);

    EXPECT_TRUE(online());
    EXPECT_TRUE(state()["port"].toObject()["open"].toBool());
    for (const std::string& title : popupTitles()) {
        EXPECT_NE(title, "RS232 Comms.") << "the first Connect after the replug failed";
    }
}

// A framed family and the ALMO's ASCII lines.
INSTANTIATE_TEST_SUITE_P(Families, Replug,
                         ::testing::Values(ReplugCase{"rx3pro", 1, kRx3proPanel}, ReplugCase{"almo", 7, 27}),
                         [](const ::testing::TestParamInfo<ReplugCase>& info) { return info.param.simulator; });

}  // namespace
