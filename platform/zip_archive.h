// Zip archives read and written whole, as the Office Open XML files are
// made of: a list of named members, each kept in the order and with the
// date it had.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ziparchive {

struct Member {
    std::string name;      // the member's path inside the archive
    std::string bytes;     // its content, uncompressed
    unsigned long dosDate; // its date as the archive stores it
};

// Every member of the archive, in its order; nothing when the file is no
// zip archive or a member does not unpack whole (a damaged or encrypted
// one).
std::optional<std::vector<Member>> read(const std::filesystem::path& file);

// Writes `members`, compressed, as a new archive at `file`; false when it
// could not be written whole.
bool write(const std::filesystem::path& file, const std::vector<Member>& members);

}  // namespace ziparchive
