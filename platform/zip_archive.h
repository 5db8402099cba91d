// Zip archives read and written whole, as the Office Open XML files are
// made of: a list of named members, each kept in the order and with the
// date it had.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ziparchive {

struct Member {
    std::string name;      // the member's path inside the archive
    std::string bytes;     // its content, uncompressed
    unsigned long dosDate; // its date as the archive stores it
};

// The most a read unpacks, in bytes: of one member, and of all of them
// together (their names and places in the list included). A small archive
// may unpack to gigabytes.
struct Limits {
    std::uint64_t member = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t total = std::numeric_limits<std::uint64_t>::max();
};

// The members read, in the archive's order; or, when a member would have
// passed a limit, which limit and the member's name (the members are then
// left out).
struct Archive {
    enum class Passed { none, member, total };
    std::vector<Member> members;
    Passed passed = Passed::none;
    std::string passedBy;
};

// The archive's members, unpacked no further than `limits`; nothing when
// the file is no zip archive or a member does not unpack whole (a damaged
// or encrypted one).
std::optional<Archive> read(const std::filesystem::path& file, Limits limits = {});

// Writes `members`, compressed, as a new archive at `file`; false when it
// could not be written whole.
bool write(const std::filesystem::path& file, const std::vector<Member>& members);

}  // namespace ziparchive
