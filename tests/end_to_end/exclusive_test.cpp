// What the program holds for itself and what it lets go: one copy per
// root folder, one program per serial device, a device that hangs up is a
// lost line at once, and a port that is no serial port says why at once.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QProcess>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "end_to_end/driver.h"
#include "end_to_end/session.h"
#include "tests/panel_numbers.h"

namespace {

namespace fs = std::filesystem;
using e2e::Driver;
using e2e::Session;

constexpr double kSecondCopySeconds = 60.0;
constexpr int kPollMilliseconds = 20;

// Every file under the root with its size and time of change.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> filesUnder(const fs::path& root)
{
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
        }
    }
    return files;
}

std::vector<std::string> popupTexts(Session& session)
{
    std::vector<std::string> texts;
    for (const e2e::Popup& popup : session.popups()) {
        texts.push_back(popup.text);
    }
    return texts;
}

// How a copy that cannot have its root ended: its exit code and what it
// wrote on the standard error.
struct Refused {
    int exitCode = -1;
    std::string told;
};

// Starts a copy of the program on `root`, its automation channel at
// `socket`; what it writes on the standard error is kept.
void startCopyOn(QProcess& copy, const fs::path& root, const std::string& device, const fs::path& socket)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MORVETIN_ROOT", QString::fromStdString(root.string()));
    environment.insert("MORVETIN_HEADLESS", "1");
    environment.insert("MORVETIN_COM1", QString::fromStdString(device));
    environment.insert("MORVETIN_AUTOMATION", QString::fromStdString(socket.string()));
    copy.setProcessEnvironment(environment);
    copy.start(QString::fromStdString(e2e::builtProgram().string()), {});
}

// Runs a copy of the program on `root` until it ends by itself; a copy
// that still runs after kSecondCopySeconds fails the test.
Refused runCopyOn(const fs::path& root, const std::string& device, const fs::path& socket)
{
    QProcess copy;
    startCopyOn(copy, root, device, socket);
    const bool ended = copy.waitForFinished(static_cast<int>(kSecondCopySeconds * 1000));
    EXPECT_TRUE(ended) << "the copy runs";
    return ended ? Refused{copy.exitCode(), copy.readAllStandardError().toStdString()} : Refused{};
}

TEST(OneCopy, ASecondCopyOnTheSameRootEndsWithItsMessageAndChangesNothing)
{
    Session first("rx3pro");
    ASSERT_NO_FATAL_FAILURE(first.start());
    const fs::path root = first.driver.root();
    const auto before = filesUnder(root);

    const Refused second = runCopyOn(root, first.simulator.device(), first.driver.folder() / "second");
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.told.find("morvetin is already running with the folder " + root.string() + "."),
              std::string::npos);
    EXPECT_EQ(filesUnder(root), before);
    EXPECT_EQ(first.state()["ok"].toBool(), true) << "the first copy runs on";

    // A copy killed outright leaves no lock behind.
    first.driver.killProgram();
    Driver next;
    EXPECT_EQ(next.start({{"MORVETIN_ROOT", root.string()}, {"MORVETIN_COM1", first.simulator.device()}}), "");
}

// A journal planted to put a file in place of the lock is left with its
// temporary, and the first copy says so: the lock stays the first copy's,
// and a second copy is refused.
TEST(OneCopy, AJournalNamingTheLocksTemporaryIsReportedAndLeavesTheLockToTheFirstCopy)
{
    Driver folders;
    const fs::path root = folders.root();
    const fs::path temporary = root / "..morvetin.lock.morvetin-tmp-Ab12Cd";
    const fs::path journal = root / ".morvetin-group-Qr90St";
    fs::create_directories(root);
    std::ofstream(temporary) << "planted";
    std::ofstream(journal) << temporary.filename().string() << '\0';

    QProcess first;
    const fs::path socket = folders.folder() / "first";
    startCopyOn(first, root, "/dev/null", socket);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Driver::kReplySeconds);
    while (!fs::exists(socket) && !first.waitForFinished(kPollMilliseconds) &&
           std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_TRUE(fs::exists(socket)) << "the first copy did not start";

    const Refused second = runCopyOn(root, "/dev/null", folders.folder() / "second");
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.told.find("morvetin is already running"), std::string::npos) << second.told;
    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy runs on";
    first.kill();
    first.waitForFinished();
    const std::string told = first.readAllStandardError().toStdString();
    EXPECT_NE(told.find("start-up left " + journal.string() +
                        " where it is: it would put a file in place as .morvetin.lock"),
              std::string::npos)
        << told;
    EXPECT_TRUE(fs::exists(journal));
    std::ifstream kept(temporary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "planted");
}

// Under the lock file's name a folder, a FIFO or a symbolic link locks
// nothing: no copy runs on that root, each says why naming the lock file,
// and the entry stays as it is.
TEST(OneCopy, ALockFileThatIsNoFileStopsEveryStartWithItsName)
{
    struct Case {
        const char* kind;
        void (*make)(const fs::path& lock);
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& lock) { fs::create_directories(lock / "inside"); }},
        {"a FIFO", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"a symbolic link", [](const fs::path& lock) { fs::create_symlink(lock.parent_path() / "elsewhere", lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Driver driver;
        const fs::path lock = driver.root() / ".morvetin.lock";
        fs::create_directories(driver.root());
        c.make(lock);
        const fs::file_type kind = fs::symlink_status(lock).type();
        for (const char* copy : {"first", "second"}) {
            const Refused refused = runCopyOn(driver.root(), "/dev/null", driver.folder() / copy);
            EXPECT_EQ(refused.exitCode, 1) << copy;
            EXPECT_NE(refused.told.find("morvetin cannot lock the folder " + driver.root().string() + ": " +
                                        lock.string() + " is " + c.kind + ", not the program's lock file."),
                      std::string::npos)
                << refused.told;
        }
        EXPECT_EQ(fs::symlink_status(lock).type(), kind);
        EXPECT_FALSE(fs::exists(driver.root() / "elsewhere"));
    }
}

TEST(OneCopy, ASecondProgramOnTheSameDeviceIsToldItIsInUseAndSendsNothing)
{
    Session first("rx3pro");
    ASSERT_NO_FATAL_FAILURE(first.start());
    ASSERT_NO_FATAL_FAILURE(first.connect());
    ASSERT_EQ(first.state()["online"].toInt(), 1);

    Session second("rx3pro");
    ASSERT_EQ(second.driver.start({{"MORVETIN_COM1", first.simulator.device()}}), "");
    const int panel = second.panel(kRx3proPanel);
    second.commit(panel, kConnectButton);
    // Its message alone: no identification round ran, whose end would say
    // FAILED.
    EXPECT_EQ(popupTexts(second), std::vector<std::string>{first.simulator.device() +
                                                           " (COM1) is in use by another program. Close that "
                                                           "program, or choose another port."});
    EXPECT_EQ(second.state()["online"].toInt(), 0);

    // The first program's scan runs on, undisturbed.
    first.ok({{"op", "run"}, {"seconds", 2}}, 10.0);
    EXPECT_EQ(first.state()["online"].toInt(), 1);
}

class LostLine : public ::testing::TestWithParam<const char*> {};

// The next scan tick after the hang-up, the test's own or the timer's,
// takes the program offline, where a line that is only silent is borne for
// several failed reads.
TEST_P(LostLine, AHangUpDuringTheScanTakesTheProgramOfflineAtOnce)
{
    Session session(GetParam());
    ASSERT_NO_FATAL_FAILURE(session.start());
    ASSERT_NO_FATAL_FAILURE(session.connect());
    const QJsonObject scan = {{"op", "tick"}, {"panel", session.mainPanel}, {"control", kScanTimer}};
    ASSERT_TRUE(session.ok(scan)["fired"].toBool());
    ASSERT_EQ(session.state()["online"].toInt(), 1) << "the scan reads the instrument";

    session.simulator.stop();
    session.ok(scan);
    EXPECT_EQ(session.state()["online"].toInt(), 0);
    EXPECT_TRUE(session.state()["timersSuspended"].toBool());
}

INSTANTIATE_TEST_SUITE_P(Families, LostLine, ::testing::Values("rx3pro", "krt581"));

struct NotSerialCase {
    const char* name;
    std::string (*device)(const Driver& driver);
    const char* what;
};

void PrintTo(const NotSerialCase& c, std::ostream* out) { *out << c.name; }

class NotSerial : public ::testing::TestWithParam<NotSerialCase> {};

TEST_P(NotSerial, ConnectSaysWhyAndEndsAtOnce)
{
    Driver driver;
    const std::string device = GetParam().device(driver);
    ASSERT_EQ(driver.start({{"MORVETIN_COM1", device}}), "");
    const QJsonObject reply =
        driver.request({{"op", "commit"}, {"panel", driver.panelFromResource(kRx3proPanel)}, {"control", 60}});
    ASSERT_TRUE(reply["ok"].toBool()) << reply["error"].toString().toStdString();

    // The reason alone: no identification round ran, whose end would say
    // FAILED.
    const QJsonArray popups = driver.request({{"op", "popups"}})["popups"].toArray();
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0]["text"].toString().toStdString(),
              device + " (COM1) is no serial port: it is " + GetParam().what +
                  ". Name a serial device in MORVETIN_COM1.");
    EXPECT_EQ(driver.request({{"op", "state"}})["online"].toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotSerial,
    ::testing::Values(NotSerialCase{"null", [](const Driver&) { return std::string("/dev/null"); }, "not a terminal"},
                      NotSerialCase{"file",
                                    [](const Driver& d) {
                                        const fs::path file = d.folder() / "plain-file";
                                        std::ofstream(file) << "text";
                                        return file.string();
                                    },
                                    "not a terminal"},
                      NotSerialCase{"directory", [](const Driver& d) { return d.folder().string(); }, "a directory"}),
    [](const ::testing::TestParamInfo<NotSerialCase>& info) { return std::string(info.param.name); });

}  // namespace
