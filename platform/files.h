// Files and folders. The program names its files as c:\morvetin\...; that
// root (in any letter case) maps to one folder, MORVETIN_ROOT, by default
// ~/morvetin. Whole-file writes go through a temporary file and a rename,
// so a crash never leaves half a file; the temporaries such a crash leaves
// behind carry a name of their own, so start-up can remove them. The root
// and the files and folders the program makes are owner-only.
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

// Creates the folder, and the folders above it, owner-only when missing.
// True when it is a folder now.
bool makeFolder(std::string_view programPath);

std::optional<Bytes> readWhole(std::string_view programPath);
// Replaces the file as a whole (mode 0600); the folder must exist and an
// existing file must be writable. Returns true on success; on failure the
// old file is left as it was.
bool writeWhole(std::string_view programPath, const Bytes& bytes);
bool writeWhole(std::string_view programPath, std::string_view text);
// Writes a new file whole (mode 0600): false, with nothing written, when a
// file of that name is there already or the write fails.
bool writeNew(std::string_view programPath, const Bytes& bytes);
// True when a whole-file write to the path may go ahead: its folder takes
// new files and an existing file there may be written. Changes nothing, so
// an existing file stays whole until a write replaces it.
bool canReplace(std::string_view programPath);

// One file of a save that replaces several files together.
struct Replacement {
    std::string_view programPath;
    std::string_view bytes;
};
// Writes every new content whole beside its file, and only once all of
// them are on disk puts them in place. False, with no file replaced, when
// any of them could not be written.
bool writeWholeTogether(const std::vector<Replacement>& replacements);

// Writes `bytes` into an existing file at `offset` and forces them to disk,
// as a file growing in place does. False when the file is missing or the
// write failed.
bool writeAt(std::string_view programPath, long long offset, std::string_view bytes);

// Removes the temporaries that whole-file writes cut short by a crash or a
// kill left under the root, recognised by their name (a temporary that a
// running program is still writing is kept). Returns how many were removed.
int removeStaleTemporaries();

// Test seam: makes every write fail from now on as on a read-only folder
// (no file can be created or written) or on a full disk (files are created
// but no byte fits), until set back to `none`.
enum class WriteFault { none, readOnly, fullDisk };
void simulateWriteFault(WriteFault fault);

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
