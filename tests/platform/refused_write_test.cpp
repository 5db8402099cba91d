// Writes the disk refuses say why, as the system says it: a read-only
// disk, a full one, a file where the folder belongs. A write that then
// goes through says nothing.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "tests/platform/refusing_disk.h"

namespace fs = std::filesystem;

namespace {

using disktest::RefusingDisk;

class RefusedWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "refused_write.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        files::setRoot(scratch_ / "root");
        fs::create_directories(scratch_ / "root" / "data");
        std::ofstream(scratch_ / "root" / "data" / "old.log") << "old";
    }

    void TearDown() override
    {
        files::setRoot({});
        fs::remove_all(scratch_);
    }

    fs::path data() const { return scratch_ / "root" / "data"; }

    fs::path scratch_;
};

struct Write {
    const char* name;
    std::function<bool()> write;
};

// Each kind of write, of a new file and over the one there.
const Write kWrites[] = {
    {"whole", [] { return files::writeWhole("c:\\morvetin\\data\\old.log", std::string_view("new")); }},
    {"new", [] { return files::writeNew("c:\\morvetin\\data\\new.xlsx", files::Bytes(3, 'x')); }},
    {"kept aside", [] { return files::writeWholeKeepingOld("c:\\morvetin\\data\\old.log", "new").has_value(); }},
    {"together",
     [] {
         return files::writeWholeTogether({{"c:\\morvetin\\data\\a.txt", "text"}, {"c:\\morvetin\\data\\a.cer", "c"}});
     }},
    {"in place", [] { return files::writeAt("c:\\morvetin\\data\\old.log", 3, std::string(8192, 'r')); }},
};

TEST_F(RefusedWrite, EveryWriteSaysWhyTheDiskRefusedIt)
{
    struct Disk {
        const char* name;
        std::function<std::unique_ptr<RefusingDisk>(const fs::path& data)> make;  // none: a file for the folder
        const char* reason;
    };
    const Disk disks[] = {
        {"read-only",
         [](const fs::path& folder) { return std::make_unique<RefusingDisk>(folder, RefusingDisk::Refuses::writes); },
         "Read-only file system"},
        {"full",
         [](const fs::path& folder) {
             auto disk = std::make_unique<RefusingDisk>(folder, RefusingDisk::Refuses::space);
             std::ofstream(folder / "old.log") << "old";
             disk->fillUp();
             return disk;
         },
         "No space left on device"},
        {"a file where the folder belongs",
         [](const fs::path& folder) {
             fs::remove_all(folder);
             std::ofstream(folder) << "a file";
             return nullptr;
         },
         "Not a directory"},
    };
    for (const Disk& disk : disks) {
        SCOPED_TRACE(disk.name);
        const std::unique_ptr<RefusingDisk> refusing = disk.make(data());
        if (refusing && !refusing->whyNot.empty()) {
            std::cout << "[  SKIPPED ] " << disk.name << ": " << refusing->whyNot << "\n";
            continue;
        }
        for (const Write& write : kWrites) {
            SCOPED_TRACE(write.name);
            EXPECT_FALSE(write.write());
            EXPECT_EQ(files::failureReason(), disk.reason);
        }
    }
    // The next write that goes through clears the reason.
    ASSERT_TRUE(files::writeWhole("c:\\morvetin\\elsewhere.cfg", std::string_view("cfg")));
    EXPECT_EQ(files::failureReason(), "");
}

}  // namespace
