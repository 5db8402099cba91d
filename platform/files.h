// Files and folders. The program names its files as c:\morvetin\...; that
// root (in any letter case) maps to one folder, MORVETIN_ROOT, by default
// ~/morvetin. Whole-file writes go through a temporary file and a rename,
// so a crash never leaves half a file. The root and the files the program
// writes are owner-only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

using Bytes = std::vector<std::uint8_t>;

// The root folder, created owner-only when missing.
std::filesystem::path root();
// Overrides the root (tests); an empty path returns to the environment.
void setRoot(const std::filesystem::path& path);

// Maps a program path (c:\morvetin\data\a.log, or a relative name) to a
// path on this system: c:\morvetin, in any letter case and with either
// slash, becomes the root. Paths outside the root are taken as they are,
// with backslashes turned into slashes.
std::filesystem::path map(std::string_view programPath);
// The path on this system that `programPath` maps to, as the program's text
// (Windows-1252) for a message to the person.
std::string shownPath(std::string_view programPath);
// True for a path on a Windows drive outside the program root (d:\tools,
// c:\Program Files\...): nothing on this system stands for it.
bool isOtherDrivePath(std::string_view programPath);

std::optional<Bytes> readWhole(std::string_view programPath);
// Replaces the file as a whole (mode 0600); the folder must exist. Returns
// true on success.
bool writeWhole(std::string_view programPath, const Bytes& bytes);
bool writeWhole(std::string_view programPath, std::string_view text);
// The same for the program's text (Windows-1252) written as UTF-8, the
// plain text that this system's programs read.
bool writeWholeUtf8(std::string_view programPath, std::string_view text);
bool exists(std::string_view programPath);
// Size in bytes, or -1 when the file cannot be read.
long long size(std::string_view programPath);
bool remove(std::string_view programPath);
// Reads `count` bytes at `offset`; fewer at the end of the file.
std::optional<Bytes> readAt(std::string_view programPath, long long offset, std::size_t count);

}  // namespace files
