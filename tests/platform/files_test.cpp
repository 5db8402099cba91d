#include "platform/files.h"
#include "platform/held_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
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
    }

    void TearDown() override
    {
        files::simulateWriteFault(files::WriteFault::none);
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

    EXPECT_EQ(files::removeStaleTemporaries(), 3);
    ::close(holder);

    for (const fs::path& path : stale) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const fs::path& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::exists(held));
}

}  // namespace
