// A folder whose disk refuses what is written to it, as a person's disk
// may: the folder bound read-only onto itself (its content stays), or a
// small file system mounted on it (empty) that `fillUp` fills. Mounting
// needs root, where taking away write permission refuses nothing; without
// it `whyNot` says why the disk is not in place and the test skips.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace disktest {

class RefusingDisk {
public:
    enum class Refuses { writes, space };

    RefusingDisk(const std::filesystem::path& folder, Refuses refuses) : folder_(folder)
    {
        if (::geteuid() != 0) {
            whyNot = "mounting a disk needs root";
            return;
        }
        const std::string at = " '" + folder.string() + "'";
        mounted_ = refuses == Refuses::writes ? run("mount --bind" + at + at)
                                              : run("mount -t tmpfs -o size=256k,mode=0700 tmpfs" + at);
        const bool refusing = mounted_ && (refuses == Refuses::space || run("mount -o remount,bind,ro" + at));
        if (!refusing) {
            whyNot = "the system does not mount here";
        }
    }

    ~RefusingDisk()
    {
        if (mounted_) {
            run("umount -l '" + folder_.string() + "'");
        }
    }

    RefusingDisk(const RefusingDisk&) = delete;
    RefusingDisk& operator=(const RefusingDisk&) = delete;

    // Takes every byte left on a disk that refuses space.
    void fillUp() const
    {
        std::ofstream filler(folder_ / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())).flush()) {
        }
    }

    std::string whyNot;  // "" when the disk is in place

private:
    static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

    std::filesystem::path folder_;
    bool mounted_ = false;
};

}  // namespace disktest
