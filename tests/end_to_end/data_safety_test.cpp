// The person's records survive the program: first starts on a root folder
// that does not exist yet, keyed logs of a simulated ALMO saved into the
// data folder the start made, and the program killed with SIGKILL in the
// middle of a log, once before its first checkpoint (the older file of the
// name stays) and once after it (the records up to the checkpoint stay);
// each time the next start's viewer opens the log. A log declined after
// its first checkpoint leaves the older file of its name byte for byte.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "end_to_end/driver.h"
#include "end_to_end/simulator.h"
#include "tests/panel_numbers.h"

namespace {

namespace fs = std::filesystem;
using e2e::Driver;
using e2e::Simulator;

constexpr double kConnectSeconds = 60.0;

// The viewer's table.
constexpr int kTableView = 46;
constexpr int kViewedCount = 7;

constexpr char kLog[] = "data/run.log";
constexpr int kAlmoRecord = 68;
constexpr int kCheckpointRecords = 50;

class DataSafety : public ::testing::Test {
protected:
    QJsonObject ok(const QJsonObject& request, double seconds = Driver::kReplySeconds)
    {
        const QJsonObject reply = driver.request(request, seconds);
        EXPECT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();
        return reply;
    }

    void start()
    {
        ASSERT_FALSE(simulator.device().empty());
        ASSERT_EQ(driver.start({{"MORVETIN_COM1", simulator.device()}}), "");
    }

    void commit(int panel, int control) { ok({{"op", "commit"}, {"panel", panel}, {"control", control}}); }
    void answer(const QJsonArray& answers) { ok({{"op", "answer"}, {"answers", answers}}); }

    // The family's main panel and menu bar, once the panel is loaded.
    int mainPanel(int resource) { return driver.panelFromResource(resource); }

    void menu(int panel, const char* callback)
    {
        const int bar = driver.menuBarOn(panel);
        for (const QJsonValue& item : ok({{"op", "menuitems"}, {"menubar", bar}})["items"].toArray()) {
            if (item["callback"].toString() == callback) {
                ok({{"op", "menu"}, {"menubar", bar}, {"item", item["item"].toInt()}});
                return;
            }
        }
        ADD_FAILURE() << "no menu item bound to " << callback;
    }

    // Connect: the ALMO is found and its interface replaces the RX3PRO's.
    int connectAlmo()
    {
        ok({{"op", "commit"}, {"panel", mainPanel(kRx3proPanel)}, {"control", kConnectButton}}, kConnectSeconds);
        const int panel = mainPanel(kAlmoPanel);
        EXPECT_GT(panel, 0);
        ok({{"op", "tick"}, {"panel", panel}, {"control", kScanTimer}});  // a live reading
        return panel;
    }

    // A keyed log of up to `records` records into kLog, started; an
    // existing file is overwritten.
    int startKeyedLog(int panel, int records, bool overwrite)
    {
        menu(panel, "LogEventSet");
        const int setUp = driver.panelFromResource(kLogSetUpPanel);
        ok({{"op", "set"}, {"panel", setUp}, {"control", kRecordCount}, {"value", records}});
        QJsonArray answers{QJsonObject{{"file", kLog}}};
        if (overwrite) {
            answers.append(QJsonObject{{"confirm", 1}});
        }
        answer(answers);
        commit(setUp, kLogOk);
        const int view = driver.panelFromResource(kLogTextPanel);
        EXPECT_GT(view, 0);
        commit(view, kLogStart);
        return view;
    }

    // EVENT takes a reading; the next scan tick stores it.
    void takeRecords(int panel, int view, int count)
    {
        for (int n = 0; n < count; ++n) {
            commit(view, kLogEvent);
            ok({{"op", "tick"}, {"panel", panel}, {"control", kScanTimer}});
        }
    }

    std::string shown(int panel, int control)
    {
        return ok({{"op", "get"}, {"panel", panel}, {"control", control}})["value"].toString().toStdString();
    }

    // The record count the viewer's table shows for kLog.
    std::string viewedCount()
    {
        answer({QJsonObject{{"file", kLog}}});
        menu(mainPanel(kRx3proPanel), "ViewTabler");
        const int table = driver.panelFromResource(kTableView);
        EXPECT_GT(table, 0);
        const std::string count = shown(table, kViewedCount);
        ok({{"op", "close"}, {"panel", table}});
        return count;
    }

    bool wasShown(const std::string& text)
    {
        for (const QJsonValue& popup : ok({{"op", "popups"}})["popups"].toArray()) {
            if (popup["text"].toString().toStdString() == text) {
                return true;
            }
        }
        return false;
    }

    fs::path logOnDisk() const { return driver.root() / kLog; }

    std::string logBytes() const
    {
        std::ifstream in(logOnDisk(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> dataFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(driver.root() / "data")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    Simulator simulator{"almo", {"--latency", "0.01"}};
    Driver driver;
};

TEST_F(DataSafety, AFirstStartMakesTheDataFolderAndAnOverwrittenLogStaysUntilItsFirstCheckpoint)
{
    ASSERT_FALSE(fs::exists(driver.root())) << "the program starts on a root that does not exist";
    start();
    ASSERT_TRUE(fs::is_directory(driver.root() / "data"));
    EXPECT_EQ(fs::status(driver.root() / "data").permissions(), fs::perms::owner_all);

    // A log saved into the data folder the start made.
    const int panel = connectAlmo();
    int view = startKeyedLog(panel, 3, false);
    takeRecords(panel, view, 3);
    EXPECT_TRUE(wasShown("Logging completed and File stored"));
    ASSERT_EQ(fs::file_size(logOnDisk()), 513u + 3 * kAlmoRecord + 1);

    // Overwritten, then killed before the first checkpoint: the old log
    // stays, and the next start clears what a cut write left behind.
    view = startKeyedLog(panel, 100, true);
    takeRecords(panel, view, 5);
    EXPECT_EQ(shown(view, kShownCount), "5");
    driver.killProgram();
    std::ofstream(driver.root() / "data" / ".run.log.morvetin-tmp-Zz9Yy8") << "cut short";
    start();
    EXPECT_FALSE(fs::exists(driver.root() / "data" / ".run.log.morvetin-tmp-Zz9Yy8"));
    EXPECT_EQ(viewedCount(), "3");
    ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
    EXPECT_EQ(driver.waitForExit(), 0);
}

TEST_F(DataSafety, ALogKilledAfterItsFirstCheckpointKeepsTheRecordsUpToIt)
{
    start();
    const int panel = connectAlmo();
    const int view = startKeyedLog(panel, 100, false);
    takeRecords(panel, view, kCheckpointRecords + 2);
    EXPECT_EQ(shown(view, kShownCount), std::to_string(kCheckpointRecords + 2));
    driver.killProgram();

    start();
    EXPECT_EQ(viewedCount(), std::to_string(kCheckpointRecords));
    EXPECT_EQ(fs::file_size(logOnDisk()), 513u + kCheckpointRecords * kAlmoRecord + 1);
    ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
    EXPECT_EQ(driver.waitForExit(), 0);
}

TEST_F(DataSafety, ALogDeclinedAfterItsFirstCheckpointLeavesTheOldFileAndAKilledOneItsRecords)
{
    start();
    const int panel = connectAlmo();
    int view = startKeyedLog(panel, 3, false);
    takeRecords(panel, view, 3);
    const std::string old = logBytes();
    ASSERT_EQ(old.size(), 513u + 3 * kAlmoRecord + 1);

    view = startKeyedLog(panel, 100, true);
    takeRecords(panel, view, kCheckpointRecords + 2);
    ASSERT_EQ(fs::file_size(logOnDisk()), 513u + kCheckpointRecords * kAlmoRecord + 1);
    answer({QJsonObject{{"confirm", 0}}});
    commit(view, kStopAndSave);
    EXPECT_EQ(logBytes(), old);
    EXPECT_EQ(dataFolder(), std::vector<std::string>{"run.log"});

    // The same, killed before the question: the records up to the
    // checkpoint stay, and nothing else.
    view = startKeyedLog(panel, 100, true);
    takeRecords(panel, view, kCheckpointRecords + 2);
    driver.killProgram();
    start();
    EXPECT_EQ(viewedCount(), std::to_string(kCheckpointRecords));
    EXPECT_EQ(dataFolder(), std::vector<std::string>{"run.log"});
    ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
    EXPECT_EQ(driver.waitForExit(), 0);
}

}  // namespace
