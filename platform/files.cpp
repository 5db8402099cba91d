#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/cp1252.h"

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgramRoot = "c:\\morvetin";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// A temporary is named after its file: "." + name + kTemporaryMark + six
// characters that make it unique. A file kept aside is named the same way
// with kAsideMark (and the six characters of the temporary that replaced
// it).
constexpr std::string_view kTemporaryMark = ".morvetin-tmp-";
constexpr std::string_view kAsideMark = ".morvetin-aside-";
constexpr std::string_view kUniqueSuffix = "XXXXXX";
// A journal of a save of several files lies in the root: kJournalName and
// six unique characters. It holds the names below the root of the save's
// temporaries, each ended by a NUL (an older build wrote full paths), and,
// after an empty entry, those of the old files the save removes.
constexpr std::string_view kJournalName = ".morvetin-group-";
// The lock file in the root that marks it as a running program's.
constexpr std::string_view kLockName = ".morvetin.lock";
// Records the person has not decided about are kept beside their file as
// a file kept aside is, with kUnsavedMark.
constexpr std::string_view kUnsavedMark = ".morvetin-unsaved-";
// A note of a file outside the root, whose leftovers no walk of the root
// reaches, lies in the root: kNoteName and six unique characters. It holds
// the file's full path ended by a NUL.
constexpr std::string_view kNoteName = ".morvetin-outside-";
constexpr std::size_t kNoteLimit = 4096;

fs::path overriddenRoot;
// The seams a worker settling a folder outside the root reads too.
std::atomic<WriteFault> simulatedFault = WriteFault::none;
// The system's error of the last file operation that failed; 0 when it
// said none, or the last one did not fail.
int lastFailure = 0;
int killAfterRenames = -1;
std::atomic<bool> linksRefused = false;

// The root's path, made or not.
fs::path rootPath()
{
    if (!overriddenRoot.empty()) {
        return overriddenRoot;
    }
    if (const char* root = std::getenv("MORVETIN_ROOT"); root && *root) {
        return root;
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / "morvetin";
}

// The root, or the data folder below it, when it did not answer at start
// (a disk whose server is down or stopped): nothing below it is touched
// again in this run, as a call there might never return.
std::vector<fs::path> unansweredFolders;
// The unanswered folder the last refusal was below.
fs::path refusedBelow;
// What a refusal below an unanswered folder notes as its failure: no
// error of the system's.
constexpr int kDidNotAnswer = -1;

// The unanswered folder `path` lies below (or is), by its path alone.
const fs::path* unansweredFolderOf(const fs::path& path)
{
    for (const fs::path& folder : unansweredFolders) {
        const fs::path relative = path.lexically_normal().lexically_relative(folder);
        if (!relative.empty() && *relative.begin() != "..") {
            return &folder;
        }
    }
    return nullptr;
}

// True, with errno saying so, for a path below a folder that did not
// answer at start: it is refused at once, as a missing one would be.
bool refusedUnanswered(const fs::path& path)
{
    const fs::path* folder = unansweredFolderOf(path);
    if (folder == nullptr) {
        return false;
    }
    refusedBelow = *folder;
    errno = kDidNotAnswer;
    return true;
}

bool failsAs(WriteFault fault, int error)
{
    if (simulatedFault != fault) {
        return false;
    }
    errno = error;
    return true;
}

// Runs one file operation of those below, noting the system's reason when
// it fails (an operation that fails without one notes none).
template <typename Operation>
auto noting(Operation operation)
{
    errno = 0;
    auto done = operation();
    lastFailure = done ? 0 : errno;
    return done;
}

// Undoes part of a failed operation without losing the reason it failed.
template <typename Undo>
void undoKeepingReason(Undo undo)
{
    const int error = errno;
    undo();
    errno = error;
}

// The configuration under the root holds passwords: only the owner may
// enter a folder this program creates.
bool makeOwnerOnly(const fs::path& folder)
{
    std::error_code ignored;
    if (fs::is_directory(folder, ignored)) {
        return true;
    }
    const fs::path above = folder.parent_path();
    if (!above.empty() && above != folder && !makeOwnerOnly(above)) {
        return false;
    }
    if (failsAs(WriteFault::readOnly, EROFS)) {
        return false;
    }
    if (::mkdir(folder.c_str(), kFolderMode) == 0) {
        ::chmod(folder.c_str(), kFolderMode);
        return true;
    }
    if (errno != EEXIST) {
        return false;
    }
    errno = ENOTDIR;  // unless a folder was made there in between
    return fs::is_directory(folder, ignored);
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when `path` starts with c:\morvetin in any letter case and with
// either slash, as a whole folder name.
bool underProgramRoot(std::string_view path)
{
    if (path.size() < kProgramRoot.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kProgramRoot.size(); ++i) {
        const char wanted = kProgramRoot[i];
        const bool same = isSeparator(wanted) ? isSeparator(path[i]) : lower(path[i]) == wanted;
        if (!same) {
            return false;
        }
    }
    return path.size() == kProgramRoot.size() || isSeparator(path[kProgramRoot.size()]);
}

std::string withSlashes(std::string_view path)
{
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        }
    }
    return out;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t count)
{
    if (count > 0 && failsAs(WriteFault::fullDisk, ENOSPC)) {
        return false;
    }
    while (count > 0) {
        const ssize_t put = ::write(fd, data, count);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        data += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

fs::path folderOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

// A file that is missing, or one this program may write; never a folder.
bool targetWritable(const fs::path& target)
{
    if (!target.has_filename()) {
        return false;
    }
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    return ::access(target.c_str(), W_OK) == 0;
}

// A folder to make files in; false with errno saying why not.
bool isFolder(const fs::path& folder)
{
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (fs::is_directory(status)) {
        return true;
    }
    errno = error ? error.value() : (fs::exists(status) ? ENOTDIR : ENOENT);
    return false;
}

// The name of the file that a temporary or a file kept aside called
// `name` belongs to ("." + file + mark + six characters), "" when `name`
// is not one.
std::string ownerName(std::string_view name, std::string_view mark)
{
    const std::size_t at = name.rfind(mark);
    const bool named = name.size() > 1 && name.front() == '.' && at != std::string_view::npos && at > 1 &&
                       name.size() == at + mark.size() + kUniqueSuffix.size();
    return named ? std::string(name.substr(1, at - 1)) : std::string();
}

// A journal's or a note's name: `prefix` and six unique characters.
bool isRootEntryName(std::string_view name, std::string_view prefix)
{
    return name.size() == prefix.size() + kUniqueSuffix.size() && name.starts_with(prefix);
}

bool isJournalName(std::string_view name) { return isRootEntryName(name, kJournalName); }

// The names the program keeps for itself: its lock, journals, notes, files
// kept aside, unsaved records and temporaries. Nothing start-up finishes
// ever lands on one.
bool isReservedName(std::string_view name)
{
    return name == kLockName || isJournalName(name) || isRootEntryName(name, kNoteName) ||
           !ownerName(name, kAsideMark).empty() || !ownerName(name, kUnsavedMark).empty() ||
           !ownerName(name, kTemporaryMark).empty();
}

// ---- descriptors and what a disk refuses ----

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_;
};

// The ways a file system says it has no such call (vfat, exFAT, NTFS
// through FUSE, network shares), as opposed to a call that failed.
bool refusedByFileSystem(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS || error == EMLINK;
}

int linkFile(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (linksRefused) {
        errno = EPERM;
        return -1;
    }
    return ::linkat(fromFolder, from, toFolder, to, 0);
}

int renameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (linksRefused) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}

// Gives `from` the name `to` only when no entry has that name: a
// no-replace rename, else a hard link, else an exclusive create that takes
// the name before a rename fills it. False with errno EEXIST when the name
// is taken.
bool renameToFreeName(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (renameWithoutReplacing(fromFolder, from, toFolder, to) == 0) {
        return true;
    }
    if (!refusedByFileSystem(errno)) {
        return false;
    }
    if (linkFile(fromFolder, from, toFolder, to) == 0) {
        ::unlinkat(fromFolder, from, 0);
        return true;
    }
    if (!refusedByFileSystem(errno)) {
        return false;
    }
    const Descriptor taken(::openat(toFolder, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (!taken.valid()) {
        return false;
    }
    if (::renameat(fromFolder, from, toFolder, to) != 0) {
        undoKeepingReason([&] { ::unlinkat(toFolder, to, 0); });
        return false;
    }
    return true;
}

// Reads up to `count` bytes at `offset`; none on a read error.
std::optional<Bytes> readFrom(int fd, long long offset, std::size_t count)
{
    Bytes bytes;
    std::uint8_t chunk[65536];
    while (bytes.size() < count) {
        const std::size_t want = std::min(sizeof chunk, count - bytes.size());
        const ssize_t got = ::pread(fd, chunk, want, static_cast<off_t>(offset) + static_cast<off_t>(bytes.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

bool isRegular(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Opens a regular file for reading without following a symbolic link or
// waiting on a FIFO or a device; -1 for anything else.
int openRegular(int folder, const char* name, int flags = O_RDONLY)
{
    Descriptor fd(::openat(folder, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || !isRegular(fd.get())) {
        return -1;
    }
    return fd.release();
}

// A new content written whole beside its target, not yet in place. The
// temporary stays locked while it is open, so that another program's
// start-up does not take it for one left by a crash.
struct Pending {
    fs::path target;
    std::string temporary;
    int fd = -1;
};

void discard(Pending& pending)
{
    ::unlink(pending.temporary.c_str());
    ::close(pending.fd);
    pending.fd = -1;
}

std::string uniqueSuffixOf(std::string_view name)
{
    return std::string(name.substr(name.size() - kUniqueSuffix.size()));
}

// A temporary takes six unique characters of its own, or `unique` when
// given (the ones a note named before it was made).
std::optional<Pending> writeBeside(const fs::path& target, const std::uint8_t* data, std::size_t count,
                                   std::string_view unique = {});

// Renames the temporary over its target.
bool putInPlace(Pending& pending)
{
    if (::rename(pending.temporary.c_str(), pending.target.c_str()) != 0) {
        discard(pending);
        return false;
    }
    ::close(pending.fd);
    pending.fd = -1;
    syncFolder(folderOf(pending.target));
    return true;
}

// Puts the temporary in place only when no file of the target's name is
// there.
bool putInPlaceAsNew(Pending& pending)
{
    if (!renameToFreeName(AT_FDCWD, pending.temporary.c_str(), AT_FDCWD, pending.target.c_str())) {
        discard(pending);
        return false;
    }
    ::close(pending.fd);
    pending.fd = -1;
    syncFolder(folderOf(pending.target));
    return true;
}

// Writes a temporary file beside the target and renames it over the target,
// so the target is either the old file or the whole new one.
bool replaceFile(const fs::path& target, const std::uint8_t* data, std::size_t count)
{
    std::optional<Pending> pending = writeBeside(target, data, count);
    return pending && putInPlace(*pending);
}

const std::uint8_t* bytesOf(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

// Takes the hold of a regular file of the program's own found in `folder`:
// -1 when it is of another kind or a running program holds it.
int takeHold(int folder, const char* name)
{
    Descriptor fd(openRegular(folder, name));
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return -1;
    }
    return fd.release();
}

// Removes a temporary unless a running program holds it.
bool removeWhenStale(int folder, const char* name)
{
    const Descriptor hold(takeHold(folder, name));
    return hold.valid() && ::unlinkat(folder, name, 0) == 0;
}

// ---- where the program's own files may be ----

// The data folder below the root is the person's choice of place: when it
// is a symbolic link to a folder, that folder is taken for it.
constexpr std::string_view kDataFolder = "data";

std::vector<std::string> componentsOf(std::string_view relative)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t end = relative.find('/'); ; end = relative.find('/', from)) {
        parts.emplace_back(relative.substr(from, end == std::string_view::npos ? end : end - from));
        if (end == std::string_view::npos) {
            return parts;
        }
        from = end + 1;
    }
}

// A name the program gives: not empty, not . or .., no control character.
bool isPlainName(std::string_view name)
{
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; };
    return !name.empty() && name != "." && name != ".." && std::none_of(name.begin(), name.end(), control);
}

// Opens the folder `parts` (names below the root, in order) without
// following any symbolic link on the way but the data folder's.
Descriptor openFolderWithin(int rootFolder, const std::vector<std::string>& parts)
{
    Descriptor folder(::fcntl(rootFolder, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i < parts.size() && folder.valid(); ++i) {
        const int follow = i == 0 && parts[i] == kDataFolder ? 0 : O_NOFOLLOW;
        folder = Descriptor(::openat(folder.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow));
    }
    return folder;
}

Descriptor openRoot()
{
    const fs::path folder = root();
    return answers(folder) ? Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) : Descriptor();
}

// The name of `file` relative to the root, each part a plain name, when
// it lies below the root by its path alone; none otherwise.
std::optional<std::string> nameBelowRoot(const fs::path& file)
{
    const fs::path rootPath = fs::absolute(root()).lexically_normal();
    const fs::path relative = fs::absolute(file).lexically_normal().lexically_relative(rootPath);
    const std::vector<std::string> parts = componentsOf(relative.string());
    if (relative.empty() || relative.is_absolute() || !std::all_of(parts.begin(), parts.end(), isPlainName)) {
        return std::nullopt;
    }
    return relative.string();
}

// The name of `file` relative to the root when it lies inside it and is
// reached from it without a symbolic link but the data folder's; none
// otherwise.
std::optional<std::string> nameWithinRoot(const fs::path& file)
{
    const std::optional<std::string> name = nameBelowRoot(file);
    if (!name) {
        return std::nullopt;
    }
    std::vector<std::string> parts = componentsOf(*name);
    parts.pop_back();
    const Descriptor top = openRoot();
    return top.valid() && openFolderWithin(top.get(), parts).valid() ? name : std::nullopt;
}

// What the last start kept and left; `startReport` points to it while a
// start runs, and to nothing otherwise.
StartReport reportOfLastStart;
StartReport* startReport = nullptr;

// What a worker settling a folder outside the root kept and left: the
// start tells it, on its own thread, once the worker answered in time.
struct Told {
    std::vector<fs::path> kept;
    std::vector<std::pair<std::string, std::string>> leftAlone;  // the path and why
};
// A worker settling a folder outside the root, set on its thread for as
// long as it settles, and on no other thread.
struct Worker {
    const fs::path& folder;
    Told& told;
    const std::atomic<bool>& givenUp;  // by its start, which no longer waits for it
    bool held = false;                 // by the test seam of a folder that does not answer
};
thread_local Worker* worker = nullptr;

// The test seam of a folder that does not answer. Never destroyed: a
// worker may still wait on it as the program ends.
struct HungFolder {
    std::mutex guard;
    std::condition_variable changed;
    fs::path folder;
    HangAt at = HangAt::opening;
    int held = 0;  // workers it held that have not ended
};

HungFolder& hungFolder()
{
    static HungFolder* const hung = new HungFolder;
    return *hung;
}

void waitWhileHung(Worker& held, HangAt at)
{
    HungFolder& hung = hungFolder();
    std::unique_lock lock(hung.guard);
    if (hung.folder != held.folder || hung.at != at) {
        return;
    }
    hung.held += held.held ? 0 : 1;
    held.held = true;
    hung.changed.wait(lock, [&] { return hung.folder != held.folder; });
}

void endHeld(const Worker& ended)
{
    HungFolder& hung = hungFolder();
    {
        const std::lock_guard lock(hung.guard);
        hung.held -= ended.held ? 1 : 0;
    }
    hung.changed.notify_all();
}

// True when a file may be renamed or removed now: always on the start's
// thread; on a worker, while its start still waits for it. A worker given
// up on changes nothing more, so that the next start finds what it found
// and tells it.
bool mayChange()
{
    if (!worker) {
        return true;
    }
    waitWhileHung(*worker, HangAt::changing);
    return !worker->givenUp;
}

// A path as the person reads it, control characters shown as '?'.
std::string printable(const std::string& path)
{
    std::string shown;
    for (const char c : path) {
        shown.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
    }
    return shown;
}

bool listed(const std::vector<std::string>& entries, const std::string& entry)
{
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// Tells the person, on the standard error, what start-up found and left
// where it is, once however often it is found.
void reportLeftAlone(const std::string& path, std::string_view why)
{
    const std::string shown = printable(path);
    if (worker) {
        worker->told.leftAlone.emplace_back(shown, why);
        return;
    }
    const std::string entry = cp1252::fromFileName(shown) + ": " + std::string(why);
    if (startReport && listed(startReport->leftAlone, entry)) {
        return;
    }
    std::fprintf(stderr, "morvetin: start-up left %s where it is: %.*s\n", shown.c_str(), static_cast<int>(why.size()),
                 why.data());
    if (startReport) {
        startReport->leftAlone.push_back(entry);
    }
}

void reportKept(const fs::path& path)
{
    if (worker) {
        worker->told.kept.push_back(path);
        return;
    }
    const std::string entry = cp1252::fromFileName(printable(path.string()));
    if (startReport && !listed(startReport->kept, entry)) {
        startReport->kept.push_back(entry);
    }
}

std::string_view kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return S_ISREG(mode) ? "a file" : "a device";
}

// True for a regular file in `folder`; anything else of that name is
// reported, a missing entry is not.
bool isOwnKind(int folder, const std::string& name, const fs::path& shown)
{
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reportLeftAlone(shown.string(), std::string(kindOf(info.st_mode)) + ", not a file of the program's own");
    }
    return S_ISREG(info.st_mode);
}

// ---- saves of several files ----

// Which file a name stands for: on a disk that ignores letter case, two
// names may stand for one file.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

// `folder` is a folder's descriptor (-1 for one that did not open) or
// AT_FDCWD for a full path.
std::optional<FileId> fileIdAt(int folder, const std::string& name)
{
    struct stat info {};
    if (folder == -1 || ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileId{info.st_dev, info.st_ino};
}

// Removes an old file a save takes the place of, unless it is one of the
// files the save has put in place; true when it removed it.
bool removeReplacedAt(int folder, const std::string& name, const std::vector<FileId>& saved)
{
    const std::optional<FileId> id = fileIdAt(folder, name);
    return id && std::find(saved.begin(), saved.end(), *id) == saved.end() && ::unlinkat(folder, name.c_str(), 0) == 0;
}

// The journal of a save, in place and held by the save until it is done.
struct Journal {
    fs::path path;
    int hold = -1;
};

// A journal lists its save's temporaries by their names below the root,
// each ended by a NUL; it is never longer than this.
constexpr std::size_t kJournalLimit = 64 * 1024;

// The names below the root a journal lists.
struct JournalNames {
    std::vector<std::string> temporaries;
    std::vector<std::string> replaced;
};

// Writes the journal whole (temporary, sync, rename), so that a journal
// in place always lists the whole save.
std::optional<Journal> writeJournal(const JournalNames& names)
{
    std::string entries;
    for (const std::string& temporary : names.temporaries) {
        entries.append(temporary).push_back('\0');
    }
    if (!names.replaced.empty()) {
        entries.push_back('\0');
    }
    for (const std::string& old : names.replaced) {
        entries.append(old).push_back('\0');
    }
    std::string name = (root() / kJournalName).string();
    name.append(kUniqueSuffix);
    const int reserved = ::mkostemp(name.data(), O_CLOEXEC);  // an empty journal asks for nothing
    if (reserved < 0) {
        return std::nullopt;
    }
    ::close(reserved);
    std::optional<Pending> pending = writeBeside(name, bytesOf(entries), entries.size());
    if (!pending || ::rename(pending->temporary.c_str(), name.c_str()) != 0) {
        if (pending) {
            discard(*pending);
        }
        ::unlink(name.c_str());
        return std::nullopt;
    }
    syncFolder(folderOf(name));
    return Journal{name, pending->fd};
}

void killWhenAsked(int renamed)
{
    if (renamed == killAfterRenames) {
        ::raise(SIGKILL);
    }
}

// One entry a journal lists: its folder, opened within the root, and its
// name there.
struct Listed {
    Descriptor folder;
    std::string name;
    std::string folderName;  // below the root, each part ended by '/'
};

// What a journal lists: the temporaries to put in place and the old files
// to remove after them.
struct ListedSave {
    std::vector<Listed> temporaries;
    std::vector<Listed> replaced;
};

std::string folderNameOf(const std::vector<std::string>& parts)
{
    std::string folderName;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        folderName.append(parts[i]).push_back('/');
    }
    return folderName;
}

// Opens the folder of one entry within the root; an error saying why when
// it lies behind a symbolic link, or names a temporary that is not a file
// (an old file to remove that is none is left where it is).
std::optional<Listed> openListed(int rootFolder, std::vector<std::string> parts, bool temporary, std::string& why)
{
    Listed entry{Descriptor(), parts.back(), folderNameOf(parts)};
    parts.pop_back();
    entry.folder = openFolderWithin(rootFolder, parts);
    struct stat info {};
    const bool folderOk = entry.folder.valid() || errno == ENOENT;
    if (!folderOk || (temporary && entry.folder.valid() &&
                      ::fstatat(entry.folder.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      !S_ISREG(info.st_mode))) {
        why = "it names a path through a symbolic link or an entry that is not a file";
        return std::nullopt;
    }
    return entry;
}

// Why a temporary a journal lists may not be put in place, "" when it may.
std::string temporaryDefect(const std::vector<std::string>& parts)
{
    const std::string owner = ownerName(parts.back(), kTemporaryMark);
    if (!std::all_of(parts.begin(), parts.end(), isPlainName) || owner.empty()) {
        return "it names a file that is not a temporary of the program's own inside the root";
    }
    return isReservedName(owner) ? "it would put a file in place as " + owner + ", a name the program keeps for itself"
                                 : "";
}

// Why an old file a journal lists may not be removed, "" when it may: it is
// a plain file name beside one of the save's own files, and no name the
// program keeps for itself.
std::string replacedDefect(const std::vector<std::string>& parts, const std::vector<Listed>& temporaries)
{
    const std::string folderName = folderNameOf(parts);
    const bool beside = std::any_of(temporaries.begin(), temporaries.end(),
                                    [&folderName](const Listed& temporary) { return temporary.folderName == folderName; });
    if (!std::all_of(parts.begin(), parts.end(), isPlainName) || !beside) {
        return "it would remove a file that lies beside none of the files it saves";
    }
    return isReservedName(parts.back()) ? "it would remove " + parts.back() + ", a name the program keeps for itself"
                                        : "";
}

// The entries a journal lists, each in its folder inside the root; an
// error saying why when it lists anything else, would put a file in place
// under a name the program keeps for itself or remove a file that is not
// beside the save's own.
std::optional<ListedSave> readJournal(int rootFolder, const std::string& entries, std::string& why)
{
    ListedSave listed;
    bool replacedPart = false;
    for (std::size_t from = 0, end = 0; why.empty() && from < entries.size(); from = end + 1) {
        end = entries.find('\0', from);
        if (end == from && !replacedPart) {
            replacedPart = true;
            continue;
        }
        std::vector<std::string> parts = componentsOf(std::string_view(entries).substr(from, end - from));
        why = replacedPart ? replacedDefect(parts, listed.temporaries) : temporaryDefect(parts);
        if (!why.empty()) {
            break;
        }
        if (std::optional<Listed> entry = openListed(rootFolder, std::move(parts), !replacedPart, why)) {
            (replacedPart ? listed.replaced : listed.temporaries).push_back(std::move(*entry));
        }
    }
    if (why.empty() && replacedPart && listed.replaced.empty()) {
        why = "it names a file with an empty name";
    }
    if (!why.empty()) {
        return std::nullopt;
    }
    return listed;
}

// Why a journal's bytes are no whole journal, "" when they are.
std::string journalDefect(const std::optional<Bytes>& bytes, const std::string& entries)
{
    if (!bytes) {
        return "it cannot be read";
    }
    if (entries.size() > kJournalLimit) {
        return "it is too long for a journal";
    }
    return !entries.empty() && entries.back() != '\0' ? "it is cut short" : "";
}

// The temporaries of the journals start-up leaves (one an older build
// wrote among them) stay where they are, for the person or a later build
// to finish the save with.
struct LeftJournals {
    std::set<std::string> temporaries;  // their names, wherever they lie
    bool unread = false;                // one could not be read: every temporary stays
};

// Notes the temporaries a journal left alone names, in whatever form it
// names them (the last part of each entry).
void noteTemporariesOf(const std::optional<Bytes>& bytes, const std::string& entries, LeftJournals& left)
{
    left.unread = left.unread || !bytes || entries.size() > kJournalLimit;
    for (std::size_t from = 0; from < entries.size();) {
        const std::size_t end = std::min(entries.find('\0', from), entries.size());
        const std::string_view entry = std::string_view(entries).substr(from, end - from);
        const std::string_view name = entry.substr(entry.rfind('/') + 1);
        if (!ownerName(name, kTemporaryMark).empty()) {
            left.temporaries.emplace(name);
        }
        from = end + 1;
    }
}

// Completes the save a journal lists: every temporary still there goes in
// place. A journal that lists anything but temporaries inside the root is
// left as it is, and so are the temporaries it names.
void finishSave(int rootFolder, const std::string& name, LeftJournals& left)
{
    const fs::path shown = root() / name;
    if (!isOwnKind(rootFolder, name, shown)) {
        return;
    }
    Descriptor hold(openRegular(rootFolder, name.c_str()));
    if (!hold.valid()) {
        left.unread = true;
        reportLeftAlone(shown.string(), "it cannot be read");
        return;
    }
    if (::flock(hold.get(), LOCK_EX | LOCK_NB) != 0) {
        return;  // a running save holds it and its temporaries
    }
    const std::optional<Bytes> bytes = readFrom(hold.get(), 0, kJournalLimit + 1);
    const std::string entries = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    std::string why = journalDefect(bytes, entries);
    const std::optional<ListedSave> listed = readJournal(rootFolder, entries, why);
    if (!listed) {
        noteTemporariesOf(bytes, entries, left);
        reportLeftAlone(shown.string(), why);
        return;
    }
    std::vector<FileId> saved;
    for (const Listed& entry : listed->temporaries) {
        const std::string owner = ownerName(entry.name, kTemporaryMark);
        const int folder = entry.folder.get();
        if (folder >= 0 && ::renameat(folder, entry.name.c_str(), folder, owner.c_str()) == 0) {
            ::fsync(folder);
        }
        if (const std::optional<FileId> id = fileIdAt(folder, owner)) {
            saved.push_back(*id);
        }
    }
    for (const Listed& old : listed->replaced) {
        if (removeReplacedAt(old.folder.get(), old.name, saved)) {
            ::fsync(old.folder.get());
        }
    }
    ::unlinkat(rootFolder, name.c_str(), 0);
    ::fsync(rootFolder);
}

// ---- files kept aside ----

// What a file kept beside its owner is, in its name.
constexpr std::string_view kBeforeOverwrite = "before overwrite";
constexpr std::string_view kUnsavedLabel = "unsaved";

// The name a file kept for the person takes beside its owner: with
// `label` "before overwrite", "run (before overwrite).log", then
// "run (before overwrite 2).log"...
std::string keptName(const std::string& owner, std::string_view label, int variant)
{
    const std::size_t dot = owner.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? owner.substr(0, dot) : owner;
    const std::string extension = hasExtension ? owner.substr(dot) : std::string();
    const std::string number = variant == 1 ? "" : " " + std::to_string(variant);
    return stem + " (" + std::string(label) + number + ")" + extension;
}

bool sameContent(int first, int second)
{
    constexpr std::size_t kChunk = 1 << 20;
    for (long long offset = 0;; offset += kChunk) {
        const std::optional<Bytes> a = readFrom(first, offset, kChunk);
        const std::optional<Bytes> b = readFrom(second, offset, kChunk);
        if (!a || !b || *a != *b) {
            return false;
        }
        if (a->size() < kChunk) {
            return true;
        }
    }
}

// True when the file of `owner` is the file `old` itself, or a whole copy
// of it: an overwrite was cut short before its new content got in place,
// or the owner holds the records kept beside it.
bool ownerIsTheOldFile(int folder, const std::string& owner, int old)
{
    struct stat oldInfo {};
    struct stat ownerInfo {};
    if (::fstat(old, &oldInfo) != 0 || ::fstatat(folder, owner.c_str(), &ownerInfo, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(ownerInfo.st_mode)) {
        return false;
    }
    if (oldInfo.st_dev == ownerInfo.st_dev && oldInfo.st_ino == ownerInfo.st_ino) {
        return true;
    }
    const Descriptor current(openRegular(folder, owner.c_str()));
    return current.valid() && oldInfo.st_size == ownerInfo.st_size && sameContent(old, current.get());
}

// A file kept for the person takes a name beside its owner that says
// what it is. False, and reported, when it cannot.
bool keepBeside(int folder, const std::string& name, const std::string& owner, const fs::path& shown,
                std::string_view label)
{
    for (int variant = 1; variant < 1000; ++variant) {
        const std::string kept = keptName(owner, label, variant);
        if (!mayChange()) {
            return false;
        }
        if (!failsAs(WriteFault::readOnly, EROFS) && renameToFreeName(folder, name.c_str(), folder, kept.c_str())) {
            reportKept(shown.parent_path() / kept);
            return true;
        }
        if (errno != EEXIST) {
            reportLeftAlone(shown.string(), std::strerror(errno));
            return false;
        }
    }
    reportLeftAlone(shown.string(), "no free name to keep it under");
    return false;
}

// True, and reported, when the file kept beside `owner` (a file kept
// aside, unsaved records) is kept for a name the program keeps for itself:
// it is no person's file and stays as it is.
bool ownedByReservedName(const std::string& owner, const fs::path& shown)
{
    if (isReservedName(owner)) {
        reportLeftAlone(shown.string(), "it is kept for " + owner + ", a name the program keeps for itself");
    }
    return isReservedName(owner);
}

// True when `done` (an operation on `name`) succeeded; else reports the
// system's reason.
bool doneOrReported(bool done, const fs::path& shown)
{
    if (!done) {
        reportLeftAlone(shown.string(), std::strerror(errno));
    }
    return done;
}

// A file kept aside by a write nobody settled: when the write's file is
// missing the old one goes back; when the write's file is the old one
// still, the copy goes; else both stay, the old one under a name that says
// what it is. False when the folder refused the change: it stays for a
// later try. A file held by a running program, or left alone for good, is
// none of this start's to settle.
bool settleAside(int folder, const std::string& name, const fs::path& shown)
{
    const std::string owner = ownerName(name, kAsideMark);
    if (!isOwnKind(folder, name, shown) || ownedByReservedName(owner, shown)) {
        return true;
    }
    const Descriptor hold(takeHold(folder, name.c_str()));
    if (!hold.valid()) {
        return true;
    }
    struct stat info {};
    bool settled = false;
    if (::fstatat(folder, owner.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        settled = mayChange() && doneOrReported(!failsAs(WriteFault::readOnly, EROFS) &&
                                                    ::renameat(folder, name.c_str(), folder, owner.c_str()) == 0,
                                                shown);
    } else if (ownerIsTheOldFile(folder, owner, hold.get())) {
        settled = mayChange() && doneOrReported(!failsAs(WriteFault::readOnly, EROFS) &&
                                                    ::unlinkat(folder, name.c_str(), 0) == 0,
                                                shown);
    } else {
        settled = keepBeside(folder, name, owner, shown, kBeforeOverwrite);
    }
    ::fsync(folder);
    return settled;
}

// Records of a file that is not there take its name; records its file
// holds already go, as the file keeps them. False when neither is so, or
// the folder refused, with nothing changed.
bool keepAsOwnFile(int folder, const std::string& name, const std::string& owner, const fs::path& shown, int copy)
{
    struct stat info {};
    const bool missing = ::fstatat(folder, owner.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    if (!missing && !ownerIsTheOldFile(folder, owner, copy)) {
        return false;
    }
    if (!mayChange() || failsAs(WriteFault::readOnly, EROFS)) {
        return false;
    }
    if (missing ? !renameToFreeName(folder, name.c_str(), folder, owner.c_str())
                : ::unlinkat(folder, name.c_str(), 0) != 0) {
        return false;
    }
    reportKept(shown.parent_path() / owner);
    return true;
}

// Records nobody decided about are kept under their file's name when it is
// free or holds them already, else beside their file under a name that
// says what they are. False as for a file kept aside.
bool settleUnsaved(int folder, const std::string& name, const fs::path& shown)
{
    const std::string owner = ownerName(name, kUnsavedMark);
    if (!isOwnKind(folder, name, shown) || ownedByReservedName(owner, shown)) {
        return true;
    }
    const Descriptor hold(takeHold(folder, name.c_str()));
    if (!hold.valid()) {
        return true;
    }
    const bool settled = keepAsOwnFile(folder, name, owner, shown, hold.get()) ||
                         keepBeside(folder, name, owner, shown, kUnsavedLabel);
    ::fsync(folder);
    return settled;
}

// The old file of an overwrite, under its second name and held.
struct KeptAside {
    fs::path path;
    int hold = -1;
};

fs::path asideNameOf(const fs::path& target, std::string_view unique)
{
    return folderOf(target) / ("." + target.filename().string() + std::string(kAsideMark) + std::string(unique));
}

// A disk without hard links gets a whole copy of the old file, written as
// a temporary and only then given its second name.
std::optional<KeptAside> copyAside(const fs::path& target, int old, std::string_view unique)
{
    const std::optional<Bytes> bytes = readFrom(old, 0, std::numeric_limits<std::size_t>::max());
    std::optional<Pending> copy = bytes ? writeBeside(target, bytes->data(), bytes->size()) : std::nullopt;
    if (!copy) {
        return std::nullopt;
    }
    const fs::path path = asideNameOf(target, unique);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 || ::rename(copy->temporary.c_str(), path.c_str()) != 0) {
        discard(*copy);
        return std::nullopt;
    }
    syncFolder(folderOf(target));
    return KeptAside{path, copy->fd};
}

// Gives the old file a second name and holds it, so that no other
// program's start takes it for one left by a crash.
std::optional<KeptAside> keepAside(const fs::path& target, std::string_view unique)
{
    Descriptor hold(takeHold(AT_FDCWD, target.c_str()));
    if (!hold.valid()) {
        return std::nullopt;
    }
    const fs::path path = asideNameOf(target, unique);
    if (linkFile(AT_FDCWD, target.c_str(), AT_FDCWD, path.c_str()) == 0) {
        return KeptAside{path, hold.release()};
    }
    return refusedByFileSystem(errno) ? copyAside(target, hold.get(), unique) : std::nullopt;
}

// A disk that refuses to grow a file in place (fusefat) takes the whole
// file written anew with the bytes in place.
bool writeSpliced(const fs::path& target, int fd, long long offset, std::string_view bytes)
{
    std::optional<Bytes> content = readFrom(fd, 0, std::numeric_limits<std::size_t>::max());
    const std::size_t from = static_cast<std::size_t>(offset);
    if (!content) {
        return false;
    }
    content->resize(std::max(content->size(), from + bytes.size()));
    std::copy(bytes.begin(), bytes.end(), content->begin() + static_cast<std::ptrdiff_t>(from));
    return replaceFile(target, content->data(), content->size());
}

// ---- the walk of start-up ----

std::vector<std::string> namesIn(int folder)
{
    std::vector<std::string> names;
    DIR* listing = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!listing) {
        return names;
    }
    ::rewinddir(listing);  // the copy of the descriptor shares its place in the folder
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(listing);
    return names;
}

// The walk of start-up stays in the folders the program writes to: the
// root and the data folder (the person's choice of place, on any disk,
// which may be a symbolic link), each on its own file system, and the
// folders below them to this depth below the root (data/2024/customer/a).
constexpr int kSweepDepth = 4;

bool isLeftoverName(std::string_view name)
{
    return !ownerName(name, kAsideMark).empty() || !ownerName(name, kUnsavedMark).empty() ||
           !ownerName(name, kTemporaryMark).empty();
}

// Opens the folder `name` in `folder`, `depth` levels below the root, for
// the walk: none when it is too deep, no folder, named as a leftover, a
// symbolic link (but the data folder below the root) or on another file
// system than `folder` (but the data folder).
Descriptor openToSweep(int folder, const std::string& name, int depth)
{
    if (isLeftoverName(name) || depth >= kSweepDepth) {
        return Descriptor();
    }
    const bool dataFolder = depth == 0 && name == kDataFolder;
    if (dataFolder && !answers(root() / kDataFolder)) {
        return Descriptor();
    }
    const int follow = dataFolder ? 0 : O_NOFOLLOW;
    Descriptor below(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow));
    struct stat above {};
    struct stat inside {};
    const bool sameDisk = below.valid() && ::fstat(folder, &above) == 0 && ::fstat(below.get(), &inside) == 0 &&
                          above.st_dev == inside.st_dev;
    return dataFolder || sameDisk ? std::move(below) : Descriptor();
}

// Settles the files kept aside and the unsaved records among `names` in
// `folder`. False when one of them could not be settled now.
bool settleKept(int folder, const std::vector<std::string>& names, const fs::path& shown)
{
    bool settled = true;
    for (const std::string& name : names) {
        if (!ownerName(name, kAsideMark).empty()) {
            settled = settleAside(folder, name, shown / name) && settled;
        }
    }
    for (const std::string& name : names) {
        if (!ownerName(name, kUnsavedMark).empty()) {
            settled = settleUnsaved(folder, name, shown / name) && settled;
        }
    }
    return settled;
}

// Removes the stale temporaries among `names` in `folder` that no journal
// left alone names. Returns how many were removed.
int removeStaleTemporaries(int folder, const std::vector<std::string>& names, const fs::path& shown,
                           const LeftJournals& left)
{
    int removed = 0;
    for (const std::string& name : names) {
        const bool listed = left.unread || left.temporaries.contains(name);
        if (!ownerName(name, kTemporaryMark).empty() && isOwnKind(folder, name, shown / name) && !listed) {
            removed += mayChange() && removeWhenStale(folder, name.c_str()) ? 1 : 0;
        }
    }
    return removed;
}

// Settles what crashes left in `folder` and the folders below it, `depth`
// levels below the root. Returns how many temporaries were removed.
int sweepFolder(int folder, const fs::path& shown, int depth, const LeftJournals& left)
{
    std::vector<std::string> names = namesIn(folder);
    std::sort(names.begin(), names.end());
    settleKept(folder, names, shown);
    int removed = removeStaleTemporaries(folder, names, shown, left);
    for (const std::string& name : names) {
        const Descriptor below(openToSweep(folder, name, depth));
        if (below.valid()) {
            removed += sweepFolder(below.get(), shown / name, depth + 1, left);
        }
    }
    return removed;
}

// True when the walk of start-up goes into the folder of `file`: it lies
// inside the root, no deeper than the walk goes, and each folder on its
// way is one the walk opens.
bool reachedByTheWalk(const fs::path& file)
{
    const std::optional<std::string> name = nameBelowRoot(file);
    Descriptor folder = name ? openRoot() : Descriptor();
    const std::vector<std::string> parts = name ? componentsOf(*name) : std::vector<std::string>{};
    for (std::size_t depth = 0; depth + 1 < parts.size() && folder.valid(); ++depth) {
        folder = openToSweep(folder.get(), parts[depth], static_cast<int>(depth));
    }
    return folder.valid();
}

// ---- files the walk does not reach ----

// The walk of start-up does not reach a file outside the root, nor one
// too deep or on another disk inside it: a save there, and a start that
// finds a note of it, settle what a kill left of earlier writes of that
// file (in its folder `folder`, shown as `shownFolder`) as the walk does.
// False when something kept there could not be settled now.
bool settleLeftoversOf(int folder, const std::string& own, const fs::path& shownFolder)
{
    std::vector<std::string> names;
    for (std::string& name : namesIn(folder)) {
        if (ownerName(name, kAsideMark) == own || ownerName(name, kUnsavedMark) == own ||
            ownerName(name, kTemporaryMark) == own) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    const bool settled = settleKept(folder, names, shownFolder);
    removeStaleTemporaries(folder, names, shownFolder, LeftJournals{});
    return settled;
}

// A file as a write found it: its size and a fingerprint of its content
// (64-bit FNV-1a), so that a start knows the file again on the disk it is
// on and tells it from another disk's file of the same name.
struct FileFingerprint {
    long long size = 0;
    std::uint64_t content = 0;
    bool operator==(const FileFingerprint&) const = default;
};

std::optional<FileFingerprint> fingerprintOf(int fd)
{
    constexpr std::uint64_t kOffsetBasis = 14695981039346656037ULL;
    constexpr std::uint64_t kPrime = 1099511628211ULL;
    constexpr std::size_t kChunk = 1 << 20;
    FileFingerprint print{0, kOffsetBasis};
    for (;;) {
        const std::optional<Bytes> chunk = readFrom(fd, print.size, kChunk);
        if (!chunk) {
            return std::nullopt;
        }
        for (const std::uint8_t byte : *chunk) {
            print.content = (print.content ^ byte) * kPrime;
        }
        print.size += static_cast<long long>(chunk->size());
        if (chunk->size() < kChunk) {
            return print;
        }
    }
}

std::optional<FileFingerprint> fingerprintOf(int folder, const std::string& name)
{
    const Descriptor file(openRegular(folder, name.c_str()));
    return file.valid() ? fingerprintOf(file.get()) : std::nullopt;
}

// A note holds the file's full path ended by a NUL, then entries, each a
// key and its value ended by a NUL:
// - kUniqueEntry: the six characters that name what the note's write makes
//   beside the file (".NAME.morvetin-tmp-", "-aside-" or "-unsaved-" and
//   them);
// - kFileEntry: the size and the fingerprint (hexadecimal) of the file as
//   the write found it; none when there was no file.
// A note of an older build holds the path alone, or the path and its
// folder's device and inode numbers, which say nothing here: every disk
// mounted in turn at one mount point may have the same ones.
constexpr std::string_view kUniqueEntry = "unique=";
constexpr std::string_view kFileEntry = "file=";

std::string fileEntryText(const FileFingerprint& print)
{
    char content[17];
    std::snprintf(content, sizeof content, "%016llx", static_cast<unsigned long long>(print.content));
    return std::string(kFileEntry) + std::to_string(print.size) + " " + content;
}

// Takes a whole number in `base` off the start of `text`, with the space
// after it; the `last` one runs to the end of `text`. None for anything
// else.
template <typename Number>
std::optional<Number> numberIn(std::string_view& text, int base, bool last)
{
    Number number{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number, base);
    if (error != std::errc() || stop == text.data() || (last ? stop != end : (stop == end || *stop != ' '))) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()) + (last ? 0 : 1));
    return number;
}

std::optional<FileFingerprint> fileEntryFrom(std::string_view text)
{
    const std::optional<long long> size = numberIn<long long>(text, 10, false);
    const std::optional<std::uint64_t> content =
        size && *size >= 0 ? numberIn<std::uint64_t>(text, 16, true) : std::nullopt;
    return content ? std::optional(FileFingerprint{*size, *content}) : std::nullopt;
}

// An older build's entry: the device and the inode numbers of the folder.
bool isOlderFolderEntry(std::string_view text)
{
    return numberIn<unsigned long long>(text, 10, false) && numberIn<unsigned long long>(text, 10, true);
}

// Notes a file the walk of start-up does not reach in the root, before
// anything the next start must settle is made beside it, and holds the
// note. Its write names what it makes beside the file with the note's own
// six unique characters (uniqueOfNote). None for a file the walk reaches,
// and when the note cannot be written: a later save of the file still
// settles it.
Held noteOutside(const fs::path& target)
{
    if (!answers(root()) || reachedByTheWalk(target)) {
        return {};
    }
    std::string name = (root() / kNoteName).string();
    name.append(kUniqueSuffix);
    Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return {};
    }
    std::string entry = fs::absolute(target).lexically_normal().string();
    entry.push_back('\0');
    entry.append(kUniqueEntry).append(uniqueSuffixOf(name)).push_back('\0');
    if (const std::optional<FileFingerprint> print = fingerprintOf(AT_FDCWD, target.string())) {
        entry.append(fileEntryText(*print)).push_back('\0');
    }
    ::flock(fd.get(), LOCK_EX | LOCK_NB);
    if (!writeAll(fd.get(), bytesOf(entry), entry.size()) || ::fsync(fd.get()) != 0) {
        ::unlink(name.c_str());
        return {};
    }
    syncFolder(root());
    return Held(name, fd.release());
}

// The six characters that name what the write of a note makes beside its
// file; none without a note, when the write picks its own.
std::string uniqueOfNote(const Held& note) { return note.empty() ? std::string() : uniqueSuffixOf(note.path().string()); }

// What a note names: the file, the six characters of what its write made
// beside it and the file as the write found it (an older build's note
// names the file alone).
struct Note {
    fs::path file;
    std::string unique;
    std::optional<FileFingerprint> found;
};

// Takes one entry after the path into `note`; false for one no build wrote.
bool readNoteEntry(std::string_view entry, Note& note)
{
    if (entry.starts_with(kUniqueEntry)) {
        note.unique = entry.substr(kUniqueEntry.size());
        const auto letterOrDigit = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
        return note.unique.size() == kUniqueSuffix.size() &&
               std::all_of(note.unique.begin(), note.unique.end(), letterOrDigit);
    }
    if (entry.starts_with(kFileEntry)) {
        note.found = fileEntryFrom(entry.substr(kFileEntry.size()));
        return note.found.has_value();
    }
    return isOlderFolderEntry(entry);
}

// The note's file is "" for a note cut short before anything was made
// outside; none, with `why` set, for one that names no file of a folder.
std::optional<Note> readNote(int note, std::string& why)
{
    const std::optional<Bytes> bytes = readFrom(note, 0, kNoteLimit + 1);
    if (!bytes) {
        why = "it cannot be read";
        return std::nullopt;
    }
    const std::string entries(bytes->begin(), bytes->end());
    if (entries.empty() || entries.back() != '\0') {
        return Note{};
    }
    Note read;
    bool known = true;
    for (std::size_t from = 0, end = 0; known && from < entries.size(); from = end + 1) {
        end = entries.find('\0', from);
        const std::string_view entry = std::string_view(entries).substr(from, end - from);
        if (from == 0) {
            read.file = std::string(entry);
        } else {
            known = readNoteEntry(entry, read);
        }
    }
    const std::vector<std::string> parts = componentsOf(read.file.relative_path().string());
    if (!known || !read.file.is_absolute() || !std::all_of(parts.begin(), parts.end(), isPlainName)) {
        why = "it names no file of a folder";
        return std::nullopt;
    }
    return read;
}

// Removes a file a note's write made beside its file (named with `mark`),
// then the note, so that a kill in between leaves something of the note's
// own beside the file for the next start to know its folder by: the file
// first takes the name of the write's temporary, which a start removes.
void removeWithItsNote(Held& made, std::string_view mark, Held& note)
{
    const std::string name = made.path().filename().string();
    const fs::path temporary =
        made.empty() || note.empty()
            ? fs::path()
            : made.path().parent_path() /
                  ("." + ownerName(name, mark) + std::string(kTemporaryMark) + uniqueSuffixOf(name));
    const bool renamed =
        !temporary.empty() && renameToFreeName(AT_FDCWD, made.path().c_str(), AT_FDCWD, temporary.c_str());
    if (!renamed) {
        made.remove();
    }
    note.remove();
    if (renamed) {
        ::unlink(temporary.c_str());
        made.letGo();
    }
}

// ---- settling the folders notes name, each on a worker ----

// A folder outside the root that has not answered in this time (a network
// share whose server is down) keeps its notes for a later start.
constexpr std::chrono::seconds kFolderAnswerTime{3};

// What became of a note's file.
enum class Outcome {
    noAnswer,   // its folder did not answer in time
    away,       // its folder cannot be reached, or another stands in its place
    settled,    // what a kill left beside it is settled: the note goes
    unsettled,  // something beside it cannot be settled now
};

// A note's file in its folder, and what became of it.
struct NotedFile {
    std::string name;
    std::string unique;                     // "" in an older build's note
    std::optional<FileFingerprint> found;  // as its write found it
    Outcome outcome = Outcome::noAnswer;
};

// A folder the notes of a start name, settled on a worker of its own with
// plain file-system calls. Its start takes the outcome once `done` is set
// within the folder's answer time; after that the worker is abandoned, and
// it makes no change more once it sees so.
struct FolderJob {
    fs::path folder;
    std::vector<NotedFile> files;
    Told told;
    std::atomic<bool> abandoned = false;
    std::promise<void> done;     // set by the worker
    std::future<void> answered;  // read by the start
};

// True when `names` hold the file `own` or something a write of it left.
bool holdsFileOrLeftovers(const std::vector<std::string>& names, const std::string& own)
{
    return std::any_of(names.begin(), names.end(), [&own](const std::string& name) {
        return name == own || ownerName(name, kAsideMark) == own || ownerName(name, kUnsavedMark) == own ||
               ownerName(name, kTemporaryMark) == own;
    });
}

// True when `names` hold something the note's own write made beside its
// file: its temporary, the old file kept aside or the unsaved records.
bool holdsWhatItsWriteMade(const std::vector<std::string>& names, const NotedFile& file)
{
    return std::any_of(names.begin(), names.end(), [&file](const std::string& name) {
        const auto made = [&](std::string_view mark) {
            return ownerName(name, mark) == file.name && name.ends_with(file.unique);
        };
        return made(kTemporaryMark) || made(kAsideMark) || made(kUnsavedMark);
    });
}

// True when the folder holds the note's own: what its write made, or the
// file whole as the write found it. Numbers of the folder prove nothing:
// another disk at the same mount point may have the same ones, and a
// disk mounted again other ones. An older build's note, which names the
// file alone, takes the file or anything a write of it left for its own.
bool holdsItsOwn(int folder, const NotedFile& file, const std::vector<std::string>& names)
{
    if (file.unique.empty()) {
        return holdsFileOrLeftovers(names, file.name);
    }
    return holdsWhatItsWriteMade(names, file) || (file.found && fingerprintOf(folder, file.name) == file.found);
}

// A folder that holds nothing of the note's own (an empty mount point,
// another disk mounted there) is not the one it was written for, and
// nothing in it changes.
Outcome settleNotedFile(int folder, const fs::path& shownFolder, const NotedFile& file,
                        const std::vector<std::string>& names)
{
    if (!holdsItsOwn(folder, file, names)) {
        return Outcome::away;
    }
    return settleLeftoversOf(folder, file.name, shownFolder) ? Outcome::settled : Outcome::unsettled;
}

void settleFolder(FolderJob& job)
{
    Worker self{job.folder, job.told, job.abandoned};
    waitWhileHung(self, HangAt::opening);
    const Descriptor folder(::open(job.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::vector<std::string> names = folder.valid() ? namesIn(folder.get()) : std::vector<std::string>{};
    worker = &self;
    for (NotedFile& file : job.files) {
        if (job.abandoned) {
            break;
        }
        file.outcome = folder.valid() ? settleNotedFile(folder.get(), job.folder, file, names) : Outcome::away;
    }
    worker = nullptr;
    endHeld(self);
}

// A note being settled: its name in the root, held until its folder's
// outcome is taken, and its job.
struct PendingNote {
    std::string name;
    Descriptor hold;
    fs::path file;
    std::shared_ptr<FolderJob> job;
    std::size_t index = 0;  // of its file in the job
};

// What a start settles on workers, from its beginning to its end.
struct NoteSettling {
    Descriptor root;
    std::vector<PendingNote> notes;
    std::vector<std::shared_ptr<FolderJob>> jobs;
    std::chrono::steady_clock::time_point began;
};
NoteSettling noteSettling;
std::chrono::milliseconds folderAnswerTime = kFolderAnswerTime;

// How long a start waits for `folder` to answer: not at all for one the
// test seam hangs, which answers only after its start gave up on it.
std::chrono::milliseconds answerTimeOf(const fs::path& folder)
{
    HungFolder& hung = hungFolder();
    const std::lock_guard lock(hung.guard);
    return hung.folder == folder ? std::chrono::milliseconds{0} : folderAnswerTime;
}

// Lets go of the notes a start holds, for a later start, and of their
// workers, which change nothing more.
void resetNoteSettling()
{
    for (const std::shared_ptr<FolderJob>& job : noteSettling.jobs) {
        job->abandoned = true;
    }
    noteSettling = NoteSettling();
}

void runOnWorker(const std::shared_ptr<FolderJob>& job)
{
    job->answered = job->done.get_future();
    try {
        std::thread([job] {
            settleFolder(*job);
            job->done.set_value();
        }).detach();
    } catch (const std::system_error&) {
        job->done.set_value();  // no worker: the folder did not answer
    }
}

// The job of `folder`, made for the first note naming it.
std::shared_ptr<FolderJob> jobFor(const fs::path& folder)
{
    for (const std::shared_ptr<FolderJob>& job : noteSettling.jobs) {
        if (job->folder == folder) {
            return job;
        }
    }
    noteSettling.jobs.push_back(std::make_shared<FolderJob>());
    noteSettling.jobs.back()->folder = folder;
    return noteSettling.jobs.back();
}

// Reads a note and gives its file to its folder's job; a note that names
// nothing made outside goes at once, one that cannot be read stays.
void takeNote(int rootFolder, const std::string& name)
{
    const fs::path shown = root() / name;
    if (!isOwnKind(rootFolder, name, shown)) {
        return;
    }
    Descriptor hold(takeHold(rootFolder, name.c_str()));
    if (!hold.valid()) {
        return;
    }
    std::string why;
    const std::optional<Note> note = readNote(hold.get(), why);
    if (!note) {
        reportLeftAlone(shown.string(), why);
        return;
    }
    if (note->file.empty()) {
        ::unlinkat(rootFolder, name.c_str(), 0);
        ::fsync(rootFolder);
        return;
    }
    const std::shared_ptr<FolderJob> job = jobFor(folderOf(note->file));
    job->files.push_back({note->file.filename().string(), note->unique, note->found});
    noteSettling.notes.push_back({name, std::move(hold), note->file, job, job->files.size() - 1});
}

void startSettlingNotes(int rootFolder, const std::vector<std::string>& names)
{
    noteSettling.root = Descriptor(::fcntl(rootFolder, F_DUPFD_CLOEXEC, 0));
    noteSettling.began = std::chrono::steady_clock::now();
    for (const std::string& name : names) {
        if (isRootEntryName(name, kNoteName)) {
            takeNote(rootFolder, name);
        }
    }
    for (const std::shared_ptr<FolderJob>& job : noteSettling.jobs) {
        runOnWorker(job);
    }
}

// Tells what a job that answered in time kept and left.
void tellJob(const FolderJob& job)
{
    for (const fs::path& kept : job.told.kept) {
        reportKept(kept);
    }
    for (const auto& [path, why] : job.told.leftAlone) {
        reportLeftAlone(path, why);
    }
}

// A settled note goes; any other stays for a later start, saying why.
void closeNote(const PendingNote& note, Outcome outcome)
{
    const std::string shown = (root() / note.name).string();
    const std::string file = note.file.string();
    switch (outcome) {
    case Outcome::settled:
        ::unlinkat(noteSettling.root.get(), note.name.c_str(), 0);
        ::fsync(noteSettling.root.get());
        return;
    case Outcome::away:
        reportLeftAlone(shown, "the folder of " + file + " cannot be reached now (its disk is out, or another disk " +
                                   "is in its place): put that disk back and start again to settle it, or delete " +
                                   note.name + " if that disk is not coming back");
        return;
    case Outcome::unsettled:
        reportLeftAlone(shown, "what it names beside " + file + " cannot be settled now");
        return;
    case Outcome::noAnswer:
        reportLeftAlone(shown, "the folder of " + file + " did not answer within " +
                                   std::to_string(kFolderAnswerTime.count()) + " seconds");
        return;
    }
}

// Takes what became of the notes' folders, waiting for each until its
// answer time after the start began; a job that did not answer by then is
// abandoned.
void endSettlingNotes()
{
    std::vector<std::shared_ptr<FolderJob>> answered;
    for (const std::shared_ptr<FolderJob>& job : noteSettling.jobs) {
        const auto deadline = noteSettling.began + answerTimeOf(job->folder);
        if (job->answered.wait_until(deadline) == std::future_status::ready) {
            answered.push_back(job);
            tellJob(*job);
        }
    }
    for (const PendingNote& note : noteSettling.notes) {
        const bool inTime = std::find(answered.begin(), answered.end(), note.job) != answered.end();
        closeNote(note, inTime ? note.job->files[note.index].outcome : Outcome::noAnswer);
    }
    resetNoteSettling();
}

std::string didNotAnswer()
{
    return "did not answer within " + std::to_string(kFolderAnswerTime.count()) + " seconds";
}

// The folders of `folders` that have not answered within their answer
// time, each opened and listed on a worker of its own as a folder a note
// names is (a missing one answers at once). A worker given up on is left to
// itself.
std::vector<fs::path> unansweredOf(const std::vector<fs::path>& folders)
{
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<FolderJob>> jobs;
    for (const fs::path& folder : folders) {
        jobs.push_back(std::make_shared<FolderJob>());
        jobs.back()->folder = folder;
        runOnWorker(jobs.back());
    }
    std::vector<fs::path> unanswered;
    for (const std::shared_ptr<FolderJob>& job : jobs) {
        if (job->answered.wait_until(began + answerTimeOf(job->folder)) != std::future_status::ready) {
            job->abandoned = true;
            unanswered.push_back(job->folder);
        }
    }
    return unanswered;
}

// Removes the notes of `target` that no running write holds and whose own
// (`names`, listed in its folder before a save settled it) was there.
void dropNotesSettledBy(const fs::path& target, int folder, const std::vector<std::string>& names)
{
    const Descriptor top = openRoot();
    const fs::path file = fs::absolute(target).lexically_normal();
    for (const std::string& name : top.valid() ? namesIn(top.get()) : std::vector<std::string>{}) {
        const Descriptor hold(isRootEntryName(name, kNoteName) ? takeHold(top.get(), name.c_str()) : -1);
        std::string why;
        const std::optional<Note> note = hold.valid() ? readNote(hold.get(), why) : std::nullopt;
        if (note && note->file == file &&
            holdsItsOwn(folder, NotedFile{file.filename().string(), note->unique, note->found}, names)) {
            ::unlinkat(top.get(), name.c_str(), 0);
        }
    }
}

void settleLeftoversOutside(const fs::path& target)
{
    if (reachedByTheWalk(target)) {
        return;
    }
    const Descriptor folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::vector<std::string> names = folder.valid() ? namesIn(folder.get()) : std::vector<std::string>{};
    if (folder.valid() && settleLeftoversOf(folder.get(), target.filename().string(), folderOf(target))) {
        dropNotesSettledBy(target, folder.get(), names);
    }
}

std::optional<Pending> writeBeside(const fs::path& target, const std::uint8_t* data, std::size_t count,
                                   std::string_view unique)
{
    if (refusedUnanswered(target) || !targetWritable(target) || failsAs(WriteFault::readOnly, EROFS)) {
        return std::nullopt;
    }
    settleLeftoversOutside(target);
    Pending pending{target, (folderOf(target) / ("." + target.filename().string())).string()};
    pending.temporary.append(kTemporaryMark);
    if (unique.empty()) {
        pending.temporary.append(kUniqueSuffix);
        pending.fd = ::mkostemp(pending.temporary.data(), O_CLOEXEC);
    } else {
        pending.temporary.append(unique);
        pending.fd = ::open(pending.temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    }
    if (pending.fd < 0) {
        return std::nullopt;
    }
    ::flock(pending.fd, LOCK_EX | LOCK_NB);
    // A disk without access rights (vfat, exFAT) refuses the mode.
    const bool modeSet = ::fchmod(pending.fd, kFileMode) == 0 || refusedByFileSystem(errno);
    if (!modeSet || !writeAll(pending.fd, data, count) || ::fsync(pending.fd) != 0) {
        discard(pending);
        return std::nullopt;
    }
    return pending;
}

std::optional<Bytes> readRange(std::string_view programPath, long long offset, std::size_t count)
{
    const fs::path path = map(programPath);
    if (offset < 0 || refusedUnanswered(path)) {
        return std::nullopt;
    }
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || !isRegular(fd.get())) {
        return std::nullopt;
    }
    return readFrom(fd.get(), offset, count);
}

// A path of the program's text below `folder` as it stands on disk:
// UTF-8, unless only a file under its bytes as they are exists (one that
// another program named in another encoding).
fs::path onDisk(const fs::path& folder, std::string_view programName)
{
    const fs::path utf8 = folder / cp1252::toUtf8(programName);
    const fs::path asBytes = folder / programName;
    std::error_code ignored;
    const bool asUtf8 =
        utf8 == asBytes || !answers(utf8) || fs::exists(utf8, ignored) || !fs::exists(asBytes, ignored);
    return asUtf8 ? utf8 : asBytes;
}

}  // namespace

fs::path root()
{
    const fs::path folder = rootPath();
    if (answers(folder)) {
        makeOwnerOnly(folder);
    }
    return folder;
}

void setRoot(const fs::path& path) { overriddenRoot = path; }

void lookWhetherRootAnswers()
{
    fs::path folder = rootPath().lexically_normal();
    if (!folder.has_filename()) {
        folder = folder.parent_path();  // a root named with a slash at its end
    }
    unansweredFolders.clear();
    for (const fs::path& unanswered : unansweredOf({folder, folder / kDataFolder})) {
        if (answers(unanswered)) {  // the data folder of a root that did not answer is the root's
            unansweredFolders.push_back(unanswered);
        }
    }
}

bool answers(const fs::path& path) { return unansweredFolderOf(path) == nullptr; }

void settleRootInEnvironment()
{
    const char* root = std::getenv("MORVETIN_ROOT");
    if (root == nullptr || *root == '\0' || fs::path(root).is_absolute()) {
        return;
    }
    std::error_code failed;
    const fs::path absolute = fs::absolute(root, failed);
    if (!failed) {
        ::setenv("MORVETIN_ROOT", absolute.lexically_normal().c_str(), 1);
    }
}

RootLock lockRoot()
{
    static int lockFd = -1;
    if (lockFd >= 0) {
        return {RootLock::State::ours, {}};
    }
    const fs::path lockFile = root() / kLockName;
    if (!answers(lockFile)) {
        return {RootLock::State::ours, {}};  // as a lock file that cannot be made
    }
    // Whatever else is there is never opened: a device might answer.
    struct stat info {};
    if (::lstat(lockFile.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return {RootLock::State::notAFile, kindOf(info.st_mode)};
    }
    Descriptor fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kFileMode));
    if (fd.valid() && ::fstat(fd.get(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return {RootLock::State::notAFile, kindOf(info.st_mode)};  // put there meanwhile
    }
    if (!fd.valid()) {
        return {RootLock::State::ours, {}};  // a lock file that cannot be made blocks nothing
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return {errno == EWOULDBLOCK ? RootLock::State::heldByAnother : RootLock::State::ours, {}};
    }
    lockFd = fd.release();
    return {RootLock::State::ours, {}};
}

fs::path map(std::string_view programPath)
{
    if (!underProgramRoot(programPath)) {
        return onDisk({}, withSlashes(programPath));
    }
    std::string_view rest = programPath.substr(kProgramRoot.size());
    while (!rest.empty() && isSeparator(rest.front())) {
        rest.remove_prefix(1);
    }
    return rest.empty() ? root() : onDisk(root(), withSlashes(rest));
}

bool makeFolder(std::string_view programPath)
{
    return noting([programPath] {
        const fs::path folder = map(programPath);
        return !refusedUnanswered(folder) && makeOwnerOnly(folder);
    });
}

std::string shownPath(std::string_view programPath)
{
    return cp1252::fromFileName(map(programPath).string());
}

bool isOtherDrivePath(std::string_view programPath)
{
    const bool drive = programPath.size() >= 2 && programPath[1] == ':' &&
                       std::isalpha(static_cast<unsigned char>(programPath[0]));
    return drive && !underProgramRoot(programPath);
}

std::optional<Bytes> readWhole(std::string_view programPath)
{
    return noting([programPath] { return readRange(programPath, 0, std::numeric_limits<std::size_t>::max()); });
}

bool writeWhole(std::string_view programPath, const Bytes& bytes)
{
    return noting([&] { return replaceFile(map(programPath), bytes.data(), bytes.size()); });
}

bool writeWhole(std::string_view programPath, std::string_view text)
{
    return noting([&] { return replaceFile(map(programPath), bytesOf(text), text.size()); });
}

bool writeNew(std::string_view programPath, const Bytes& bytes)
{
    return noting([&] {
        std::optional<Pending> pending = writeBeside(map(programPath), bytes.data(), bytes.size());
        return pending && putInPlaceAsNew(*pending);
    });
}

bool canReplace(std::string_view programPath)
{
    return noting([programPath] {
        const fs::path target = map(programPath);
        const fs::path folder = folderOf(target);
        return !refusedUnanswered(target) && isFolder(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0 &&
               targetWritable(target) && !failsAs(WriteFault::readOnly, EROFS);
    });
}

namespace {

// Removes the old files a save takes the place of, once its new files are
// in place.
void removeReplaced(const std::vector<fs::path>& replaced, const std::vector<Pending>& written)
{
    std::vector<FileId> saved;
    for (const Pending& pending : written) {
        if (const std::optional<FileId> id = fileIdAt(AT_FDCWD, pending.target)) {
            saved.push_back(*id);
        }
    }
    for (const fs::path& old : replaced) {
        if (removeReplacedAt(AT_FDCWD, old, saved)) {
            syncFolder(folderOf(old));
        }
    }
}

bool writeAllTogether(const std::vector<Replacement>& replacements, const std::vector<std::string>& replaced)
{
    std::vector<Pending> written;
    JournalNames listed;
    for (const Replacement& replacement : replacements) {
        std::optional<Pending> pending =
            writeBeside(map(replacement.programPath), bytesOf(replacement.bytes), replacement.bytes.size());
        if (pending) {
            written.push_back(*pending);
            if (const std::optional<std::string> name = nameWithinRoot(pending->temporary)) {
                listed.temporaries.push_back(*name);
            }
        }
    }
    std::vector<fs::path> oldFiles;
    for (const std::string& old : replaced) {
        oldFiles.push_back(map(old));
        if (const std::optional<std::string> name = nameWithinRoot(oldFiles.back())) {
            listed.replaced.push_back(*name);
        }
    }
    // Only a save inside the root has a journal: no start looks elsewhere.
    const bool allWritten = written.size() == replacements.size();
    const bool journalled = listed.temporaries.size() == written.size() && listed.replaced.size() == replaced.size();
    std::optional<Journal> journal;
    if (allWritten && journalled) {
        journal = writeJournal(listed);
    }
    if (!allWritten || (journalled && !journal)) {
        for (Pending& pending : written) {
            discard(pending);
        }
        return false;
    }
    // From here on the save is done, by this program or by the next start.
    bool allInPlace = true;
    int renamed = 0;
    killWhenAsked(renamed);
    for (Pending& pending : written) {
        allInPlace = putInPlace(pending) && allInPlace;
        killWhenAsked(++renamed);
    }
    removeReplaced(oldFiles, written);
    if (journal) {
        ::unlink(journal->path.c_str());
        ::close(journal->hold);
    }
    return allInPlace;
}

}  // namespace

bool writeWholeTogether(const std::vector<Replacement>& replacements, const std::vector<std::string>& replaced)
{
    return noting([&] { return writeAllTogether(replacements, replaced); });
}

Held::~Held() { letGo(); }

Held::Held(Held&& other) noexcept : path_(std::move(other.path_)), hold_(std::exchange(other.hold_, -1))
{
    other.path_.clear();
}

Held& Held::operator=(Held&& other) noexcept
{
    if (this != &other) {
        letGo();
        path_ = std::move(other.path_);
        hold_ = std::exchange(other.hold_, -1);
        other.path_.clear();
    }
    return *this;
}

void Held::remove()
{
    if (!path_.empty()) {
        ::unlink(path_.c_str());
    }
    letGo();
}

void Held::letGo()
{
    if (hold_ >= 0) {
        ::close(hold_);
    }
    hold_ = -1;
    path_.clear();
}

void Aside::putBack()
{
    bool back = true;
    if (!old_.empty()) {
        back = !failsAs(WriteFault::readOnly, EROFS) && ::rename(old_.path().c_str(), target_.c_str()) == 0;
        old_.letGo();
    } else if (!target_.empty()) {
        ::unlink(target_.c_str());
    }
    syncFolder(folderOf(target_));
    target_.clear();
    // The old file still aside: its note lets a later start settle it.
    if (back) {
        note_.remove();
    } else {
        note_.letGo();
    }
}

void Aside::letGo()
{
    removeWithItsNote(old_, kAsideMark, note_);
    target_.clear();
}

std::optional<Aside> writeWholeKeepingOld(std::string_view programPath, std::string_view bytes)
{
    return noting([programPath, bytes]() -> std::optional<Aside> {
        Aside aside;
        aside.target_ = map(programPath);
        if (refusedUnanswered(aside.target_)) {
            return std::nullopt;
        }
        struct stat info {};
        const bool replacing = ::lstat(aside.target_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        if (replacing) {
            aside.note_ = noteOutside(aside.target_);
        }
        std::optional<Pending> pending =
            writeBeside(aside.target_, bytesOf(bytes), bytes.size(), uniqueOfNote(aside.note_));
        if (!pending) {
            undoKeepingReason([&] { aside.note_.remove(); });
            return std::nullopt;
        }
        if (replacing) {
            std::optional<KeptAside> kept = keepAside(aside.target_, uniqueSuffixOf(pending->temporary));
            if (!kept) {
                undoKeepingReason([&] { discard(*pending); aside.note_.remove(); });
                return std::nullopt;
            }
            aside.old_ = Held(kept->path, kept->hold);
        }
        if (!putInPlace(*pending)) {
            undoKeepingReason([&] { aside.letGo(); });  // the old file is still in place
            return std::nullopt;
        }
        return aside;
    });
}

void Unsaved::drop()
{
    removeWithItsNote(copy_, kUnsavedMark, note_);
}

void Unsaved::leave()
{
    copy_.letGo();
    note_.letGo();
}

std::optional<Unsaved> keepUnsaved(std::string_view programPath, std::string_view bytes)
{
    return noting([programPath, bytes]() -> std::optional<Unsaved> {
        const fs::path target = map(programPath);
        if (refusedUnanswered(target)) {
            return std::nullopt;
        }
        Unsaved unsaved;
        unsaved.note_ = noteOutside(target);
        std::optional<Pending> pending = writeBeside(target, bytesOf(bytes), bytes.size(), uniqueOfNote(unsaved.note_));
        if (!pending) {
            undoKeepingReason([&] { unsaved.note_.remove(); });
            return std::nullopt;
        }
        const fs::path copy = folderOf(target) / ("." + target.filename().string() + std::string(kUnsavedMark) +
                                                  uniqueSuffixOf(pending->temporary));
        if (!renameToFreeName(AT_FDCWD, pending->temporary.c_str(), AT_FDCWD, copy.c_str())) {
            undoKeepingReason([&] { discard(*pending); unsaved.note_.remove(); });
            return std::nullopt;
        }
        syncFolder(folderOf(target));
        unsaved.copy_ = Held(copy, pending->fd);
        return unsaved;
    });
}

namespace {

bool writeInPlace(std::string_view programPath, long long offset, std::string_view bytes)
{
    const fs::path target = map(programPath);
    if (offset < 0 || refusedUnanswered(target) || failsAs(WriteFault::readOnly, EROFS)) {
        return false;
    }
    Descriptor fd(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || !isRegular(fd.get())) {
        return false;
    }
    if (::lseek(fd.get(), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) &&
        writeAll(fd.get(), bytesOf(bytes), bytes.size()) && ::fsync(fd.get()) == 0) {
        return ::close(fd.release()) == 0;
    }
    return refusedByFileSystem(errno) && writeSpliced(target, fd.get(), offset, bytes);
}

}  // namespace

bool writeAt(std::string_view programPath, long long offset, std::string_view bytes)
{
    return noting([&] { return writeInPlace(programPath, offset, bytes); });
}

std::string failureReason()
{
    if (lastFailure == kDidNotAnswer) {
        return "the folder " + cp1252::fromFileName(refusedBelow.string()) + " " + didNotAnswer();
    }
    return lastFailure == 0 ? "" : std::strerror(lastFailure);
}

int beginFinishingInterruptedSaves()
{
    resetNoteSettling();
    reportOfLastStart = {};
    startReport = &reportOfLastStart;
    for (const fs::path& folder : unansweredFolders) {
        reportLeftAlone(folder.string(), "it " + didNotAnswer() + ", and is left alone until the next start");
    }
    const Descriptor top = openRoot();
    if (!top.valid()) {
        startReport = nullptr;
        return 0;
    }
    std::vector<std::string> names = namesIn(top.get());
    std::sort(names.begin(), names.end());
    LeftJournals left;
    for (const std::string& name : names) {
        if (isJournalName(name)) {
            finishSave(top.get(), name, left);
        }
    }
    startSettlingNotes(top.get(), names);
    const int removed = sweepFolder(top.get(), root(), 0, left);
    startReport = nullptr;
    return removed;
}

void endFinishingInterruptedSaves()
{
    startReport = &reportOfLastStart;
    endSettlingNotes();
    startReport = nullptr;
}

int finishInterruptedSaves()
{
    const int removed = beginFinishingInterruptedSaves();
    endFinishingInterruptedSaves();
    return removed;
}

const StartReport& lastStartReport() { return reportOfLastStart; }

void simulateWriteFault(WriteFault fault) { simulatedFault = fault; }

void simulateKillAfterRenames(int count) { killAfterRenames = count; }

void simulateLinksRefused(bool refused) { linksRefused = refused; }

void simulateHungFolder(const fs::path& folder, HangAt at)
{
    HungFolder& hung = hungFolder();
    std::unique_lock lock(hung.guard);
    hung.folder = folder;
    hung.at = at;
    hung.changed.notify_all();
    hung.changed.wait(lock, [&] { return !hung.folder.empty() || hung.held == 0; });
}

void simulateFolderAnswerTime(std::chrono::milliseconds time) { folderAnswerTime = time; }

void resetFiles()
{
    simulatedFault = WriteFault::none;
    killAfterRenames = -1;
    linksRefused = false;
    simulateHungFolder({});
    folderAnswerTime = kFolderAnswerTime;
    unansweredFolders.clear();
    refusedBelow.clear();
    resetNoteSettling();
    reportOfLastStart = {};
    startReport = nullptr;
    worker = nullptr;
    lastFailure = 0;
}

bool writeWholeUtf8(std::string_view programPath, std::string_view text)
{
    return writeWhole(programPath, cp1252::toUtf8(text));
}

bool exists(std::string_view programPath)
{
    const fs::path path = map(programPath);
    std::error_code ignored;
    return answers(path) && fs::exists(path, ignored);
}

long long size(std::string_view programPath)
{
    const fs::path path = map(programPath);
    if (!answers(path)) {
        return -1;
    }
    std::error_code error;
    const auto bytes = fs::file_size(path, error);
    return error ? -1 : static_cast<long long>(bytes);
}

bool remove(std::string_view programPath)
{
    const fs::path path = map(programPath);
    std::error_code ignored;
    return answers(path) && fs::remove(path, ignored);
}

std::optional<Bytes> readAt(std::string_view programPath, long long offset, std::size_t count)
{
    return noting([&] { return readRange(programPath, offset, count); });
}

}  // namespace files
