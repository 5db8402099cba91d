// The person's records survive the program: first starts on a root folder
// that does not exist yet, keyed logs of a simulated ALMO saved into the
// data folder the start made, and the program killed with SIGKILL in the
// middle of a log, once before its first checkpoint (the older file of the
// name stays) and once after it (the records up to the checkpoint stay);
// each time the next start's viewer opens the log. A log declined after
// its first checkpoint, or the program quit while it runs, leaves the
// older file of its name byte for byte, and one killed then keeps it beside
// the records up to the checkpoint, outside the root as inside it, on a
// stick once it is back (while its disk does not answer or it is out, the
// program starts all the same and says the stick's note stays, and so it
// does with another stick there, which it leaves as it is); an end nobody
// chose (QUIT, a close box, SIGTERM, SIGHUP), with or without a Disconnect
// first, keeps every record taken where a kill keeps at most those up to
// the checkpoint, and the next start tells in one message what it kept; a
// VLM whose logging-off exchange is cut short by QUIT keeps the log saved
// so far.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "end_to_end/driver.h"
#include "end_to_end/simulator.h"
#include "tests/panel_numbers.h"

namespace {

namespace fs = std::filesystem;
using e2e::Driver;
using e2e::Simulator;

constexpr double kConnectSeconds = 60.0;

// The ALMO's and the VLM's main panel.
constexpr int kAlmoVlmQuit = 7;
// Log graph view.
constexpr int kGraphView = 34;
constexpr int kGraphStop = 10;
constexpr int kGraphStart = 11;
// The viewer's table.
constexpr int kTableView = 46;
constexpr int kViewedCount = 7;

constexpr char kLog[] = "data/run.log";
constexpr char kUnsavedLog[] = "data/run (unsaved).log";
constexpr int kAlmoRecord = 68;  // and the VLM's
constexpr int kCheckpointRecords = 50;
constexpr double kWaitSeconds = 120.0;

// A vfat stick served by fusefat at a fixed mount point, which stays an
// empty folder while the stick is out; sticks of other images take turns
// there. Its server can be stopped, as a share's server that is down: the
// disk then answers nothing. `whyNot` says why there is no stick here (FUSE
// needs root, /dev/fuse and the tools of scripts/setup).
class FatStick {
public:
    explicit FatStick(const fs::path& folder, const std::string& image = "stick.img")
        : image_(folder / image), mountPoint_(folder / "stick")
    {
        fs::create_directories(mountPoint_);
        if (::geteuid() != 0 || !fs::exists("/dev/fuse")) {
            whyNot = "a FUSE stick needs root and /dev/fuse";
            return;
        }
        std::ofstream(image_).close();
        fs::resize_file(image_, 32 << 20);
        if (std::system(("mkfs.vfat " + image_.string() + " >/dev/null 2>&1").c_str()) != 0) {
            whyNot = "mkfs.vfat is missing (scripts/setup)";
        } else if (!plugIn()) {
            whyNot = "fusefat does not mount the stick here (scripts/setup)";
        }
    }
    ~FatStick() { takeOut(); }
    FatStick(const FatStick&) = delete;
    FatStick& operator=(const FatStick&) = delete;

    const fs::path& folder() const { return mountPoint_; }

    // Mounts the stick; false when it did not come within the reply time.
    bool plugIn()
    {
        const dev_t emptyFolder = deviceOf(mountPoint_);
        server_ = ::fork();
        if (server_ == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::execlp("fusefat", "fusefat", "-f", "-o", "rw+", image_.c_str(), mountPoint_.c_str(), nullptr);
            ::_exit(127);
        }
        const auto start = std::chrono::steady_clock::now();
        while (deviceOf(mountPoint_) == emptyFolder) {
            if (server_ < 0 || ::waitpid(server_, nullptr, WNOHANG) != 0 ||
                e2e::secondsSince(start) > Driver::kReplySeconds) {
                server_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    void stopServer() { ::kill(server_, SIGSTOP); }
    void resumeServer() { ::kill(server_, SIGCONT); }
    // Unmounts the stick, leaving its mount point an empty folder.
    void takeOut()
    {
        if (server_ <= 0) {
            return;
        }
        resumeServer();
        if (std::system(("fusermount -u " + mountPoint_.string() + " >/dev/null 2>&1").c_str()) != 0) {
            std::system(("fusermount -u -z " + mountPoint_.string() + " >/dev/null 2>&1").c_str());
            ::kill(server_, SIGTERM);
        }
        ::waitpid(server_, nullptr, 0);
        server_ = -1;
    }

    std::string whyNot;

private:
    static dev_t deviceOf(const fs::path& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
    }

    fs::path image_;
    fs::path mountPoint_;
    pid_t server_ = -1;
};

class DataSafety : public ::testing::Test {
protected:
    explicit DataSafety(const std::string& family = "almo",
                        const std::vector<std::string>& options = {"--latency", "0.01"})
        : simulator(family, options)
    {
    }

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

    // The main panel of the family the start loaded: the RX3PRO's on a
    // first start, the ALMO's after an orderly quit with it loaded.
    int loadedMainPanel()
    {
        const int rx3pro = mainPanel(kRx3proPanel);
        return rx3pro > 0 ? rx3pro : mainPanel(kAlmoPanel);
    }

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

    // Connect: the instrument is found and the interface of its family
    // (main panel `resource`) replaces the RX3PRO's.
    int connectTo(int resource)
    {
        ok({{"op", "commit"}, {"panel", mainPanel(kRx3proPanel)}, {"control", kConnectButton}}, kConnectSeconds);
        const int panel = mainPanel(resource);
        EXPECT_GT(panel, 0);
        return panel;
    }

    int connectAlmo()
    {
        const int panel = connectTo(kAlmoPanel);
        ok({{"op", "tick"}, {"panel", panel}, {"control", kScanTimer}});  // a live reading
        return panel;
    }

    // A keyed log of up to `records` records into `file` (below the root,
    // or a full path), started; an existing file is overwritten.
    int startKeyedLog(int panel, int records, bool overwrite, const std::string& file = kLog)
    {
        menu(panel, "LogEventSet");
        const int setUp = driver.panelFromResource(kLogSetUpPanel);
        ok({{"op", "set"}, {"panel", setUp}, {"control", kRecordCount}, {"value", records}});
        QJsonArray answers{QJsonObject{{"file", QString::fromStdString(file)}}};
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

    // A completed log of 3 records in kLog, the person's file; its bytes.
    std::string keepAnOldLog(int panel)
    {
        const int view = startKeyedLog(panel, 3, false);
        takeRecords(panel, view, 3);
        const std::string old = logBytes();
        EXPECT_EQ(old.size(), 513u + 3 * kAlmoRecord + 1);
        return old;
    }

    // A start, a completed log of 3 records in `log`, then a log over it
    // killed past its first checkpoint, the old file aside; its bytes.
    std::string killALogOverAnOldOne(const std::string& log)
    {
        start();
        const int panel = connectAlmo();
        int view = startKeyedLog(panel, 3, false, log);
        takeRecords(panel, view, 3);
        const std::string old = bytesOf(log);
        EXPECT_EQ(old.size(), 513u + 3 * kAlmoRecord + 1);
        view = startKeyedLog(panel, 100, true, log);
        takeRecords(panel, view, kCheckpointRecords + 2);
        driver.killProgram();
        return old;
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
    std::string viewedCount(int mainResource = kRx3proPanel)
    {
        answer({QJsonObject{{"file", kLog}}});
        menu(mainPanel(mainResource), "ViewTabler");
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

    // The messages of start-up since the last look at the popups.
    std::vector<std::string> startMessages()
    {
        std::vector<std::string> texts;
        for (const QJsonValue& popup : ok({{"op", "popups"}})["popups"].toArray()) {
            if (popup["title"].toString() == "morvetin") {
                texts.push_back(popup["text"].toString().toStdString());
            }
        }
        return texts;
    }

    static std::string keptMessage(const fs::path& kept)
    {
        return "Start-up kept these files for you, beside the files they belong to:\n" + kept.string();
    }

    // Disconnect, on the main panel of a family that is online.
    void disconnect(int panel)
    {
        for (const QJsonValue& control : ok({{"op", "controls"}, {"panel", panel}})["controls"].toArray()) {
            if (control["callback"].toString() == "RX3_Connection") {
                commit(panel, control["id"].toInt());
                return;
            }
        }
        ADD_FAILURE() << "no Disconnect on panel " << panel;
    }

    fs::path logOnDisk() const { return driver.root() / kLog; }

    static std::string bytesOf(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string logBytes() const { return bytesOf(logOnDisk()); }

    std::vector<std::string> dataFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(driver.root() / "data")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every entry below `folder`, sorted: its path and, for a file, what
    // it holds.
    static std::vector<std::string> entriesUnder(const fs::path& folder)
    {
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            std::string line = entry.path().string();
            if (entry.symlink_status().type() == fs::file_type::regular) {
                std::ifstream in(entry.path(), std::ios::binary);
                line += " " + std::string(std::istreambuf_iterator<char>(in), {});
            }
            entries.push_back(line);
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    Simulator simulator;
    Driver driver;
};

// A VLM that answers every request 0.8 s late and logs of its own accord,
// a reading a second.
class SlowVlm : public DataSafety {
protected:
    SlowVlm() : DataSafety("vlm", {"--latency", "0.8", "--log-interval", "1"}) {}

    // The reply to the request sent with `id`; replies to the others that
    // come first are left unread.
    QJsonObject replyTo(const QString& id)
    {
        for (;;) {
            const QJsonObject reply = driver.receive();
            if (reply["id"] == id || !reply.contains("id")) {
                return reply;
            }
        }
    }

    bool timersSuspended()
    {
        driver.send({{"op", "state"}, {"id", "state"}});
        return replyTo("state")["timersSuspended"].toBool();
    }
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
    const std::string old = keepAnOldLog(panel);
    int view = startKeyedLog(panel, 100, true);
    takeRecords(panel, view, kCheckpointRecords + 2);
    ASSERT_EQ(fs::file_size(logOnDisk()), 513u + kCheckpointRecords * kAlmoRecord + 1);
    answer({QJsonObject{{"confirm", 0}}});
    commit(view, kStopAndSave);
    EXPECT_EQ(logBytes(), old);
    EXPECT_EQ(dataFolder(), std::vector<std::string>{"run.log"});

    // The same, killed before the question: the records up to the
    // checkpoint stay, and the older file beside them.
    view = startKeyedLog(panel, 100, true);
    takeRecords(panel, view, kCheckpointRecords + 2);
    driver.killProgram();
    start();
    EXPECT_EQ(startMessages(), std::vector<std::string>{keptMessage(driver.root() / "data/run (before overwrite).log")});
    EXPECT_EQ(viewedCount(), std::to_string(kCheckpointRecords));
    EXPECT_EQ(dataFolder(), (std::vector<std::string>{"run (before overwrite).log", "run.log"}));
    std::ifstream kept(driver.root() / "data" / "run (before overwrite).log", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), old);
    ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
    EXPECT_EQ(driver.waitForExit(), 0);
}

// A log over a file on a USB stick, outside the root, killed while the old
// file is aside there: the next start keeps it beside the records, as one
// in the data folder, and says so.
TEST_F(DataSafety, AnOverwritingLogOutsideTheRootKilledKeepsTheOldFileBesideIt)
{
    const fs::path stick = driver.folder() / "stick";
    fs::create_directories(stick);
    const std::string old = killALogOverAnOldOne((stick / "run.log").string());

    start();
    const fs::path kept = stick / "run (before overwrite).log";
    EXPECT_EQ(startMessages(), std::vector<std::string>{keptMessage(kept)});
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(stick)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"run (before overwrite).log", "run.log"}));
    EXPECT_EQ(fs::file_size(stick / "run.log"), 513u + kCheckpointRecords * kAlmoRecord + 1);
    EXPECT_EQ(bytesOf(kept), old);
    ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
    EXPECT_EQ(driver.waitForExit(), 0);
}

// The same on a stick at a fixed mount point. While its disk does not
// answer (its server stopped, as a share's whose server is down) and while
// the stick is out (its mount point an empty folder), the program starts
// and answers, and its message says the note of the file stays; once the
// stick is back, the next start keeps the old file beside the records and
// says so.
TEST_F(DataSafety, AStickThatDoesNotAnswerOrIsOutKeepsWhatALogKilledLeftUntilItIsBack)
{
    FatStick stick(driver.folder());
    if (!stick.whyNot.empty()) {
        GTEST_SKIP() << stick.whyNot;
    }
    const std::string log = (stick.folder() / "run.log").string();
    const std::string old = killALogOverAnOldOne(log);

    struct Away {
        const char* what;
        bool serverStopped;  // else the stick is out
        std::string told;
    };
    const Away aways[] = {{"the stick's server stopped", true, log + " did not answer within"},
                          {"the stick out", false, log + " cannot be reached now"}};
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        if (away.serverStopped) {
            stick.stopServer();
        } else {
            stick.takeOut();
        }
        start();
        const std::vector<std::string> told = startMessages();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].starts_with("Start-up left these where they are:\n")) << told[0];
        EXPECT_NE(told[0].find("the folder of " + away.told), std::string::npos) << told[0];
        // Before the program ends: a leak check at its end waits for every
        // thread, one waiting on the stopped disk too.
        stick.resumeServer();
        ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
        EXPECT_EQ(driver.waitForExit(), 0);
    }

    ASSERT_TRUE(stick.plugIn());
    start();
    const fs::path kept = stick.folder() / "run (before overwrite).log";
    EXPECT_EQ(startMessages(), std::vector<std::string>{keptMessage(kept)});
    EXPECT_EQ(bytesOf(kept), old);
    EXPECT_EQ(fs::file_size(stick.folder() / "run.log"), 513u + kCheckpointRecords * kAlmoRecord + 1);
    ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
    EXPECT_EQ(driver.waitForExit(), 0);
}

// The root on a stick whose disk does not answer (its server stopped), or
// the data folder linked to it: the program starts all the same, its
// channel and main panel answering while the disk is still silent, and a
// message names the folder; nothing on the stick changes, also once it
// answers again before the program ends.
TEST_F(DataSafety, AStartOnARootOrDataFolderThatDoesNotAnswerAnswersAndNamesTheFolder)
{
    FatStick stick(driver.folder());
    if (!stick.whyNot.empty()) {
        GTEST_SKIP() << stick.whyNot;
    }
    const fs::path onStick = stick.folder() / "morvetin";
    fs::create_directories(onStick / "data");
    std::ofstream(onStick / "data" / "run.log") << "a person's log";
    fs::create_directories(driver.root());
    fs::create_symlink(onStick / "data", driver.root() / "data");
    const std::vector<std::string> before = entriesUnder(onStick);

    struct Silent {
        const char* what;
        fs::path root;
        fs::path named;  // the folder the message names
    };
    const Silent silents[] = {{"the root on the stick", onStick, onStick},
                              {"the data folder on the stick", driver.root(), driver.root() / "data"}};
    for (const Silent& silent : silents) {
        SCOPED_TRACE(silent.what);
        stick.stopServer();
        ASSERT_EQ(driver.start({{"MORVETIN_COM1", simulator.device()}, {"MORVETIN_ROOT", silent.root.string()}}),
                  "");
        EXPECT_GT(mainPanel(kRx3proPanel), 0);
        const std::vector<std::string> told = startMessages();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].starts_with("Start-up left these where they are:\n" + silent.named.string() +
                                        ": it did not answer within"))
            << told[0];
        // Before the program ends: a leak check at its end waits for every
        // thread, one waiting on the stopped disk too.
        stick.resumeServer();
        ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
        EXPECT_EQ(driver.waitForExit(), 0);
        EXPECT_EQ(entriesUnder(onStick), before);
    }
}

// The same with another stick at the mount point at the next start (its
// top folder as a rule has the very numbers of the first one's, as every
// vfat disk mounted in turn there does): the note stays, the message says
// what to do, and nothing on that stick changes, though it holds a file of
// the name; the first stick back, the next start keeps its old file beside
// the records and says so.
TEST_F(DataSafety, AnotherStickAtTheMountPointLeavesTheNoteForTheStickItWasWrittenFor)
{
    FatStick first(driver.folder(), "first.img");
    if (!first.whyNot.empty()) {
        GTEST_SKIP() << first.whyNot;
    }
    const fs::path stick = first.folder();
    const std::string log = (stick / "run.log").string();
    const std::string old = killALogOverAnOldOne(log);

    first.takeOut();
    {
        FatStick second(driver.folder(), "second.img");
        ASSERT_EQ(second.whyNot, "");
        std::ofstream(stick / "run.log") << "the second stick's own";
        const std::vector<std::string> before = entriesUnder(stick);
        start();
        const std::vector<std::string> told = startMessages();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].starts_with("Start-up left these where they are:\n")) << told[0];
        EXPECT_NE(told[0].find("the folder of " + log + " cannot be reached now"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("put that disk back and start again to settle it, or delete .morvetin-outside-"),
                  std::string::npos)
            << told[0];
        ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
        EXPECT_EQ(driver.waitForExit(), 0);
        EXPECT_EQ(entriesUnder(stick), before);
    }

    ASSERT_TRUE(first.plugIn());
    start();
    const fs::path kept = stick / "run (before overwrite).log";
    EXPECT_EQ(startMessages(), std::vector<std::string>{keptMessage(kept)});
    EXPECT_EQ(bytesOf(kept), old);
    EXPECT_EQ(fs::file_size(stick / "run.log"), 513u + kCheckpointRecords * kAlmoRecord + 1);
    ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
    EXPECT_EQ(driver.waitForExit(), 0);
}

// A root that holds, under every name start-up looks for, a folder, a FIFO
// and a symbolic link, and journals naming files outside it: the program
// starts, and nothing outside its own files changes.
TEST_F(DataSafety, AStartLeavesEntriesOfOtherKindsAndForeignJournalsWhereTheyAre)
{
    const fs::path outside = driver.folder() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "x.log") << "outside";
    std::ofstream(outside / ".x.log.morvetin-tmp-Ab12Cd") << "planted";
    fs::create_directories(driver.root() / "data");
    const std::string planted = (outside / ".x.log.morvetin-tmp-Ab12Cd").string() + '\0';
    std::ofstream(driver.root() / ".morvetin-group-Abs123") << planted;
    std::ofstream(driver.root() / ".morvetin-group-Up1234") << "../outside/.x.log.morvetin-tmp-Ab12Cd" << '\0';
    for (const std::string stem : {".morvetin-group-Ab12C", "data/.run.log.morvetin-tmp-Ab12C",
                                   "data/.run.log.morvetin-aside-Ab12C"}) {
        fs::create_directories(driver.root() / (stem + "F") / "inside");
        ASSERT_EQ(::mkfifo((driver.root() / (stem + "P")).c_str(), 0600), 0);
        fs::create_symlink(outside / "x.log", driver.root() / (stem + "L"));
    }
    const std::vector<std::string> before = entriesUnder(driver.folder());

    start();
    const std::vector<std::string> told = startMessages();
    ASSERT_EQ(told.size(), 1u) << "one message tells what start-up left";
    EXPECT_TRUE(told[0].starts_with("Start-up left these where they are:\n"));
    EXPECT_NE(told[0].find(".morvetin-group-Abs123: it names a file"), std::string::npos) << told[0];
    ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
    EXPECT_EQ(driver.waitForExit(), 0);

    const std::vector<std::string> after = entriesUnder(driver.folder());
    std::vector<std::string> missing;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(missing));
    EXPECT_EQ(missing, std::vector<std::string>{});
    std::ifstream kept(outside / "x.log");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "outside");
    EXPECT_TRUE(fs::is_fifo(driver.root() / "data/.run.log.morvetin-aside-Ab12CP"));
}

// A data folder that is a link to a folder reaching far (/ on a person's
// machine): start-up settles the folders the program writes to, a few
// levels deep, and changes nothing further down what the link leads to.
TEST_F(DataSafety, AStartWithTheDataFolderLinkedFarOutChangesNothingFurtherDown)
{
    const fs::path reach = driver.folder() / "reach";
    const fs::path deep = reach / "home/person/projects/2019";
    fs::create_directories(deep);
    std::ofstream(deep / ".x.cer.morvetin-tmp-Ab12Cd") << "another copy's, on another root";
    std::ofstream(deep / "x.log") << "new";
    std::ofstream(deep / ".x.log.morvetin-aside-Ab12Cd") << "old";
    const std::vector<std::string> before = entriesUnder(reach);
    std::ofstream(reach / ".run.log.morvetin-tmp-Ab12Cd") << "cut short in the data folder";
    fs::create_directories(driver.root());
    fs::create_symlink(reach, driver.root() / "data");

    start();
    ok({{"op", "close"}, {"panel", mainPanel(kRx3proPanel)}});
    EXPECT_EQ(driver.waitForExit(), 0);
    EXPECT_EQ(entriesUnder(reach), before);
}

// How the program ends while a log runs, or waits after a Disconnect.
enum class End { quit, mainCloseBox, viewCloseBox, sigterm, sighup, kill };

struct EndCase {
    End end;
    bool overOldFile;
    bool pastCheckpoint;
    bool disconnectFirst;
};

std::string caseName(const ::testing::TestParamInfo<EndCase>& info)
{
    static const char* const ends[] = {"Quit", "MainCloseBox", "ViewCloseBox", "Sigterm", "Sighup", "Kill"};
    const EndCase& c = info.param;
    return std::string(ends[static_cast<int>(c.end)]) + (c.overOldFile ? "OverAnOldFile" : "IntoANewFile") +
           (c.pastCheckpoint ? "PastTheCheckpoint" : "BeforeIt") + (c.disconnectFirst ? "AfterADisconnect" : "");
}

std::vector<EndCase> everyEnd()
{
    std::vector<EndCase> cases;
    for (const End end : {End::quit, End::mainCloseBox, End::viewCloseBox, End::sigterm, End::sighup, End::kill}) {
        for (const bool overOldFile : {false, true}) {
            for (const bool pastCheckpoint : {false, true}) {
                for (const bool disconnectFirst : {false, true}) {
                    cases.push_back({end, overOldFile, pastCheckpoint, disconnectFirst});
                }
            }
        }
    }
    return cases;
}

// A keyed log of an ALMO ended by one of the ends: the next start finds
// at least what a kill at that moment keeps (every record taken, for any
// end but the kill) and tells the person once where; the log view's close
// box asks to save them instead.
class AnEndNobodyChose : public DataSafety, public ::testing::WithParamInterface<EndCase> {
protected:
    static constexpr int kFewRecords = 5;

    static int recordsIn(const fs::path& file)
    {
        return fs::exists(file) ? static_cast<int>((fs::file_size(file) - 513 - 1) / kAlmoRecord) : 0;
    }

    int recordsTaken() const { return GetParam().pastCheckpoint ? kCheckpointRecords + 2 : kFewRecords; }

    // What a kill keeps: the records up to the checkpoint, or every one of
    // them where a Disconnect put an old file back and kept them beside it.
    int keptByAKill() const
    {
        const EndCase& c = GetParam();
        if (!c.pastCheckpoint) {
            return 0;
        }
        return c.overOldFile && c.disconnectFirst ? recordsTaken() : kCheckpointRecords;
    }

    void end(int panel)
    {
        switch (GetParam().end) {
        case End::quit: commit(panel, kAlmoVlmQuit); break;
        case End::mainCloseBox: ok({{"op", "close"}, {"panel", panel}}); break;
        case End::viewCloseBox: closeTheViewSaving(panel); break;
        case End::sigterm: driver.signalProgram(SIGTERM); break;
        case End::sighup: driver.signalProgram(SIGHUP); break;
        case End::kill: driver.killProgram(); return;
        }
        EXPECT_EQ(driver.waitForExit(), 0);
    }

    // The close box of the log's view asks to save the records; Yes saves
    // them, and the program is then quit.
    void closeTheViewSaving(int panel)
    {
        ok({{"op", "popups"}});
        answer({QJsonObject{{"confirm", 1}}});
        ok({{"op", "close"}, {"panel", driver.panelFromResource(kLogTextPanel)}});
        EXPECT_TRUE(wasShown("Records Received.  Save? "));
        commit(panel, kAlmoVlmQuit);
    }
};

TEST_P(AnEndNobodyChose, KeepsAtLeastWhatAKillKeepsAndTheNextStartSaysSo)
{
    const EndCase& c = GetParam();
    start();
    const int panel = connectAlmo();
    const std::string old = c.overOldFile ? keepAnOldLog(panel) : "";
    const int view = startKeyedLog(panel, 100, c.overOldFile);
    takeRecords(panel, view, recordsTaken());
    if (c.disconnectFirst) {
        disconnect(panel);
    }
    end(panel);

    start();
    const std::vector<std::string> told = startMessages();
    const bool oldFileStays = c.overOldFile && logBytes() == old;
    const fs::path records = driver.root() / (oldFileStays ? kUnsavedLog : kLog);
    const int kept = recordsIn(records);
    EXPECT_GE(kept, keptByAKill());
    EXPECT_LE(told.size(), 1u);
    if (c.end == End::viewCloseBox) {
        EXPECT_EQ(kept, recordsTaken()) << "saved";
        EXPECT_EQ(told, std::vector<std::string>{});
    } else if (c.end != End::kill) {
        EXPECT_EQ(kept, recordsTaken());
        EXPECT_TRUE(oldFileStays || !c.overOldFile) << "the old file stays whole";
        EXPECT_EQ(told, std::vector<std::string>{keptMessage(records)});
    }
    ok({{"op", "close"}, {"panel", loadedMainPanel()}});
    EXPECT_EQ(driver.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, AnEndNobodyChose, ::testing::ValuesIn(everyEnd()), caseName);

// STOP on the graph view switches the VLM's logging off; QUIT pressed
// while the slow instrument has not answered yet makes the exchange give
// up, which is no failure of the instrument: the log saved so far stays,
// with every record taken since.
TEST_F(SlowVlm, StopThenQuitOnAGraphViewKeepsTheLogSavedSoFar)
{
    start();
    const int panel = connectTo(kVlmPanel);
    menu(panel, "logSet");
    const int setUp = driver.panelFromResource(kLogSetUpPanel);
    ASSERT_GT(setUp, 0);
    ok({{"op", "set"}, {"panel", setUp}, {"control", kRecordCount}, {"value", 500}});
    ok({{"op", "set"}, {"panel", setUp}, {"control", kLogView}, {"value", 1}});
    answer({QJsonObject{{"file", kLog}}});
    commit(setUp, kLogOk);
    const int view = driver.panelFromResource(kGraphView);
    ASSERT_GT(view, 0);
    commit(view, kGraphStart);

    // The readings arrive once a second until a checkpoint writes them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
    while (!fs::exists(logOnDisk()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(fs::exists(logOnDisk())) << "no checkpoint within " << kWaitSeconds << " s";
    const std::string savedSoFar = logBytes();
    ASSERT_GE(savedSoFar.size(), 513u + kCheckpointRecords * kAlmoRecord + 1);
    ASSERT_FALSE(timersSuspended());

    // QUIT once STOP runs: it holds the timers while it switches off.
    ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", view}, {"control", kGraphStop}, {"id", "stop"}}));
    bool stopRuns = false;
    while (!stopRuns && std::chrono::steady_clock::now() < deadline) {
        stopRuns = timersSuspended();
    }
    ASSERT_TRUE(stopRuns);
    ASSERT_TRUE(driver.send({{"op", "commit"}, {"panel", panel}, {"control", kAlmoVlmQuit}, {"id", "quit"}}));
    EXPECT_EQ(driver.waitForExit(), 0);
    // QUIT keeps every record taken: those saved so far, and any that came
    // after the checkpoint on a slow machine.
    const std::string kept = logBytes();
    const std::size_t savedRecords = savedSoFar.size() - 513 - 1;
    ASSERT_GE(kept.size(), savedSoFar.size()) << "run.log holds " << kept.size() << " bytes";
    EXPECT_EQ((kept.size() - 513 - 1) % kAlmoRecord, 0u) << "whole records";
    EXPECT_TRUE(kept.compare(513, savedRecords, savedSoFar, 513, savedRecords) == 0) << "the records saved so far stay";
}

}  // namespace
