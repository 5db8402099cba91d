#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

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
        files::setRoot({});
        fs::remove_all(scratch);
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

TEST_F(FilesTest, WriteIntoAMissingFolderFailsAndLeavesNothing)
{
    EXPECT_FALSE(files::writeWhole("c:\\morvetin\\nofolder\\x.dat", "x"));
    EXPECT_FALSE(fs::exists(rootFolder / "nofolder"));
}

}  // namespace
