// A file held open for reading at any offset: one open for any number of
// reads, as the record viewer reads its file from opening to closing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Opens the file the program names (see files::map), closing the one
    // held before; false when it cannot be read.
    bool open(std::string_view programPath);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // The program's name of the file held, "" when none.
    const std::string& path() const { return path_; }

    // Reads up to `count` bytes at `offset` into `target`; returns how many
    // were read: fewer at the end of the file, 0 on failure.
    std::size_t readAt(long long offset, char* target, std::size_t count) const;

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace files
