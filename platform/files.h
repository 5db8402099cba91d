// Files and folders. The program names its files as c:\morvetin\...; that
// root (in any letter case) maps to one folder, MORVETIN_ROOT, by default
// ~/morvetin. Whole-file writes go through a temporary file and a rename,
// so a crash never leaves half a file; a save of several files is one save,
// and a file replaced by a write the person may still take back is kept
// aside. What a crash leaves of these (temporaries, journals of saves of
// several files, files kept aside, records not saved yet, notes in the
// root of such files outside it) carries a name of its own, so start-up
// can finish or undo it; start-up takes only regular files of its own
// inside the root and beside the files outside it that its notes name, and
// leaves anything else where it is. These hold on
// every disk: where a hard link or a rename that replaces nothing is
// refused (vfat, exFAT, NTFS through FUSE, network shares), a copy and an
// exclusive create stand in. The root and the files and folders the
// program makes are owner-only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace files {

using Bytes = std::vector<std::uint8_t>;

// The root folder, created owner-only when missing (unless it did not
// answer at start).
std::filesystem::path root();
// Overrides the root (tests); an empty path returns to the environment.
void setRoot(const std::filesystem::path& path);
// Looks whether the root and the data folder below it answer, each opened
// and listed on a worker of its own as a folder a note names is (a missing
// one answers). One that has not answered within a few seconds (its disk's
// server is down or stopped, and a call there might never return) is left
// alone for the rest of the run: nothing below it is made, locked, settled,
// read or written, and what would be fails at once, failureReason naming
// the folder; the next finishInterruptedSaves reports it as left alone.
// Call at start, before anything touches the root.
void lookWhetherRootAnswers();
// False for a path below a folder that did not answer at start.
bool answers(const std::filesystem::path& path);
// Makes a relative MORVETIN_ROOT absolute, against the current folder, in
// the environment (so also for the programs this one starts). Call at start.
void settleRootInEnvironment();

// What became of the lock on the root.
struct RootLock {
    enum class State {
        ours,           // held by this process, or no lock file can be made (which blocks nothing)
        heldByAnother,  // another copy runs on the root
        notAFile,       // the lock file's name holds something else, which stays where it is
    };
    State state;
    std::string_view kind;  // what is there when notAFile: "a folder", "a symbolic link"...
};
// Marks the root as this process's for as long as it runs: an advisory
// lock on the lock file in the root, which the system lets go when the
// process ends, however it ends. A lock file that is not a regular file
// (c:\morvetin\.morvetin.lock) locks nothing and is never replaced: the
// start cannot go on.
RootLock lockRoot();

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
// them are on disk puts them in place, as one save: a journal under the
// root lists them first, so that whenever the program is cut short the
// next start puts the rest in place (finishInterruptedSaves) and the files
// are all old or all new. No start looks outside the root: a save there has
// no journal. A save of a file the walk of start-up does not reach (outside
// the root, or too deep or on another disk inside it) settles what a kill
// left of its own earlier saves of the same file as a start does. False, with no file replaced, when any of them could not be
// written.
// `replaced` names old files whose place the save takes under other names
// (a pair's files whose names differ only in letter case): they are
// removed as part of the same save, once the new files are in place, and
// the journal lists them too. One that is the very file a new one now is
// (a disk that ignores letter case) stays, as that new file.
bool writeWholeTogether(const std::vector<Replacement>& replacements, const std::vector<std::string>& replaced = {});

// A file of the program's own under a reserved name, held while the
// program runs so that no start takes it for one a crash left: letting go
// of it leaves it for the next start to settle.
class Held {
public:
    Held() = default;
    Held(std::filesystem::path path, int hold) : path_(std::move(path)), hold_(hold) {}
    ~Held();
    Held(Held&& other) noexcept;
    Held& operator=(Held&& other) noexcept;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    // Removes the file, then lets go of it.
    void remove();
    void letGo();

private:
    std::filesystem::path path_;
    int hold_ = -1;
};

// A whole-file write that the person may still take back: the file it
// replaced stays aside, beside it under a name of its own and held while
// the program runs, until putBack or letGo. When the program is cut short
// in between, the next start keeps both: the new file under its name and
// the old one beside it as "NAME (before overwrite).EXT" (or a free
// variant of that name). For a file the walk of start-up does not reach
// (outside the root, or too deep or on another disk inside it), a note in
// the root names it, so that the next start settles it there too.
class Aside {
public:
    Aside() = default;

    // Takes the write back: the old file is in place again byte for byte,
    // or the new file is removed when the write made it. When the disk
    // refuses (read-only now), the old file stays aside with its note, for
    // the next start to keep.
    void putBack();
    // Keeps the write: the old file is removed.
    void letGo();

private:
    friend std::optional<Aside> writeWholeKeepingOld(std::string_view programPath, std::string_view bytes);

    std::filesystem::path target_;
    Held old_;  // none when the write made a new file
    Held note_;
};
// Replaces the file as writeWhole does, keeping the file it replaces
// aside. None, with nothing changed, when it could not be written.
std::optional<Aside> writeWholeKeepingOld(std::string_view programPath, std::string_view bytes);

// Records the person has not decided about yet, kept whole beside their
// file under a reserved name (and noted in the root when the walk of
// start-up does not reach the file) while the file itself holds what it held before. When the
// program is cut short in between, or ends leaving them, the next start
// keeps them beside the file as "NAME (unsaved).EXT" (or a free variant of
// that name).
class Unsaved {
public:
    // The person decided: the copy goes.
    void drop();
    // The program ends without the person deciding: the copy and its note
    // stay for the next start.
    void leave();

private:
    friend std::optional<Unsaved> keepUnsaved(std::string_view programPath, std::string_view bytes);

    Held copy_;
    Held note_;
};
// None, with nothing written, when the copy could not be written.
std::optional<Unsaved> keepUnsaved(std::string_view programPath, std::string_view bytes);

// Writes `bytes` into an existing file at `offset` and forces them to disk,
// as a file growing in place does; where the disk refuses to grow a file in
// place (fusefat), the file is written anew whole with them. False when the
// file is missing or the write failed.
bool writeAt(std::string_view programPath, long long offset, std::string_view bytes);

// Finishes what a crash or a kill cut short under the root, recognised by
// their names and skipping what a running program still holds: first the
// saves of several files whose journal is in place are completed, then
// what the notes in the root name is settled as below, then
// files kept aside and unsaved records are settled (see Aside and
// Unsaved), then temporaries of cut writes are removed. Only regular files
// are taken, never through a symbolic link but the data folder's (data
// below the root, which may be one), only in the folders the program
// writes to: the root and the data folder, each on its own file system,
// and the folders below them a few levels deep. A journal that lists
// anything but the program's temporaries inside the root, or would put one
// in place under a reserved name (the lock, a journal, a note, a file kept
// aside, unsaved records, a temporary), is left where it is with the
// temporaries it names; so is what is kept for a reserved name and an
// entry of a reserved name that is not a regular file; each is reported on
// the standard error, and reported once however often it is found.
// Running it again, or after it was cut short itself, changes nothing more.
// Returns how many temporaries were removed.
//
// The folder a note names is settled only when it holds the note's own:
// what the note's write made beside the file (its temporary, the old file
// kept aside, the unsaved records), or the file whole as the write found
// it. An empty folder where a disk is mounted at other times is not, nor
// is another disk mounted there, whatever numbers its folder has; nothing
// in it changes, and the note stays until its own disk is back. Each such folder is settled on a worker of its
// own, so that a disk that does not answer (a network share whose server
// is down) holds up no start for more than a few seconds. A note stays for
// a later start, and says why, when its folder cannot be reached, is
// another folder, does not answer in time, or something beside its file
// cannot be settled now (read-only).
int finishInterruptedSaves();
// finishInterruptedSaves in two halves, for a start-up that goes on
// meanwhile: the first does all of it but the folders the notes name,
// which it starts settling; the second takes what became of them, waiting
// until a few seconds after the first began at most.
int beginFinishingInterruptedSaves();
void endFinishingInterruptedSaves();

// What the last finishInterruptedSaves kept for the person beside their
// files (their paths) and left where it is (the path and why), in the
// program's text (Windows-1252).
struct StartReport {
    std::vector<std::string> kept;
    std::vector<std::string> leftAlone;
};
const StartReport& lastStartReport();
// Why the last of the reads and writes above failed, as the system says
// it ("Read-only file system", "No space left on device", "Permission
// denied"), or which folder did not answer at start; "" when it said
// nothing, or the last one did not fail.
std::string failureReason();

// Test seam: makes every write fail from now on as on a read-only folder
// (no file can be created or written) or on a full disk (files are created
// but no byte fits), until set back to `none`.
enum class WriteFault { none, readOnly, fullDisk };
void simulateWriteFault(WriteFault fault);
// Test seam: from now on the disk refuses hard links and renames that
// replace nothing, as vfat, exFAT and some network shares do.
void simulateLinksRefused(bool refused);
// Test seam: from now on the folder a note names does not answer start-up,
// as on a share whose server is down: on being opened, or on the first
// change its settling makes after looking in it. A start does not wait for
// it. Until the seam names another folder or none (an empty path), which
// returns once the workers it held have ended.
enum class HangAt { opening, changing };
void simulateHungFolder(const std::filesystem::path& folder, HangAt at = HangAt::opening);
// Test seam: a start waits `time` for any other folder a note names (a few
// seconds unless set).
void simulateFolderAnswerTime(std::chrono::milliseconds time);
// Test seam: the next save of several files kills the program (SIGKILL)
// once it has put `count` of its files in place; a negative count never.
void simulateKillAfterRenames(int count);
// Every test seam off, no start reported and no failure to tell. The root stays: the process chose it, and the lock of
// the root is held until the process ends.
void resetFiles();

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
