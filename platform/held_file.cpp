/*
 * Keeps one regular file open for reading and reads pieces of it at given offsets. open lets go of
 * the earlier file first, and close brings the object back to holding none, marked by fd_ at -1.
 * The descriptor has one owner, so a move empties its source.
 */
#include "platform/held_file.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/files.h"

namespace files {

HeldFile::~HeldFile() { close(); }

HeldFile::HeldFile(HeldFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_))
{
}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept
{
    // Without this test a self-assignment would close the very descriptor it is to keep.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool HeldFile::open(std::string_view programPath)
{
    close();
    // Only a regular file is read, and opening never waits on a FIFO.
    const std::filesystem::path path = map(programPath);
    fd_ = answers(path) ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    struct stat info {};
    // Checked on the open descriptor, so the file tested is the one later read.
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
        close();
    }
    if (fd_ >= 0) {
        path_ = programPath;
    }
    return fd_ >= 0;
}

void HeldFile::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    path_.clear();
}

// Fewer than `count` bytes means the file ended: 8 bytes at offset 6 of a 10-byte file give 4.
// pread leaves the file position alone.
std::size_t HeldFile::readAt(long long offset, char* target, std::size_t count) const
{
    if (fd_ < 0 || offset < 0) {
        return 0;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, target + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // An error discards the count of bytes already read, though `target` may have been
            // partly overwritten.
            return 0;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace files
