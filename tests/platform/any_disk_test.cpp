// Every kind of save on the program's own disk, and on disks without hard
// links or renames that replace nothing: the program's own disk with the
// platform refusing both, and real vfat and exFAT images (a loop mount where the kernel has the file
// system, else FUSE: fusefat, exfat-fuse). An image that cannot be mounted
// here (not root, no /dev/fuse, tools missing: scripts/setup) skips
// its tests and says why.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Disk { local, linksRefused, vfat, exfat };

std::string nameOf(Disk disk)
{
    switch (disk) {
    case Disk::local:
        return "Local";
    case Disk::linksRefused:
        return "LinksRefused";
    case Disk::vfat:
        return "Vfat";
    case Disk::exfat:
        return "Exfat";
    }
    return "";
}

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string outputOf(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) {
            out += line;
        }
        ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

// An image of a file system mounted for the tests, unmounted at the end.
struct Image {
    fs::path mountPoint;
    std::string loopDevice;
    std::string whyNot;  // empty when mounted
    // fusefat's daemon spins for ever once a process writing through it is
    // killed: kills are tried on the other images only.
    bool takesKills = true;
};

class Images : public ::testing::Environment {
public:
    static Images& instance()
    {
        static Images* images = [] {
            auto* made = new Images;
            ::testing::AddGlobalTestEnvironment(made);
            return made;
        }();
        return *images;
    }

    const Image& image(Disk disk)
    {
        if (!mounted_.contains(disk)) {
            mounted_[disk] = mount(disk);
        }
        return mounted_[disk];
    }

    void TearDown() override
    {
        for (auto& [disk, image] : mounted_) {
            if (image.whyNot.empty()) {
                run("umount " + image.mountPoint.string());
            }
            if (!image.loopDevice.empty()) {
                run("losetup -d " + image.loopDevice);
            }
        }
        if (!folder_.empty()) {
            fs::remove_all(folder_);
        }
    }

private:
    Image mount(Disk disk)
    {
        if (::geteuid() != 0) {
            return {{}, {}, "mounting an image needs root"};
        }
        if (folder_.empty()) {
            std::string pattern = (fs::temp_directory_path() / "any_disk.XXXXXX").string();
            folder_ = ::mkdtemp(pattern.data()) ? pattern : "";
        }
        const std::string kind = disk == Disk::vfat ? "vfat" : "exfat";
        const fs::path file = folder_ / (kind + ".img");
        Image image{folder_ / kind, {}, {}};
        fs::create_directories(image.mountPoint);
        std::ofstream(file).close();
        fs::resize_file(file, 64 << 20);
        const std::string maker = disk == Disk::vfat ? "mkfs.vfat " : "mkfs.exfat ";
        if (!run(maker + file.string())) {
            image.whyNot = maker + "is missing (scripts/setup)";
            return image;
        }
        const std::string at = " " + file.string() + " " + image.mountPoint.string();
        if (run("mount -o loop -t " + kind + at)) {
            return image;
        }
        if (disk == Disk::vfat && run("fusefat -o rw+" + at)) {
            image.takesKills = false;
            return image;
        }
        if (disk == Disk::exfat) {
            image.loopDevice = outputOf("losetup -f --show " + file.string());
            const std::string device = image.loopDevice;
            if (!device.empty() && run("mount.exfat-fuse " + device + " " + image.mountPoint.string())) {
                return image;
            }
        }
        image.whyNot = "neither the kernel nor FUSE mounts " + kind + " here";
        return image;
    }

    fs::path folder_;
    std::map<Disk, Image> mounted_;
};

// The content of a log: a header, records of kRecord bytes and a closing
// NUL; `tag` marks which save wrote it.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kRecord = 16;

std::string header(char tag) { return std::string("LOG header ") + tag + std::string(kHeader - 12, '.'); }

std::string records(char tag, int from, int count)
{
    std::string out;
    for (int i = from; i < from + count; ++i) {
        char record[32];
        std::snprintf(record, sizeof record, "%c record %07d", tag, i);
        out.append(record, kRecord);
    }
    return out;
}

// A log a viewer can open: the header whole and every whole record one of
// the log's, in order.
bool isWholeLog(const std::string& bytes)
{
    if (bytes.size() < kHeader || bytes.compare(0, 11, "LOG header ") != 0) {
        return false;
    }
    const char tag = bytes[11];
    const std::size_t whole = (bytes.size() - kHeader) / kRecord;
    return bytes.compare(kHeader, whole * kRecord, records(tag, 0, static_cast<int>(whole))) == 0;
}

class AnyDiskTest : public ::testing::TestWithParam<Disk> {
protected:
    void SetUp() override
    {
        fs::path below;
        if (GetParam() == Disk::local || GetParam() == Disk::linksRefused) {
            std::string pattern = (fs::temp_directory_path() / "any_disk_own.XXXXXX").string();
            ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
            below = pattern;
            files::simulateLinksRefused(GetParam() == Disk::linksRefused);
        } else {
            const Image& image = Images::instance().image(GetParam());
            if (!image.whyNot.empty()) {
                GTEST_SKIP() << image.whyNot;
            }
            takesKills = image.takesKills;
            below = image.mountPoint / ::testing::UnitTest::GetInstance()->current_test_info()->name();
            below += std::to_string(::getpid());
        }
        scratch = below;
        rootFolder = scratch / "morvetin";
        files::setRoot(rootFolder);
        ASSERT_TRUE(files::makeFolder("c:\\morvetin\\data"));
    }

    void TearDown() override
    {
        files::simulateLinksRefused(false);
        files::setRoot({});
        if (!scratch.empty()) {
            std::error_code ignored;
            fs::remove_all(scratch, ignored);
        }
    }

    fs::path data() const { return rootFolder / "data"; }

    // Kill tests stop here on an image whose driver does not survive them.
    bool skipsKills() const { return !takesKills; }

    void place(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(data() / name, std::ios::binary) << bytes;
    }

    static std::string contentOf(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static std::vector<std::string> namesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> dataNames() const { return namesIn(data()); }

    // Kills `work` (run in a child) after a random moment, `kills` times,
    // and checks what the next start finds with `check`.
    template <typename Work, typename Check>
    void killAtRandomMoments(int kills, Work work, Check check)
    {
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> microseconds(0, 300000);
        for (int kill = 0; kill < kills; ++kill) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                work(kill);
                std::_Exit(0);
            }
            ::usleep(static_cast<useconds_t>(microseconds(random)));
            ::kill(child, SIGKILL);
            ASSERT_EQ(::waitpid(child, nullptr, 0), child);
            files::finishInterruptedSaves();
            check(kill);
        }
    }

    fs::path scratch;
    fs::path rootFolder;
    bool takesKills = true;
};

TEST_P(AnyDiskTest, EveryKindOfSaveWorks)
{
    // A whole-file write, new and over an older file.
    ASSERT_TRUE(files::writeWhole("c:\\morvetin\\data\\a.cfg", std::string_view("first")));
    ASSERT_TRUE(files::writeWhole("c:\\morvetin\\data\\a.cfg", std::string_view("second")));
    EXPECT_EQ(contentOf(data() / "a.cfg"), "second");

    // A new file (the filled workbook): never over one that is there.
    EXPECT_TRUE(files::writeNew("c:\\morvetin\\data\\book.xlsx", files::Bytes{'P', 'K'}));
    EXPECT_FALSE(files::writeNew("c:\\morvetin\\data\\book.xlsx", files::Bytes{'X'}));
    EXPECT_EQ(contentOf(data() / "book.xlsx"), "PK");

    // A certificate pair.
    ASSERT_TRUE(files::writeWholeTogether(
        {{"c:\\morvetin\\data\\cal.txt", "text"}, {"c:\\morvetin\\data\\cal.cer", "rec"}}));
    EXPECT_EQ(contentOf(data() / "cal.txt"), "text");
    EXPECT_EQ(contentOf(data() / "cal.cer"), "rec");

    // A log over an older one: declined, then kept, then growing in place.
    place("run.log", "old log");
    std::optional<files::Aside> declined = files::writeWholeKeepingOld("c:\\morvetin\\data\\run.log", "new log");
    ASSERT_TRUE(declined);
    EXPECT_EQ(contentOf(data() / "run.log"), "new log");
    declined->putBack();
    EXPECT_EQ(contentOf(data() / "run.log"), "old log");
    std::optional<files::Aside> kept = files::writeWholeKeepingOld("c:\\morvetin\\data\\run.log", "new log");
    ASSERT_TRUE(kept);
    ASSERT_TRUE(files::writeAt("c:\\morvetin\\data\\run.log", 7, " grown"));
    kept->letGo();
    EXPECT_EQ(contentOf(data() / "run.log"), "new log grown");

    EXPECT_EQ(dataNames(), (std::vector<std::string>{"a.cfg", "book.xlsx", "cal.cer", "cal.txt", "run.log"}));
    EXPECT_EQ(files::finishInterruptedSaves(), 0);
    EXPECT_EQ(dataNames().size(), 5u);
}

TEST_P(AnyDiskTest, APairKilledBetweenItsRenamesIsFinishedByTheNextStart)
{
    if (skipsKills()) {
        GTEST_SKIP() << "fusefat does not survive a killed writer; kills run on exFAT";
    }
    for (const int renamesBeforeKill : {0, 1, 2}) {
        SCOPED_TRACE(renamesBeforeKill);
        place("cal.txt", "old");
        place("cal.cer", "old");
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            files::simulateKillAfterRenames(renamesBeforeKill);
            files::writeWholeTogether({{"c:\\morvetin\\data\\cal.txt", "new"}, {"c:\\morvetin\\data\\cal.cer", "new"}});
            std::_Exit(0);
        }
        ASSERT_EQ(::waitpid(saver, nullptr, 0), saver);
        files::finishInterruptedSaves();
        EXPECT_EQ(contentOf(data() / "cal.txt"), "new");
        EXPECT_EQ(contentOf(data() / "cal.cer"), "new");
        EXPECT_EQ(dataNames(), (std::vector<std::string>{"cal.cer", "cal.txt"}));
    }
}

TEST_P(AnyDiskTest, PairsKilledAtRandomMomentsStayWhole)
{
    if (skipsKills()) {
        GTEST_SKIP() << "fusefat does not survive a killed writer; kills run on exFAT";
    }
    killAtRandomMoments(
        20,
        [](int kill) {
            for (int save = 0;; ++save) {
                const std::string name = std::to_string(kill) + "." + std::to_string(save);
                files::writeWholeTogether(
                    {{"c:\\morvetin\\data\\cal.txt", name}, {"c:\\morvetin\\data\\cal.cer", name}});
            }
        },
        [&](int kill) {
            EXPECT_EQ(contentOf(data() / "cal.cer"), contentOf(data() / "cal.txt")) << "kill " << kill;
            EXPECT_LE(dataNames().size(), 2u) << "kill " << kill;
        });
}

// A log over an older file, checkpointed and grown in place, then declined,
// again and again, in the data folder and in a folder outside the root (a
// USB stick): whenever it is killed, the next start finds a log a viewer
// opens under the name and the older file byte for byte, under its own
// name or beside it, and nothing under a hidden name.
TEST_P(AnyDiskTest, AnOverwritingLogKilledAtRandomMomentsNeverLosesTheOldFile)
{
    if (skipsKills()) {
        GTEST_SKIP() << "fusefat does not survive a killed writer; kills run on exFAT";
    }
    const std::string old = header('O') + records('O', 0, 40) + '\0';
    const fs::path stick = scratch / "stick";
    fs::create_directories(stick);
    for (const fs::path& folder : {data(), stick}) {
        SCOPED_TRACE(folder);
        const std::string path = (folder / "run.log").string();
        std::ofstream(folder / "run.log", std::ios::binary) << old;
        killAtRandomMoments(
            folder == stick ? 10 : 20,
            [&](int) {
                for (char tag = 'a';; tag = tag == 'z' ? 'a' : static_cast<char>(tag + 1)) {
                    const std::string log = header(tag) + records(tag, 0, 50) + '\0';
                    std::optional<files::Aside> aside = files::writeWholeKeepingOld(path, log);
                    for (int checkpoint = 1; aside && checkpoint <= 4; ++checkpoint) {
                        files::writeAt(path, kHeader + 50 * checkpoint * kRecord,
                                       records(tag, 50 * checkpoint, 50) + '\0');
                    }
                    if (aside) {
                        aside->putBack();
                    }
                }
            },
            [&](int kill) {
                SCOPED_TRACE(kill);
                const std::string log = contentOf(folder / "run.log");
                EXPECT_TRUE(isWholeLog(log));
                const std::vector<std::string> names = namesIn(folder);
                if (log == old) {
                    EXPECT_EQ(names, std::vector<std::string>{"run.log"});
                } else {
                    EXPECT_EQ(names, (std::vector<std::string>{"run (before overwrite).log", "run.log"}));
                    EXPECT_EQ(contentOf(folder / "run (before overwrite).log"), old);
                }
                EXPECT_EQ(namesIn(rootFolder), std::vector<std::string>{"data"});
                fs::remove(folder / "run (before overwrite).log");
                std::ofstream(folder / "run.log", std::ios::binary) << old;
            });
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, AnyDiskTest, ::testing::Values(Disk::local, Disk::linksRefused, Disk::vfat, Disk::exfat),
                         [](const ::testing::TestParamInfo<Disk>& info) { return nameOf(info.param); });

}  // namespace
