#include "platform/files.h"
#include "platform/held_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

mode_t permissions(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "files_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        rootFolder = scratch / "home" / "morvetin";
        files::setRoot(rootFolder);
        files::simulateFolderAnswerTime(std::chrono::minutes{10});  // however busy the machine
    }

    void TearDown() override
    {
        files::resetFiles();
        files::simulateWriteFault(files::WriteFault::none);
        files::simulateKillAfterRenames(-1);
        files::simulateLinksRefused(false);
        files::setRoot({});
        fs::remove_all(scratch);
    }

    // A file below the root with `text` in it.
    fs::path place(const fs::path& relative, const std::string& text)
    {
        const fs::path path = rootFolder / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static std::string contentOf(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The names of the entries of `folder`, sorted.
    static std::vector<std::string> namesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every entry below `folder`: its path, kind and, for a file, content.
    static std::vector<std::string> treeOf(const fs::path& folder)
    {
        std::vector<std::string> tree;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const fs::file_type type = entry.symlink_status().type();
            tree.push_back(entry.path().string() + " " + std::to_string(static_cast<int>(type)) +
                           (type == fs::file_type::regular ? " " + contentOf(entry.path()) : ""));
        }
        std::sort(tree.begin(), tree.end());
        return tree;
    }

    // Two starts, each leaving everything under the root as it was; what
    // the second one told.
    std::string startTwiceChangingNothing()
    {
        const std::vector<std::string> before = treeOf(rootFolder);
        std::string told;
        for (int start = 0; start < 2; ++start) {
            ::testing::internal::CaptureStderr();
            files::finishInterruptedSaves();
            told = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(treeOf(rootFolder), before) << "start " << start;
        }
        return told;
    }

    // Holds `path` as a running program holds its own files.
    static int holdLike(const fs::path& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        EXPECT_EQ(::flock(fd, LOCK_EX), 0) << path;
        return fd;
    }

    // The notes in the root of files outside it.
    std::vector<std::string> notes() const
    {
        std::vector<std::string> found;
        for (const std::string& name : namesIn(rootFolder)) {
            if (name.starts_with(".morvetin-outside-")) {
                found.push_back(name);
            }
        }
        return found;
    }

    // "old" in `folder`/run.log, and an overwrite of it with "new" killed
    // while the old file is aside.
    void killOverwritingRunLog(const fs::path& folder)
    {
        fs::create_directories(folder);
        fs::create_directories(rootFolder);
        std::ofstream(folder / "run.log") << "old";
        EXPECT_EXIT(
            {
                files::writeWholeKeepingOld((folder / "run.log").string(), "new");
                ::raise(SIGKILL);
            },
            ::testing::KilledBySignal(SIGKILL), "");
    }

    fs::path scratch;
    fs::path rootFolder;
};

TEST_F(FilesTest, RootIsCreatedOwnerOnly)
{
    EXPECT_EQ(files::root(), rootFolder);
    ASSERT_TRUE(fs::is_directory(rootFolder));
    EXPECT_EQ(permissions(rootFolder), 0700u);
}

TEST_F(FilesTest, RootComesFromTheEnvironmentWhenNotSet)
{
    const fs::path fromEnvironment = scratch / "elsewhere";
    files::setRoot({});
    ::setenv("MORVETIN_ROOT", fromEnvironment.c_str(), 1);
    EXPECT_EQ(files::root(), fromEnvironment);
    EXPECT_EQ(files::map("C:\\MORVETIN\\x.cfg"), fromEnvironment / "x.cfg");
    ::unsetenv("MORVETIN_ROOT");
}

// A relative root is taken from where the program started, once, and
// stays there wherever it stands later; an absolute one stays as it is.
TEST_F(FilesTest, ARelativeRootIsMadeAbsoluteAtStart)
{
    const fs::path started = fs::current_path();
    files::setRoot({});
    const struct {
        const char* given;
        fs::path settled;
    } cases[] = {
        {"rel/root", scratch / "rel/root"},
        {"./rel/../other", scratch / "other"},
        {"/abs/root", "/abs/root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        fs::current_path(scratch);
        ::setenv("MORVETIN_ROOT", c.given, 1);
        files::settleRootInEnvironment();
        fs::current_path(started);
        EXPECT_EQ(fs::path(std::getenv("MORVETIN_ROOT")), c.settled);
    }
    ::unsetenv("MORVETIN_ROOT");
    files::settleRootInEnvironment();
    EXPECT_EQ(std::getenv("MORVETIN_ROOT"), nullptr);
}

// A path on another Windows drive has nothing on this system behind it.
TEST_F(FilesTest, ProgramPathsMapToTheRoot)
{
    struct Case {
        const char* programPath;
        fs::path expected;
        bool otherDrive;
    };
    const Case cases[] = {
        {"c:\\morvetin\\data\\a.log", rootFolder / "data/a.log", false},
        {"C:\\MORVETIN\\Data\\A.LOG", rootFolder / "Data/A.LOG", false},  // the rest keeps its case
        {"c:\\MorVetin\\cfg.dat", rootFolder / "cfg.dat", false},
        {"c:/morvetin/web/index.htm", rootFolder / "web/index.htm", false},
        {"c:\\morvetin/mixed\\x.txt", rootFolder / "mixed/x.txt", false},
        {"c:\\morvetin", rootFolder, false},
        {"C:\\Morvetin\\", rootFolder, false},
        {"c:\\morvetin2\\x.log", "c:/morvetin2/x.log", true},  // another folder, not the root
        {"d:\\morvetin\\x.log", "d:/morvetin/x.log", true},
        {"C:\\Program Files\\Office\\excel ", "C:/Program Files/Office/excel ", true},
        {"data\\b.log", "data/b.log", false},
        {"/tmp/x.log", "/tmp/x.log", false},
        {"\\usr\\bin\\xdg-open", "/usr/bin/xdg-open", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programPath);
        EXPECT_EQ(files::map(c.programPath), c.expected);
        EXPECT_EQ(files::isOtherDrivePath(c.programPath), c.otherDrive);
    }
}

// The person reads the system's path in the program's own letters.
TEST_F(FilesTest, ShownPathIsTheMappedPathInTheProgramsLetters)
{
    files::setRoot(scratch / "d\xC3\xA9j\xC3\xA0");
    EXPECT_EQ(files::shownPath("c:\\morvetin\\data\\a.xlsx"), (scratch / "d\xE9j\xE0/data/a.xlsx").string());
}

// The program's names (Windows-1252) are UTF-8 on disk, derived names too;
// a name that another program wrote in another encoding is still found by
// its bytes.
TEST_F(FilesTest, NamesAreUtf8OnDiskAndOtherNamesAreFoundByTheirBytes)
{
    const fs::path data = rootFolder / "data";
    fs::create_directories(data);
    ASSERT_TRUE(files::writeWhole("c:\\morvetin\\data\\journ\xE9" "e.log", std::string_view("log")));
    ASSERT_TRUE(files::writeWholeTogether(
        {{"c:\\morvetin\\data\\c\xE9rt1.txt", "text"}, {"c:\\morvetin\\data\\c\xE9rt1.cer", "data"}}));
    EXPECT_EQ(namesIn(data), (std::vector<std::string>{"c\xC3\xA9rt1.cer", "c\xC3\xA9rt1.txt", "journ\xC3\xA9" "e.log"}));

    place("data/essai-\xE9t\xE9.log", "latin");
    const std::string latin = "c:\\morvetin\\data\\essai-\xE9t\xE9.log";
    EXPECT_EQ(files::size(latin), 5);
    files::HeldFile held;
    EXPECT_TRUE(held.open(latin));
    EXPECT_EQ(files::shownPath(latin), (data / "essai-\xE9t\xE9.log").string());
    place("data/essai-\xC3\xA9t\xC3\xA9.log", "utf-8");
    EXPECT_EQ(files::size(latin), 5) << "the UTF-8 name comes first";
    EXPECT_EQ(files::readWhole(latin), files::Bytes({'u', 't', 'f', '-', '8'}));
    EXPECT_TRUE(files::remove(latin));
    EXPECT_TRUE(files::remove(latin));
    EXPECT_FALSE(files::exists(latin));

    EXPECT_EQ(files::map("/tmp/\xE9t\xE9/a.log"), "/tmp/\xC3\xA9t\xC3\xA9/a.log");
}

TEST_F(FilesTest, WholeFileWriteReplacesTheFileOwnerOnlyAndLeavesNoTemporary)
{
    const char* path = "C:\\Morvetin\\cfg.dat";
    const fs::path onDisk = rootFolder / "cfg.dat";
    fs::create_directories(rootFolder);
    {
        std::FILE* old = std::fopen(onDisk.c_str(), "w");
        std::fputs("an older and longer content", old);
        std::fclose(old);
        fs::permissions(onDisk, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
    }

    ASSERT_TRUE(files::writeWhole(path, std::string_view("new\0text", 8)));

    EXPECT_EQ(files::readWhole(path), (files::Bytes{'n', 'e', 'w', 0, 't', 'e', 'x', 't'}));
    EXPECT_EQ(files::size(path), 8);
    EXPECT_EQ(permissions(onDisk), 0600u);
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(rootFolder)) {
        EXPECT_EQ(entry.path().filename(), "cfg.dat");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(FilesTest, ReadsPartsAndReportsMissingFiles)
{
    const char* path = "c:\\morvetin\\a.log";
    ASSERT_TRUE(files::writeWhole(path, files::Bytes{1, 2, 3, 4, 5}));
    EXPECT_TRUE(files::exists(path));
    EXPECT_EQ(files::readAt(path, 1, 3), (files::Bytes{2, 3, 4}));
    EXPECT_EQ(files::readAt(path, 3, 10), (files::Bytes{4, 5}));
    EXPECT_EQ(files::readAt(path, 9, 2), files::Bytes{});
    EXPECT_EQ(files::readAt(path, -1, 2), std::nullopt);

    EXPECT_TRUE(files::remove(path));
    EXPECT_FALSE(files::exists(path));
    EXPECT_FALSE(files::remove(path));
    EXPECT_EQ(files::readWhole(path), std::nullopt);
    EXPECT_EQ(files::readAt(path, 0, 1), std::nullopt);
    EXPECT_EQ(files::size(path), -1);
    EXPECT_EQ(files::readWhole("c:\\morvetin"), std::nullopt);  // a folder is not a file
}

TEST_F(FilesTest, AHeldFileReadsAnywhereThroughOneOpening)
{
    const char* path = "c:\\morvetin\\held.log";
    ASSERT_TRUE(files::writeWhole(path, std::string_view("abcdef")));
    files::HeldFile held;
    ASSERT_TRUE(held.open(path));
    EXPECT_EQ(held.path(), path);
    ASSERT_TRUE(files::remove(path));  // what is held open stays readable
    std::string read(4, '.');
    EXPECT_EQ(held.readAt(2, read.data(), 4), 4u);
    EXPECT_EQ(read, "cdef");
    EXPECT_EQ(held.readAt(4, read.data(), 4), 2u) << "fewer at the end";
    EXPECT_EQ(read, "efef");
    EXPECT_EQ(held.readAt(-1, read.data(), 1), 0u);
    held.close();
    EXPECT_FALSE(held.isOpen());
    EXPECT_EQ(held.readAt(0, read.data(), 1), 0u);
    EXPECT_FALSE(held.open(path)) << "it is gone now";
    EXPECT_EQ(held.path(), "");
}

// A FIFO or a socket named like a file the program reads or grows: every
// opening says no at once instead of waiting for a writer. The children of
// the death tests end at once (std::_Exit): what the process set up before
// them, the toolkit's threads of earlier tests, is not theirs to free.
TEST_F(FilesTest, ReadingAndGrowingTakeOnlyRegularFilesAndNeverWait)
{
    fs::create_directories(rootFolder);
    ASSERT_EQ(::mkfifo((rootFolder / "fifo.log").c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            ::alarm(10);
            files::HeldFile held;
            const bool anyTaken = held.open("c:\\morvetin\\fifo.log") || files::readWhole("c:\\morvetin\\fifo.log") ||
                                  files::readAt("c:\\morvetin\\fifo.log", 0, 1) ||
                                  files::writeAt("c:\\morvetin\\fifo.log", 0, "x");
            std::_Exit(anyTaken ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FilesTest, WriteIntoAMissingFolderFailsAndLeavesNothing)
{
    EXPECT_FALSE(files::writeWhole("c:\\morvetin\\nofolder\\x.dat", "x"));
    EXPECT_FALSE(fs::exists(rootFolder / "nofolder"));
}

TEST_F(FilesTest, FoldersAreMadeOwnerOnlyAndAFileInTheirPlaceIsLeftAlone)
{
    ASSERT_TRUE(files::makeFolder("c:\\morvetin\\data\\2024"));
    EXPECT_EQ(permissions(rootFolder / "data"), 0700u);
    EXPECT_EQ(permissions(rootFolder / "data" / "2024"), 0700u);
    EXPECT_TRUE(files::makeFolder("c:\\morvetin\\data"));  // already there

    const fs::path blocker = place("spool", "a file, not a folder");
    EXPECT_FALSE(files::makeFolder("c:\\morvetin\\spool"));
    EXPECT_FALSE(files::makeFolder("c:\\morvetin\\spool\\inner"));
    EXPECT_EQ(contentOf(blocker), "a file, not a folder");
}

TEST_F(FilesTest, CanReplaceTellsWhetherASaveCouldGoAheadAndChangesNothing)
{
    place("data/old.log", "old records");
    place("data/folder.log/inside", "");
    place("notafolder", "");
    struct Case {
        const char* programPath;
        bool replaceable;
    };
    const Case cases[] = {
        {"c:\\morvetin\\data\\old.log", true},
        {"c:\\morvetin\\data\\new.log", true},
        {"c:\\morvetin\\data\\folder.log", false},
        {"c:\\morvetin\\missing\\new.log", false},
        {"c:\\morvetin\\notafolder\\new.log", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programPath);
        EXPECT_EQ(files::canReplace(c.programPath), c.replaceable);
    }
    files::simulateWriteFault(files::WriteFault::readOnly);
    EXPECT_FALSE(files::canReplace("c:\\morvetin\\data\\old.log"));
    files::simulateWriteFault(files::WriteFault::fullDisk);
    EXPECT_TRUE(files::canReplace("c:\\morvetin\\data\\old.log")) << "a full disk shows only when writing";
    EXPECT_EQ(contentOf(rootFolder / "data/old.log"), "old records");
    EXPECT_FALSE(fs::exists(rootFolder / "data/new.log"));
}

TEST_F(FilesTest, FailedWritesKeepTheOldFileAndLeaveNoTemporary)
{
    const fs::path old = place("data/kept.cer", "the old certificate");
    files::simulateWriteFault(files::WriteFault::readOnly);
    EXPECT_FALSE(files::makeFolder("c:\\morvetin\\data\\sub"));
    for (const files::WriteFault fault : {files::WriteFault::readOnly, files::WriteFault::fullDisk}) {
        SCOPED_TRACE(static_cast<int>(fault));
        files::simulateWriteFault(fault);
        EXPECT_FALSE(files::writeWhole("c:\\morvetin\\data\\kept.cer", "new"));
        EXPECT_FALSE(files::writeWhole("c:\\morvetin\\data\\fresh.cer", "new"));
        EXPECT_FALSE(files::writeAt("c:\\morvetin\\data\\kept.cer", 4, "NEW"));
        EXPECT_EQ(contentOf(old), "the old certificate");
        EXPECT_EQ(namesIn(rootFolder / "data"), std::vector<std::string>{"kept.cer"});
    }
}

TEST_F(FilesTest, FilesReplacedTogetherAreAllReplacedOrNoneIs)
{
    place("data/pair.txt", "old text");
    place("data/pair.cer", "old record");
    ASSERT_TRUE(files::writeWholeTogether({{"c:\\morvetin\\data\\pair.txt", "new text"},
                                           {"c:\\morvetin\\data\\pair.cer", std::string_view("rec\0", 4)}}));
    EXPECT_EQ(contentOf(rootFolder / "data/pair.txt"), "new text");
    EXPECT_EQ(contentOf(rootFolder / "data/pair.cer"), std::string("rec\0", 4));
    EXPECT_EQ(permissions(rootFolder / "data/pair.cer"), 0600u);

    // The second file cannot be written (a folder stands in its place):
    // the first keeps its old content too.
    place("data/blocked.cer/inside", "");
    place("data/blocked.txt", "old text");
    EXPECT_FALSE(files::writeWholeTogether({{"c:\\morvetin\\data\\blocked.txt", "new text"},
                                            {"c:\\morvetin\\data\\blocked.cer", "new record"}}));
    EXPECT_EQ(contentOf(rootFolder / "data/blocked.txt"), "old text");
    EXPECT_EQ(namesIn(rootFolder / "data"),
              (std::vector<std::string>{"blocked.cer", "blocked.txt", "pair.cer", "pair.txt"}));
}

TEST_F(FilesTest, WriteAtGrowsAFileInPlace)
{
    ASSERT_TRUE(files::writeWhole("c:\\morvetin\\grow.log", "HEADrec1\0"));
    ASSERT_TRUE(files::writeAt("c:\\morvetin\\grow.log", 8, std::string_view("rec2rec3\0", 9)));
    EXPECT_EQ(contentOf(rootFolder / "grow.log"), std::string("HEADrec1rec2rec3\0", 17));
    EXPECT_FALSE(files::writeAt("c:\\morvetin\\missing.log", 0, "x"));
    EXPECT_FALSE(fs::exists(rootFolder / "missing.log"));
}

TEST_F(FilesTest, StaleTemporariesAreRemovedAndNothingElse)
{
    const std::vector<fs::path> stale = {
        place(".morvetin.cfg.morvetin-tmp-a1B2c3", "cut short"),
        place("data/.run.log.morvetin-tmp-XyZ789", "cut short"),
        place("data/2024/.cal1.cer.morvetin-tmp-000000", "cut short"),
    };
    const std::vector<fs::path> kept = {
        place("data/run.log", "a log"),
        place("data/.run.log.backup", "a person's own hidden file"),
        place("data/run.log.morvetin-tmp-a1B2c3", "no leading dot"),
        place("data/.run.log.morvetin-tmp-toolong", "not six characters"),
        place("data/.morvetin-tmp-a1B2c3", "no file name"),
    };
    // A temporary that a running program is writing: it holds a lock.
    const fs::path held = place("data/.busy.log.morvetin-tmp-q1w2e3", "being written");
    const int holder = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    EXPECT_EQ(files::finishInterruptedSaves(), 3);
    ::close(holder);

    for (const fs::path& path : stale) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const fs::path& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::exists(held));
}

// A certificate pair whose text and record both name the save they come
// from: a mixed pair shows as two different names.
std::vector<files::Replacement> pairNamed(const std::string& name)
{
    return {{"c:\\morvetin\\data\\cal.txt", name}, {"c:\\morvetin\\data\\cal.cer", name}};
}

TEST_F(FilesTest, ASaveOfSeveralFilesKilledBetweenItsRenamesIsFinishedByTheNextStart)
{
    for (const int renamesBeforeKill : {0, 1, 2}) {
        SCOPED_TRACE(renamesBeforeKill);
        place("data/cal.txt", "old");
        place("data/cal.cer", "old");
        EXPECT_EXIT(
            {
                files::simulateKillAfterRenames(renamesBeforeKill);
                files::writeWholeTogether(pairNamed("new"));
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        if (renamesBeforeKill == 1) {
            EXPECT_EQ(contentOf(rootFolder / "data/cal.txt"), "new");
            EXPECT_EQ(contentOf(rootFolder / "data/cal.cer"), "old") << "the kill came between the renames";
        }
        for (int start = 0; start < 2; ++start) {  // a second start finds nothing more to do
            files::finishInterruptedSaves();
            EXPECT_EQ(contentOf(rootFolder / "data/cal.txt"), "new");
            EXPECT_EQ(contentOf(rootFolder / "data/cal.cer"), "new");
            EXPECT_EQ(namesIn(rootFolder / "data"), (std::vector<std::string>{"cal.cer", "cal.txt"}));
            EXPECT_EQ(namesIn(rootFolder), std::vector<std::string>{"data"});
        }
    }
}

// A pair saved over an old one whose names differ in the letter case of
// their extensions takes its place whole: the old files under other names
// go in the same save, whenever it is cut short; a name that stands for a
// file the save put in place (as on a disk that ignores letter case) stays.
TEST_F(FilesTest, ASaveRemovesTheOldFilesItReplacesUnderOtherNamesWheneverItIsKilled)
{
    const std::vector<files::Replacement> pair = {{"c:\\morvetin\\data\\cal.txt", "new"},
                                                  {"c:\\morvetin\\data\\cal.CER", "new"}};
    const std::vector<std::string> replaced = {"c:\\morvetin\\data\\cal.cer", "c:\\morvetin\\data\\cal.TXT",
                                               "c:\\morvetin\\data\\cal.txt"};
    for (const int renamesBeforeKill : {-1, 0, 1, 2}) {
        SCOPED_TRACE(renamesBeforeKill);
        fs::remove_all(rootFolder);
        place("data/cal.cer", "old");
        place("data/cal.TXT", "old");
        place("data/cal.Cer.bak", "the person's file");
        if (renamesBeforeKill < 0) {
            ASSERT_TRUE(files::writeWholeTogether(pair, replaced));
        } else {
            EXPECT_EXIT(
                {
                    files::simulateKillAfterRenames(renamesBeforeKill);
                    files::writeWholeTogether(pair, replaced);
                    std::_Exit(0);
                },
                ::testing::KilledBySignal(SIGKILL), "");
            files::finishInterruptedSaves();
        }
        EXPECT_EQ(namesIn(rootFolder / "data"), (std::vector<std::string>{"cal.CER", "cal.Cer.bak", "cal.txt"}));
        EXPECT_EQ(contentOf(rootFolder / "data/cal.txt"), "new");
        EXPECT_EQ(contentOf(rootFolder / "data/cal.CER"), "new");
        EXPECT_EQ(namesIn(rootFolder), std::vector<std::string>{"data"});
    }
}

// No start looks outside the root: a pair saved there has no journal, and
// its next save removes the temporaries a kill left beside it, but not
// those of a save still running.
TEST_F(FilesTest, ASaveOutsideTheRootRemovesWhatAKillLeftOfItsEarlierSaves)
{
    const fs::path outside = scratch / "certificates";
    fs::create_directories(outside);
    fs::create_directories(rootFolder);
    const std::string text = (outside / "cal.txt").string();
    const std::string record = (outside / "cal.cer").string();
    const std::vector<files::Replacement> pair = {{text, "new"}, {record, "new"}};
    EXPECT_EXIT(
        {
            files::simulateKillAfterRenames(0);
            files::writeWholeTogether(pair);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(namesIn(rootFolder), std::vector<std::string>{}) << "no journal";
    EXPECT_EQ(namesIn(outside).size(), 2u) << "the kill left both temporaries";

    const fs::path running = outside / ".cal.txt.morvetin-tmp-Run123";
    std::ofstream(running) << "being written";
    const int holder = ::open(running.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    std::ofstream(outside / ".other.txt.morvetin-tmp-Ab12Cd") << "another file's";
    ASSERT_TRUE(files::writeWholeTogether(pair));
    ::close(holder);
    EXPECT_EQ(namesIn(outside), (std::vector<std::string>{".cal.txt.morvetin-tmp-Run123",
                                                          ".other.txt.morvetin-tmp-Ab12Cd", "cal.cer", "cal.txt"}));
    EXPECT_EQ(contentOf(outside / "cal.cer"), "new");
}

TEST_F(FilesTest, SavesOfPairsKilledAtRandomMomentsLeaveWholePairs)
{
    constexpr int kKills = 40;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> microseconds(0, 4000);
    fs::create_directories(rootFolder / "data");
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            for (int save = 0;; ++save) {
                files::writeWholeTogether(pairNamed(std::to_string(kill) + "." + std::to_string(save)));
            }
        }
        ::usleep(static_cast<useconds_t>(microseconds(random)));
        ::kill(saver, SIGKILL);
        ASSERT_EQ(::waitpid(saver, nullptr, 0), saver);

        files::finishInterruptedSaves();
        const std::string text = contentOf(rootFolder / "data/cal.txt");
        EXPECT_EQ(contentOf(rootFolder / "data/cal.cer"), text) << "kill " << kill;
        EXPECT_LE(namesIn(rootFolder / "data").size(), 2u);
    }
}

// A journal names the save's temporaries below the root; one that names
// anything else, or is cut short or garbage, is left whole and reported,
// and the temporaries it names stay for whoever finishes the save (an
// older build wrote full paths).
TEST_F(FilesTest, OnlyJournalsOfTheProgramsOwnTemporariesInsideTheRootAreFinished)
{
    const fs::path outside = scratch / "outside";
    fs::create_directories(outside);
    const std::string temporary = "data/.cal.txt.morvetin-tmp-Ab12Cd";
    struct Case {
        const char* what;
        std::string entries;
        bool finished;
        bool temporaryStays;
    };
    const Case cases[] = {
        {"a save inside the root", temporary + '\0', true, false},
        {"an empty journal", "", true, false},
        {"an older build's: a full path", (rootFolder / temporary).string() + '\0', false, true},
        {"a path outside the root", "../outside/.x.txt.morvetin-tmp-Ab12Cd" + std::string(1, '\0'), false, false},
        {"a way back up", "data/../data/.cal.txt.morvetin-tmp-Ab12Cd" + std::string(1, '\0'), false, true},
        {"a folder that is a symbolic link", "elsewhere/.cal.txt.morvetin-tmp-Ab12Cd" + std::string(1, '\0'), false,
         true},
        {"a temporary that is a symbolic link", "data/.link.txt.morvetin-tmp-Ab12Cd" + std::string(1, '\0'), false,
         false},
        {"a file that is not a temporary", "data/cal.bak" + std::string(1, '\0'), false, false},
        {"a name with a newline", "data/.cal\n.txt.morvetin-tmp-Ab12Cd" + std::string(1, '\0'), false, false},
        {"an empty name", temporary + '\0' + '\0', false, true},
        {"an old file to remove outside the save's folders", temporary + '\0' + '\0' + "cal.bak" + '\0', false, true},
        {"an old file to remove outside the root", temporary + '\0' + '\0' + "../outside/x.txt" + '\0', false, true},
        {"a name the program keeps to remove", temporary + '\0' + '\0' + "data/.cal.txt.morvetin-tmp-Ab12Cd" + '\0',
         false, true},
        {"cut short", temporary, false, true},
        {"garbage", std::string("\x01\xff\x00\x7f\x00", 5), false, false},
        {"too long: what it names is not known", std::string(70000, 'x') + '\0', false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(rootFolder);
        place("data/.cal.txt.morvetin-tmp-Ab12Cd", "new text");
        place("data/cal.txt", "old text");
        place("data/cal.bak", "the person's file");
        fs::create_symlink(outside / "x.txt", rootFolder / "data/.link.txt.morvetin-tmp-Ab12Cd");
        fs::create_symlink(rootFolder / "data", rootFolder / "elsewhere");
        std::ofstream(outside / ".x.txt.morvetin-tmp-Ab12Cd") << "planted";
        std::ofstream(outside / "x.txt") << "outside";
        const fs::path journal = place(".morvetin-group-Qr90St", c.entries);

        ::testing::internal::CaptureStderr();
        files::finishInterruptedSaves();
        const std::string told = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(contentOf(rootFolder / "data/cal.txt"), c.finished && !c.entries.empty() ? "new text" : "old text");
        EXPECT_EQ(fs::exists(journal), !c.finished);
        EXPECT_EQ(told.find(journal.string()) != std::string::npos, !c.finished) << told;
        EXPECT_EQ(contentOf(rootFolder / "data/cal.bak"), "the person's file");
        EXPECT_EQ(contentOf(outside / "x.txt"), "outside");
        EXPECT_TRUE(fs::exists(outside / ".x.txt.morvetin-tmp-Ab12Cd"));
        EXPECT_EQ(fs::exists(rootFolder / temporary), c.temporaryStays);
        files::finishInterruptedSaves();
        EXPECT_EQ(fs::exists(rootFolder / temporary), c.temporaryStays) << "a second start";
    }

    // A journal a running save holds stays as it is; a name that is not a
    // journal's is not read.
    fs::remove_all(rootFolder);
    place("data/.cal.txt.morvetin-tmp-Ab12Cd", "new text");
    place(".morvetin-group-too-long", temporary + '\0');
    const fs::path held = place(".morvetin-group-Uv12Wx", temporary + '\0');
    const int holder = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    files::finishInterruptedSaves();
    ::close(holder);
    EXPECT_FALSE(fs::exists(rootFolder / "data/cal.txt"));
    EXPECT_EQ(namesIn(rootFolder),
              (std::vector<std::string>{".morvetin-group-Uv12Wx", ".morvetin-group-too-long", "data"}));
}

// Folders, FIFOs, sockets and symbolic links under every name start-up
// looks for: start-up ends, opens none of them, leaves each where it is
// and says so once.
TEST_F(FilesTest, StartUpEndsAndLeavesEntriesOfOtherKindsUnderReservedNamesAlone)
{
    const fs::path outside = scratch / "outside.log";
    std::ofstream(outside) << "outside";
    fs::create_directories(rootFolder / "data");
    place("data/run.log", "the log");
    // Reserved names end in six unique characters: the kind is the last.
    for (const std::string stem : {".morvetin-group-Ab12C", "data/.run.log.morvetin-tmp-Ab12C",
                                   "data/.run.log.morvetin-aside-Ab12C", "data/.cfg.log.morvetin-aside-Ab12C"}) {
        for (const char kind : {'F', 'P', 'S', 'L'}) {
            const fs::path entry = rootFolder / (stem + kind);
            if (kind == 'F') {
                fs::create_directories(entry / "inside");
            } else if (kind == 'P') {
                ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0) << entry;
            } else if (kind == 'L') {
                fs::create_symlink(outside, entry);
            } else {
                const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                const std::string name = entry.string();
                ASSERT_LT(name.size(), sizeof address.sun_path);
                std::copy(name.begin(), name.end(), address.sun_path);
                ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << entry;
                ::close(sock);
            }
        }
    }
    const auto kinds = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(rootFolder)) {
            const int type = static_cast<int>(entry.symlink_status().type());
            found.push_back(entry.path().string() + " " + std::to_string(type));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> before = kinds();

    EXPECT_EXIT(
        {
            ::alarm(10);
            files::finishInterruptedSaves();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ::testing::internal::CaptureStderr();
    files::finishInterruptedSaves();
    const std::string told = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(kinds(), before);
    EXPECT_EQ(contentOf(outside), "outside");
    EXPECT_EQ(contentOf(rootFolder / "data/run.log"), "the log");
    for (const std::string& line : before) {
        const std::string path = line.substr(0, line.rfind(' '));
        const std::size_t at = told.find(path + " where");
        const bool reservedEntry =
            path.find("morvetin-") != std::string::npos && path.find("/inside") == std::string::npos;
        EXPECT_EQ(at != std::string::npos, reservedEntry) << path << "\n" << told;
        if (at != std::string::npos) {
            EXPECT_EQ(told.find(path + " where", at + 1), std::string::npos) << "told once: " << path;
        }
    }
}

// A data folder that is a symbolic link is the person's choice: start-up
// cleans the folder it leads to, and follows no other link.
TEST_F(FilesTest, ADataFolderThatIsASymbolicLinkIsCleanedLikeAnyOther)
{
    const fs::path chosen = scratch / "chosen";
    const fs::path other = scratch / "other";
    fs::create_directories(chosen / "2024");
    fs::create_directories(other);
    fs::create_directories(rootFolder);
    fs::create_symlink(chosen, rootFolder / "data");
    fs::create_symlink(other, rootFolder / "other");
    std::ofstream(chosen / "2024/.cal.cer.morvetin-tmp-Ab12Cd") << "cut short";
    std::ofstream(chosen / ".run.log.morvetin-aside-Ab12Cd") << "old";
    std::ofstream(other / ".x.cer.morvetin-tmp-Ab12Cd") << "not followed";
    place(".morvetin-group-Qr90St", "data/.cal.txt.morvetin-tmp-Ef34Gh" + std::string(1, '\0'));
    std::ofstream(chosen / ".cal.txt.morvetin-tmp-Ef34Gh") << "new";

    EXPECT_EQ(files::finishInterruptedSaves(), 1);
    EXPECT_EQ(namesIn(chosen), (std::vector<std::string>{"2024", "cal.txt", "run.log"}));
    EXPECT_EQ(contentOf(chosen / "run.log"), "old");
    EXPECT_EQ(contentOf(chosen / "cal.txt"), "new");
    EXPECT_TRUE(namesIn(chosen / "2024").empty());
    EXPECT_EQ(namesIn(other), std::vector<std::string>{".x.cer.morvetin-tmp-Ab12Cd"});
}

// The walk below the data folder stays in the folders the program writes
// to: a few levels deep, on the data folder's own file system, however far
// the folder it leads to reaches (data linked to / walks no whole disk).
TEST_F(FilesTest, TheWalkOfStartUpStaysAFewLevelsDeepOnTheDataFoldersDisk)
{
    const fs::path chosen = scratch / "chosen";
    fs::create_directories(chosen / "a/b/c/d");
    fs::create_directories(rootFolder);
    fs::create_symlink(chosen, rootFolder / "data");
    std::ofstream(chosen / "a/b/c/.x.cer.morvetin-tmp-Ab12Cd") << "cut short, where the program writes";
    std::ofstream(chosen / "a/b/c/d/.x.cer.morvetin-tmp-Ab12Cd") << "too deep";
    std::ofstream(chosen / "a/b/c/d/x.log") << "new";
    std::ofstream(chosen / "a/b/c/d/.x.log.morvetin-aside-Ab12Cd") << "old";

    EXPECT_EQ(files::finishInterruptedSaves(), 1);
    EXPECT_EQ(namesIn(chosen / "a/b/c"), std::vector<std::string>{"d"});
    EXPECT_EQ(namesIn(chosen / "a/b/c/d"),
              (std::vector<std::string>{".x.cer.morvetin-tmp-Ab12Cd", ".x.log.morvetin-aside-Ab12Cd", "x.log"}));

    // Another file system mounted below the folder data leads to.
    struct stat device {};
    struct stat shared {};
    if (::stat("/dev", &device) != 0 || ::stat("/dev/shm", &shared) != 0 || device.st_dev == shared.st_dev) {
        GTEST_SKIP() << "no file system of its own at /dev/shm";
    }
    std::string pattern = "/dev/shm/files_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path stale = fs::path(pattern) / ".x.log.morvetin-tmp-Ab12Cd";
    std::ofstream(stale) << "on another disk";
    fs::remove(rootFolder / "data");
    fs::create_symlink("/dev", rootFolder / "data");
    files::finishInterruptedSaves();
    EXPECT_TRUE(fs::exists(stale));
    fs::remove_all(pattern);
}

// Nothing a journal asks for lands on a name the program keeps for itself:
// the lock (a second copy would run), a journal, a file kept aside (the
// person's old file) or a temporary. The journal and its temporary stay.
TEST_F(FilesTest, AJournalPutsNothingInPlaceUnderAReservedName)
{
    const fs::path outside = scratch / "outside.log";
    const char* const reserved[] = {".morvetin.lock",
                                    ".morvetin-group-Ab12Cd",
                                    ".morvetin-outside-Ab12Cd",
                                    "data/.run.log.morvetin-aside-Ab12Cd",
                                    "data/.run.log.morvetin-unsaved-Ab12Cd",
                                    "data/.run.log.morvetin-tmp-Ab12Cd"};
    for (const std::string owner : reserved) {
        SCOPED_TRACE(owner);
        fs::remove_all(rootFolder);
        const fs::path ownerPath = place(owner, "the program's own");
        int holder = -1;
        if (owner.starts_with(".morvetin-group-")) {
            fs::remove(ownerPath);
            fs::create_symlink(outside, ownerPath);
        } else {
            holder = holdLike(ownerPath);
        }
        const fs::path ownerFolder = ownerPath.parent_path();
        const fs::path temporary = ownerFolder / ("." + ownerPath.filename().string() + ".morvetin-tmp-Ef34Gh");
        std::ofstream(temporary) << "planted";
        const std::string listed = fs::relative(temporary, rootFolder).string() + '\0';
        const fs::path journal = place(".morvetin-group-Qr90St", listed);
        const std::string told = startTwiceChangingNothing();
        EXPECT_NE(told.find(journal.string() + " where it is: it would put a file in place as " +
                            ownerPath.filename().string()),
                  std::string::npos)
            << told;
        EXPECT_FALSE(fs::exists(outside));
        ::close(holder);
    }
}

// A file kept aside, or unsaved records, for a reserved name (one that
// carries two marks among them) is no person's file: it stays as it is,
// start after start.
TEST_F(FilesTest, AFileKeptAsideForAReservedNameStaysAsItIs)
{
    const char* const names[] = {
        "data/..run.log.morvetin-aside-Ab12Cd.morvetin-aside-Ab12Cd",
        "..morvetin.lock.morvetin-aside-Ab12Cd",
        "..morvetin-group-Ab12Cd.morvetin-aside-Ef34Gh",
        "data/..run.log.morvetin-tmp-Ab12Cd.morvetin-aside-Ef34Gh",
        "data/..run.log.morvetin-unsaved-Ab12Cd.morvetin-unsaved-Ab12Cd",
        "..morvetin-outside-Ab12Cd.morvetin-unsaved-Ef34Gh",
    };
    for (const std::string name : names) {
        SCOPED_TRACE(name);
        fs::remove_all(rootFolder);
        place(name, "kept aside");
        place("data/run.log", "the log");
        const std::string told = startTwiceChangingNothing();
        EXPECT_NE(told.find((rootFolder / name).string() + " where it is"), std::string::npos) << told;
    }
}

// Random roots of the program's own names, marks on marks, of every kind,
// with a journal naming some of them: a second start changes nothing the
// first did not, and nothing outside the root changes.
TEST_F(FilesTest, ASecondStartChangesNothingTheFirstDidNot)
{
    constexpr int kRoots = 300;
    constexpr int kEntries = 10;
    std::mt19937 random(2024);
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    const std::vector<std::string> folders = {"", "data/", "data/2024/"};
    const auto anyName = [&] {
        std::string name =
            pick({"run.log", "cal.cer", ".morvetin.lock", ".morvetin-group-Ab12Cd", ".morvetin-outside-Ab12Cd"});
        for (unsigned marks = random() % 3; marks > 0; --marks) {
            name = "." + name + pick({".morvetin-tmp-", ".morvetin-aside-", ".morvetin-unsaved-"}) +
                   pick({"Ab12Cd", "Ef34Gh"});
        }
        return pick(folders) + name;
    };
    const fs::path outside = scratch / "outside";
    for (int tree = 0; tree < kRoots; ++tree) {
        SCOPED_TRACE(tree);
        fs::remove_all(rootFolder);
        fs::remove_all(outside);
        fs::create_directories(outside);
        std::ofstream(outside / "x.log") << "outside";
        fs::create_directories(rootFolder / "data/2024");
        for (int entry = 0; entry < kEntries; ++entry) {
            const fs::path path = rootFolder / anyName();
            if (fs::exists(fs::symlink_status(path))) {
                continue;
            }
            const unsigned kind = random() % 5;
            if (kind == 0) {
                fs::create_directories(path);
            } else if (kind == 1) {
                fs::create_symlink(outside / "x.log", path);
            } else if (kind == 2) {
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
            } else {
                std::ofstream(path) << path.filename().string();
            }
        }
        std::string listed;
        for (unsigned entry = random() % 3; entry > 0; --entry) {
            listed += anyName() + '\0';
        }
        place(".morvetin-group-Qr90St", listed);
        const std::vector<std::string> outsideBefore = treeOf(outside);

        ::testing::internal::CaptureStderr();
        files::finishInterruptedSaves();
        const std::vector<std::string> first = treeOf(rootFolder);
        files::finishInterruptedSaves();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(treeOf(rootFolder), first);
        EXPECT_EQ(treeOf(outside), outsideBefore);
    }
}

// A lock file that is no regular file locks nothing: the start is refused
// and the entry stays as it is (a link's target is never made).
TEST_F(FilesTest, ALockFileThatIsNoFileRefusesTheStartAndStaysAsItIs)
{
    const fs::path lock = rootFolder / ".morvetin.lock";
    const fs::path target = scratch / "target";
    for (const std::string_view kind : {"a folder", "a FIFO", "a symbolic link"}) {
        SCOPED_TRACE(kind);
        fs::remove_all(rootFolder);
        fs::create_directories(rootFolder);
        if (kind == "a folder") {
            fs::create_directories(lock);
        } else if (kind == "a FIFO") {
            ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
        } else {
            fs::create_symlink(target, lock);
        }
        const std::vector<std::string> before = treeOf(rootFolder);
        const files::RootLock taken = files::lockRoot();
        EXPECT_EQ(taken.state, files::RootLock::State::notAFile);
        EXPECT_EQ(taken.kind, kind);
        EXPECT_EQ(treeOf(rootFolder), before);
        EXPECT_FALSE(fs::exists(target));
    }
}

// The root, or the data folder, that does not answer at start (its disk's
// server stopped): start-up looks into neither, and what would make, read
// or write anything below it fails at once, saying which folder did not
// answer, for the rest of the run; the rest of the root works as before.
TEST_F(FilesTest, ARootOrDataFolderThatDoesNotAnswerAtStartIsRefusedAtOnceAndNamed)
{
    struct Silent {
        const char* what;
        fs::path folder;
        bool rootAnswers;
    };
    const fs::path data = rootFolder / "data";
    for (const Silent& silent : {Silent{"the root", rootFolder, false}, Silent{"the data folder", data, true}}) {
        SCOPED_TRACE(silent.what);
        fs::remove_all(rootFolder);
        place("data/.run.log.morvetin-tmp-Ab12Cd", "cut short");
        place("own.cfg", "1");
        files::simulateHungFolder(silent.folder);
        files::lookWhetherRootAnswers();

        EXPECT_EQ(files::finishInterruptedSaves(), 0);
        const std::string left = ": it did not answer within 3 seconds, and is left alone until the next start";
        EXPECT_EQ(files::lastStartReport().leftAlone, std::vector<std::string>{silent.folder.string() + left});
        EXPECT_FALSE(files::makeFolder("c:\\morvetin\\data\\2024"));
        const std::string why = "the folder " + silent.folder.string() + " did not answer within 3 seconds";
        EXPECT_EQ(files::failureReason(), why);
        EXPECT_FALSE(files::writeWhole("c:\\morvetin\\data\\run.log", "new"));
        EXPECT_EQ(files::failureReason(), why);
        EXPECT_FALSE(files::readWhole("c:\\morvetin\\data\\.run.log.morvetin-tmp-Ab12Cd"));
        EXPECT_FALSE(files::exists("c:\\morvetin\\data\\.run.log.morvetin-tmp-Ab12Cd"));
        EXPECT_EQ(files::readWhole("c:\\morvetin\\own.cfg").has_value(), silent.rootAnswers);
        EXPECT_EQ(files::writeWhole("c:\\morvetin\\own.cfg", "2"), silent.rootAnswers);

        files::simulateHungFolder({});
        EXPECT_FALSE(files::writeWhole("c:\\morvetin\\data\\run.log", "new")) << "once it answers too";
        EXPECT_EQ(namesIn(data), std::vector<std::string>{".run.log.morvetin-tmp-Ab12Cd"});
        files::resetFiles();
        files::simulateFolderAnswerTime(std::chrono::minutes{10});
    }
}

// Inside the root and outside it (where a note in the root stands for the
// file while it is aside, for as long as the write is undecided).
TEST_F(FilesTest, AWriteKeptAsideIsTakenBackOrKept)
{
    const std::string old("old\0records", 11);
    struct Case {
        const char* what;
        bool oldFile;
        bool takeBack;
    };
    for (const fs::path& log : {rootFolder / "data/run.log", scratch / "stick/run.log"}) {
        for (const Case& c : {Case{"over an old file, taken back", true, true}, Case{"over an old file, kept", true, false},
                              Case{"a new file, taken back", false, true}, Case{"a new file, kept", false, false}}) {
            SCOPED_TRACE(log.string() + ": " + c.what);
            fs::remove_all(log.parent_path());
            fs::create_directories(log.parent_path());
            fs::create_directories(rootFolder);
            if (c.oldFile) {
                std::ofstream(log, std::ios::binary) << old;
            }
            std::optional<files::Aside> aside = files::writeWholeKeepingOld(log.string(), "new");
            ASSERT_TRUE(aside);
            EXPECT_EQ(contentOf(log), "new");
            EXPECT_EQ(namesIn(log.parent_path()).size(), c.oldFile ? 2u : 1u);
            files::finishInterruptedSaves();  // another copy starting meanwhile
            EXPECT_EQ(namesIn(log.parent_path()).size(), c.oldFile ? 2u : 1u);
            EXPECT_EQ(notes().size(), c.oldFile && log.parent_path() != rootFolder / "data" ? 1u : 0u);

            if (c.takeBack) {
                aside->putBack();
            } else {
                aside->letGo();
            }
            if (c.takeBack && c.oldFile) {
                EXPECT_EQ(contentOf(log), old);
            }
            if (!c.takeBack) {
                EXPECT_EQ(contentOf(log), "new");
            }
            EXPECT_EQ(namesIn(log.parent_path()),
                      c.takeBack && !c.oldFile ? std::vector<std::string>{} : std::vector<std::string>{"run.log"});
            EXPECT_EQ(notes(), std::vector<std::string>{});
        }
    }
}

// The program ended while a write kept the old file aside (a kill during
// an overwriting log): the next start keeps both, the old file under a
// name that says what it is; only a copy of the file in place goes.
TEST_F(FilesTest, AnOverwriteCutShortKeepsTheOldFileBesideTheNewOne)
{
    const fs::path data = rootFolder / "data";
    for (const bool linksRefused : {false, true}) {
        SCOPED_TRACE(linksRefused ? "links refused" : "links allowed");
        files::simulateLinksRefused(linksRefused);
        fs::remove_all(data);
        place("data/run.log", "old");
        place("data/run (before overwrite).log", "the person's");
        ASSERT_TRUE(files::writeWholeKeepingOld("c:\\morvetin\\data\\run.log", "new"));
        for (int start = 0; start < 2; ++start) {
            files::finishInterruptedSaves();
            EXPECT_EQ(contentOf(data / "run.log"), "new");
            EXPECT_EQ(contentOf(data / "run (before overwrite).log"), "the person's");
            EXPECT_EQ(contentOf(data / "run (before overwrite 2).log"), "old");
            EXPECT_EQ(namesIn(data).size(), 3u);
        }
    }

    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // name, content
        bool hardLink;
        std::vector<std::pair<std::string, std::string>> after;
    };
    const Case cases[] = {
        {"the new file in place", {{"run.log", "new"}, {".run.log.morvetin-aside-Ab12Cd", "old"}}, false,
         {{"run (before overwrite).log", "old"}, {"run.log", "new"}}},
        {"a name without extension", {{"notes", "new"}, {".notes.morvetin-aside-Ab12Cd", "old"}}, false,
         {{"notes", "new"}, {"notes (before overwrite)", "old"}}},
        {"the file missing", {{".run.log.morvetin-aside-Ab12Cd", "old"}}, false, {{"run.log", "old"}}},
        {"cut before the new file got in place: a copy",
         {{"run.log", "old"}, {".run.log.morvetin-aside-Ab12Cd", "old"}}, false, {{"run.log", "old"}}},
        {"cut before the new file got in place: a second name",
         {{"run.log", "old"}, {".run.log.morvetin-aside-Ab12Cd", ""}}, true, {{"run.log", "old"}}},
    };
    files::simulateLinksRefused(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        for (const auto& [name, content] : c.files) {
            place("data/" + name, content);
        }
        if (c.hardLink) {
            fs::remove(data / ".run.log.morvetin-aside-Ab12Cd");
            fs::create_hard_link(data / "run.log", data / ".run.log.morvetin-aside-Ab12Cd");
        }
        for (int start = 0; start < 2; ++start) {
            files::finishInterruptedSaves();
            std::vector<std::pair<std::string, std::string>> after;
            for (const std::string& name : namesIn(data)) {
                after.emplace_back(name, contentOf(data / name));
            }
            EXPECT_EQ(after, c.after);
        }
    }
}

// An overwrite of a file outside the root (a USB stick) killed while the
// old file is aside: a note in the root lets the next start settle it as
// one inside the root, and the next save of the file settles it as well; a
// note whose disk is away stays for a later start.
TEST_F(FilesTest, AnOverwriteOutsideTheRootCutShortIsSettledByTheNextStartOrSaveOfTheFile)
{
    const fs::path stick = scratch / "stick";
    const fs::path away = scratch / "stick-away";
    enum class Then { start, save, startWhileAway };
    for (const Then then : {Then::start, Then::save, Then::startWhileAway}) {
        SCOPED_TRACE(static_cast<int>(then));
        fs::remove_all(stick);
        killOverwritingRunLog(stick);
        ASSERT_EQ(namesIn(stick).size(), 2u) << "the old file hidden aside";
        ASSERT_EQ(notes().size(), 1u);

        if (then == Then::save) {
            std::optional<files::Aside> saved = files::writeWholeKeepingOld((stick / "run.log").string(), "newer");
            ASSERT_TRUE(saved);
            saved->letGo();
        }
        if (then == Then::startWhileAway) {
            fs::rename(stick, away);
            files::finishInterruptedSaves();
            EXPECT_EQ(notes().size(), 1u);
            EXPECT_EQ(files::lastStartReport().leftAlone.size(), 1u);
            fs::rename(away, stick);
        }
        files::finishInterruptedSaves();
        EXPECT_EQ(namesIn(stick), (std::vector<std::string>{"run (before overwrite).log", "run.log"}));
        EXPECT_EQ(contentOf(stick / "run (before overwrite).log"), "old");
        EXPECT_EQ(contentOf(stick / "run.log"), then == Then::save ? "newer" : "new");
        EXPECT_EQ(notes(), std::vector<std::string>{});
        if (then != Then::save) {
            EXPECT_EQ(files::lastStartReport().kept,
                      std::vector<std::string>{(stick / "run (before overwrite).log").string()});
        }
    }
}

// A file inside the root that the walk of start-up does not reach (deeper
// than it goes, or on another disk below the data folder) is settled as
// one outside the root: an overwrite killed while the old file is aside
// leaves a note, and the next start or save of the file keeps the old one.
TEST_F(FilesTest, AnOverwriteTheWalkDoesNotReachCutShortIsSettledByTheNextStartOrSave)
{
    struct stat device {};
    struct stat shared {};
    const bool otherDisk =
        ::stat("/dev", &device) == 0 && ::stat("/dev/shm", &shared) == 0 && device.st_dev != shared.st_dev;
    std::string pattern = "/dev/shm/files_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string onOtherDisk = "shm\\" + fs::path(pattern).filename().string();
    struct Case {
        const char* what;
        std::string folder;  // below the data folder, in the program's letters
        bool reached;
    };
    std::vector<Case> cases = {{"as deep as the walk goes", "a\\b\\c", true},
                               {"deeper than the walk goes", "a\\b\\c\\d", false}};
    if (otherDisk) {
        cases.push_back({"on another disk", onOtherDisk, false});
    }
    for (const Case& c : cases) {
        for (const bool saveFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (saveFirst ? ", then a save" : ", then a start"));
            fs::remove_all(rootFolder);
            fs::create_directories(rootFolder);
            if (c.folder == onOtherDisk) {
                fs::create_symlink("/dev", rootFolder / "data");
            }
            const std::string path = "c:\\morvetin\\data\\" + c.folder + "\\run.log";
            ASSERT_TRUE(files::makeFolder("c:\\morvetin\\data\\" + c.folder));
            const fs::path folder = files::map(path).parent_path();
            std::ofstream(folder / "run.log") << "old";
            EXPECT_EXIT(
                {
                    files::writeWholeKeepingOld(path, "new");
                    ::raise(SIGKILL);
                },
                ::testing::KilledBySignal(SIGKILL), "");
            ASSERT_EQ(namesIn(folder).size(), 2u) << "the old file hidden aside";
            EXPECT_EQ(notes().size(), c.reached ? 0u : 1u);

            if (saveFirst) {
                std::optional<files::Aside> saved = files::writeWholeKeepingOld(path, "new");
                ASSERT_TRUE(saved);
                saved->letGo();
            }
            const std::vector<std::string> settled = {"run (before overwrite).log", "run.log"};
            if (saveFirst && !c.reached) {
                EXPECT_EQ(namesIn(folder), settled) << "settled by the save";
            }
            files::finishInterruptedSaves();
            EXPECT_EQ(namesIn(folder), settled);
            EXPECT_EQ(contentOf(folder / "run (before overwrite).log"), "old");
            EXPECT_EQ(contentOf(folder / "run.log"), "new");
            EXPECT_EQ(notes(), std::vector<std::string>{});
            fs::remove_all(folder);
        }
    }
    fs::remove_all(pattern);
}

// A start or a put-back that the disk refuses (read-only now) keeps the
// note of the file outside the root, telling why; a later start settles it.
TEST_F(FilesTest, ASettlingTheDiskRefusesKeepsItsNoteForALaterStart)
{
    const fs::path stick = scratch / "stick";
    enum class Then { start, putBack };
    for (const Then then : {Then::start, Then::putBack}) {
        SCOPED_TRACE(then == Then::start ? "a start" : "a put-back");
        fs::remove_all(stick);
        fs::create_directories(stick);
        fs::create_directories(rootFolder);
        std::ofstream(stick / "run.log") << "old";
        if (then == Then::start) {
            EXPECT_EXIT(
                {
                    files::writeWholeKeepingOld((stick / "run.log").string(), "new");
                    ::raise(SIGKILL);
                },
                ::testing::KilledBySignal(SIGKILL), "");
            files::simulateWriteFault(files::WriteFault::readOnly);
            files::finishInterruptedSaves();
            const std::vector<std::string> told = files::lastStartReport().leftAlone;
            ASSERT_EQ(told.size(), 2u);
            EXPECT_NE(told[0].find("Read-only file system"), std::string::npos) << told[0];
            EXPECT_NE(told[1].find("cannot be settled now"), std::string::npos) << told[1];
        } else {
            std::optional<files::Aside> aside = files::writeWholeKeepingOld((stick / "run.log").string(), "new");
            ASSERT_TRUE(aside);
            files::simulateWriteFault(files::WriteFault::readOnly);
            aside->putBack();
        }
        EXPECT_EQ(namesIn(stick).size(), 2u) << "the old file still aside";
        EXPECT_EQ(notes().size(), 1u);

        files::simulateWriteFault(files::WriteFault::none);
        files::finishInterruptedSaves();
        EXPECT_EQ(namesIn(stick), (std::vector<std::string>{"run (before overwrite).log", "run.log"}));
        EXPECT_EQ(contentOf(stick / "run (before overwrite).log"), "old");
        EXPECT_EQ(notes(), std::vector<std::string>{});
    }
}

// A note is settled only in a folder that holds its own: what its write
// made beside the file, or the file as the write found it. Where the stick
// was, an empty folder or another stick (whatever its folder's numbers:
// here the very folder the note was written in, its entries swapped, as
// every stick of a kind mounted in turn at one mount point may have the
// same ones) keeps the note, saying the folder cannot be reached and what
// the person can do, and changes nothing there. The stick back, in a
// folder made again (another device number), is settled and told. A note
// of an older build names the file alone, or with its folder's numbers,
// and takes the file or anything a write of it left for its own.
TEST_F(FilesTest, ANoteIsSettledOnlyInAFolderThatHoldsItsOwn)
{
    const fs::path stick = scratch / "stick";
    const fs::path away = scratch / "stick-away";
    using Entries = std::vector<std::pair<std::string, std::string>>;
    const auto entriesOf = [](const fs::path& folder) {
        Entries entries;
        for (const std::string& name : namesIn(folder)) {
            entries.emplace_back(name, contentOf(folder / name));
        }
        return entries;
    };
    enum class Note { ours, olderPathAlone, olderWithNumbers };
    struct Case {
        const char* what;
        Entries inItsPlace;
        Note note;
    };
    const Case cases[] = {
        {"an empty mount point", {}, Note::ours},
        {"another stick with a file of the name and what its own writes left",
         {{".run.log.morvetin-aside-Zz99Zz", "its old"}, {".run.log.morvetin-tmp-Ab12Cd", "its cut"}, {"run.log", "its"}},
         Note::ours},
        {"another stick holding the old file's size", {{"run.log", "odd"}}, Note::ours},
        {"an empty mount point, an older build's note", {}, Note::olderPathAlone},
        {"another stick with other files, an older build's note", {{"other.log", "its"}}, Note::olderPathAlone},
        {"another stick with other files, an older build's note with the folder's numbers", {{"other.log", "its"}},
         Note::olderWithNumbers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(scratch);
        killOverwritingRunLog(stick);
        ASSERT_EQ(notes().size(), 1u);
        if (c.note != Note::ours) {
            std::ofstream note(rootFolder / notes()[0], std::ios::binary);
            note << (stick / "run.log").string() << '\0';
            struct stat folder {};
            if (c.note == Note::olderWithNumbers && ::stat(stick.c_str(), &folder) == 0) {
                note << folder.st_dev << ' ' << folder.st_ino << '\0';
            }
        }
        fs::create_directory(away);
        for (const std::string& name : namesIn(stick)) {
            fs::rename(stick / name, away / name);
        }
        for (const auto& [name, content] : c.inItsPlace) {
            std::ofstream(stick / name, std::ios::binary) << content;
        }

        files::finishInterruptedSaves();
        EXPECT_EQ(entriesOf(stick), c.inItsPlace);
        ASSERT_EQ(notes().size(), 1u);
        const std::string why = "the folder of " + (stick / "run.log").string() +
                                " cannot be reached now (its disk is out, or another disk is in its place): put that "
                                "disk back and start again to settle it, or delete " +
                                notes()[0] + " if that disk is not coming back";
        EXPECT_EQ(files::lastStartReport().leftAlone,
                  std::vector<std::string>{(rootFolder / notes()[0]).string() + ": " + why});
        EXPECT_EQ(files::lastStartReport().kept, std::vector<std::string>{});

        fs::remove_all(stick);
        fs::rename(away, stick);
        files::finishInterruptedSaves();
        EXPECT_EQ(namesIn(stick), (std::vector<std::string>{"run (before overwrite).log", "run.log"}));
        EXPECT_EQ(contentOf(stick / "run (before overwrite).log"), "old");
        EXPECT_EQ(files::lastStartReport().kept, std::vector<std::string>{(stick / "run (before overwrite).log").string()});
        EXPECT_EQ(notes(), std::vector<std::string>{});
    }
}

// Whatever moment a kill cuts an overwrite or a put-back or a letting go
// of the old file, its folder holds the note's own, so a start settles the
// note: the old file aside, its write's temporary beside the old file
// whole, the old file put back whole, or the old file on its way out under
// the write's temporary name.
TEST_F(FilesTest, EveryMomentOfAnOverwriteLeavesWhatItsNoteKnowsItsFolderBy)
{
    const fs::path stick = scratch / "stick";
    struct Case {
        const char* what;
        std::string asideBecomes;  // "" for the aside removed
        const char* log;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"the old file aside", ".run.log.morvetin-aside-", "new", {"run (before overwrite).log", "run.log"}},
        {"before the aside, beside the write's temporary", ".run.log.morvetin-tmp-", "old", {"run.log"}},
        {"the old file put back", "run.log", "old", {"run.log"}},
        {"the old file let go of", ".run.log.morvetin-tmp-", "new", {"run.log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(scratch);
        killOverwritingRunLog(stick);
        ASSERT_EQ(notes().size(), 1u);
        const std::string unique = notes()[0].substr(notes()[0].size() - 6);
        const fs::path aside = stick / (".run.log.morvetin-aside-" + unique);
        ASSERT_TRUE(fs::exists(aside)) << "named as its note says";
        if (std::string_view(c.log) == "old" && c.asideBecomes != "run.log") {
            std::ofstream(stick / "run.log") << "old";
        }
        const fs::path becomes = stick / (c.asideBecomes.starts_with(".") ? c.asideBecomes + unique : c.asideBecomes);
        fs::rename(aside, becomes);

        files::finishInterruptedSaves();
        EXPECT_EQ(namesIn(stick), c.after);
        EXPECT_EQ(contentOf(stick / "run.log"), c.log);
        EXPECT_EQ(notes(), std::vector<std::string>{});
        EXPECT_EQ(files::lastStartReport().leftAlone, std::vector<std::string>{});
    }
}

// A folder a note names that does not answer (a share whose server is down),
// on being opened or in the middle of its settling: the start ends, the
// note stays, saying the folder did not answer, and another note's folder
// is settled meanwhile. The folder answering after the start gave up on it
// changes nothing there, so the next start settles it and says so.
TEST_F(FilesTest, AFolderThatDoesNotAnswerKeepsItsNoteAndHoldsUpNoStart)
{
    const fs::path share = scratch / "share";
    const fs::path stick = scratch / "stick";
    for (const files::HangAt at : {files::HangAt::opening, files::HangAt::changing}) {
        SCOPED_TRACE(at == files::HangAt::opening ? "on opening" : "on its first change");
        fs::remove_all(scratch);
        killOverwritingRunLog(share);
        killOverwritingRunLog(stick);
        ASSERT_EQ(notes().size(), 2u);
        const std::vector<std::string> left = namesIn(share);

        files::simulateHungFolder(share, at);
        files::finishInterruptedSaves();
        EXPECT_EQ(files::lastStartReport().kept,
                  std::vector<std::string>{(stick / "run (before overwrite).log").string()});
        const std::vector<std::string> told = files::lastStartReport().leftAlone;
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("the folder of " + (share / "run.log").string() + " did not answer within"),
                  std::string::npos)
            << told[0];
        files::simulateHungFolder({});
        EXPECT_EQ(namesIn(share), left);
        EXPECT_EQ(notes().size(), 1u);

        files::finishInterruptedSaves();
        EXPECT_EQ(files::lastStartReport().kept,
                  std::vector<std::string>{(share / "run (before overwrite).log").string()});
        EXPECT_EQ(namesIn(share), (std::vector<std::string>{"run (before overwrite).log", "run.log"}));
        EXPECT_EQ(contentOf(share / "run (before overwrite).log"), "old");
        EXPECT_EQ(notes(), std::vector<std::string>{});
    }
}

// Two notes of one file (an overwrite and the records of a Disconnect, on
// a stick that is read-only at the next start): the start tells each thing
// it left or kept once.
TEST_F(FilesTest, AStartTellsEachThingItLeftOrKeptOnce)
{
    const fs::path stick = scratch / "stick";
    fs::create_directories(stick);
    fs::create_directories(rootFolder);
    std::ofstream(stick / "run.log") << "old";
    const std::string path = (stick / "run.log").string();
    EXPECT_EXIT(
        {
            std::optional<files::Aside> aside = files::writeWholeKeepingOld(path, "new");
            std::optional<files::Unsaved> unsaved = files::keepUnsaved(path, "records");
            ::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_EQ(notes().size(), 2u);
    ASSERT_EQ(namesIn(stick).size(), 3u);

    const auto once = [](std::vector<std::string> entries) {
        std::sort(entries.begin(), entries.end());
        return std::adjacent_find(entries.begin(), entries.end()) == entries.end();
    };
    files::simulateWriteFault(files::WriteFault::readOnly);
    files::finishInterruptedSaves();
    const std::vector<std::string> left = files::lastStartReport().leftAlone;
    EXPECT_EQ(left.size(), 4u) << "the file kept aside, the unsaved records and both notes";
    EXPECT_TRUE(once(left)) << ::testing::PrintToString(left);

    files::simulateWriteFault(files::WriteFault::none);
    files::finishInterruptedSaves();
    EXPECT_EQ(files::lastStartReport().kept,
              (std::vector<std::string>{(stick / "run (before overwrite).log").string(),
                                        (stick / "run (unsaved).log").string()}));
    EXPECT_EQ(notes(), std::vector<std::string>{});
}

// Records the person has not decided about stay beside their file under a
// reserved name while the program runs, and go when the person decides; a
// kill keeps them as "NAME (unsaved).EXT", inside the root or outside it.
TEST_F(FilesTest, UnsavedRecordsStayUntilDroppedAndAKillKeepsThem)
{
    for (const fs::path& folder : {rootFolder / "data", scratch / "stick"}) {
        SCOPED_TRACE(folder);
        fs::create_directories(folder);
        fs::create_directories(rootFolder);
        std::ofstream(folder / "run.log") << "old";
        const std::string path = (folder / "run.log").string();
        std::optional<files::Unsaved> unsaved = files::keepUnsaved(path, "records");
        ASSERT_TRUE(unsaved);
        EXPECT_EQ(namesIn(folder).size(), 2u);
        files::finishInterruptedSaves();  // another copy starting meanwhile
        EXPECT_EQ(namesIn(folder).size(), 2u);
        unsaved->drop();
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"run.log"});

        EXPECT_EXIT(
            {
                files::keepUnsaved(path, "records");
                ::raise(SIGKILL);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        std::ofstream(folder / "run (unsaved).log") << "the person's";
        for (int start = 0; start < 2; ++start) {
            files::finishInterruptedSaves();
            EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"run (unsaved 2).log", "run (unsaved).log", "run.log"}));
            EXPECT_EQ(contentOf(folder / "run (unsaved 2).log"), "records");
            EXPECT_EQ(contentOf(folder / "run.log"), "old");
        }
        EXPECT_EQ(notes(), std::vector<std::string>{});
        fs::remove_all(folder);
    }
}

// Records kept for a file that is not there take its name, and records
// their file holds already go: either way the start says it kept the file.
TEST_F(FilesTest, UnsavedRecordsOfAMissingFileOrOfTheFileItselfTakeItsPlace)
{
    const fs::path folder = rootFolder / "data";
    fs::create_directories(folder);
    const std::string path = (folder / "run.log").string();
    for (const bool fileHoldsThem : {false, true}) {
        SCOPED_TRACE(fileHoldsThem ? "the file holds them" : "no file");
        if (fileHoldsThem) {
            std::ofstream(folder / "run.log") << "records";
        }
        EXPECT_EXIT(
            {
                files::keepUnsaved(path, "records");
                ::raise(SIGKILL);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        files::finishInterruptedSaves();
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"run.log"});
        EXPECT_EQ(contentOf(folder / "run.log"), "records");
        EXPECT_EQ(files::lastStartReport().kept, std::vector<std::string>{(folder / "run.log").string()});
        fs::remove(folder / "run.log");
    }
}

}  // namespace
