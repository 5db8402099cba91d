#include "platform/files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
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
// six unique characters. It holds the full paths of the save's
// temporaries, each ended by a NUL.
constexpr std::string_view kJournalName = ".morvetin-group-";

fs::path overriddenRoot;
WriteFault simulatedFault = WriteFault::none;
int killAfterRenames = -1;

fs::path rootFromEnvironment()
{
    if (const char* root = std::getenv("MORVETIN_ROOT"); root && *root) {
        return root;
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / "morvetin";
}

bool failsAs(WriteFault fault, int error)
{
    if (simulatedFault != fault) {
        return false;
    }
    errno = error;
    return true;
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
    return errno == EEXIST && fs::is_directory(folder, ignored);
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
    return S_ISREG(info.st_mode) && ::access(target.c_str(), W_OK) == 0;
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

bool isJournalName(std::string_view name)
{
    return name.size() == kJournalName.size() + kUniqueSuffix.size() && name.starts_with(kJournalName);
}

// Opens a file of the program's own and takes its hold; -1 when it is
// missing or a running program holds it.
int takeHold(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isRegularFile(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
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

std::optional<Pending> writeBeside(const fs::path& target, const std::uint8_t* data, std::size_t count)
{
    if (!targetWritable(target) || failsAs(WriteFault::readOnly, EROFS)) {
        return std::nullopt;
    }
    Pending pending{target, (folderOf(target) / ("." + target.filename().string())).string()};
    pending.temporary.append(kTemporaryMark).append(kUniqueSuffix);
    pending.fd = ::mkostemp(pending.temporary.data(), O_CLOEXEC);
    if (pending.fd < 0) {
        return std::nullopt;
    }
    ::flock(pending.fd, LOCK_EX | LOCK_NB);
    if (::fchmod(pending.fd, kFileMode) != 0 || !writeAll(pending.fd, data, count) || ::fsync(pending.fd) != 0) {
        discard(pending);
        return std::nullopt;
    }
    return pending;
}

// Renames the temporary to its target; with RENAME_NOREPLACE among `flags`,
// only when no file of that name is there.
bool putInPlace(Pending& pending, unsigned flags = 0)
{
    if (::renameat2(AT_FDCWD, pending.temporary.c_str(), AT_FDCWD, pending.target.c_str(), flags) != 0) {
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

// Removes a temporary unless a running program holds it.
bool removeWhenStale(const fs::path& temporary)
{
    const int fd = takeHold(temporary);
    if (fd < 0) {
        return false;
    }
    const bool removed = ::unlink(temporary.c_str()) == 0;
    ::close(fd);
    return removed;
}

// ---- saves of several files ----

// The journal of a save, in place and held by the save until it is done.
struct Journal {
    fs::path path;
    int hold = -1;
};

// Writes the journal whole (temporary, sync, rename), so that a journal
// in place always lists the whole save.
std::optional<Journal> writeJournal(const std::vector<Pending>& written)
{
    std::string entries;
    for (const Pending& pending : written) {
        entries.append(fs::absolute(pending.temporary).string()).push_back('\0');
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

// Completes the save a journal lists: every temporary still there goes in
// place. Only temporaries of the program's own are taken.
void finishSave(const fs::path& journal)
{
    const int hold = takeHold(journal);
    if (hold < 0) {
        return;
    }
    std::ifstream in(journal, std::ios::binary);
    const std::string entries{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t from = 0;
    for (std::size_t end = entries.find('\0'); end != std::string::npos; end = entries.find('\0', from)) {
        const fs::path temporary = entries.substr(from, end - from);
        from = end + 1;
        const std::string owner = ownerName(temporary.filename().string(), kTemporaryMark);
        if (temporary.is_absolute() && !owner.empty() && isRegularFile(temporary) &&
            ::rename(temporary.c_str(), (temporary.parent_path() / owner).c_str()) == 0) {
            syncFolder(temporary.parent_path());
        }
    }
    ::unlink(journal.c_str());
    ::close(hold);
}

// ---- files kept aside ----

// A file kept aside by a write nobody settled: the write's file stays,
// unless it is missing, when the old one goes back.
void settleAside(const fs::path& old)
{
    const std::string owner = ownerName(old.filename().string(), kAsideMark);
    const int hold = owner.empty() ? -1 : takeHold(old);
    if (hold < 0) {
        return;
    }
    const fs::path target = old.parent_path() / owner;
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 && errno == ENOENT) {
        ::rename(old.c_str(), target.c_str());
    } else {
        ::unlink(old.c_str());
    }
    syncFolder(old.parent_path());
    ::close(hold);
}

// Every file below `top` that `wanted` accepts, gathered before any of
// them is renamed or removed.
template <typename Wanted>
std::vector<fs::path> filesUnder(const fs::path& top, Wanted wanted)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (wanted(it->path())) {
            found.push_back(it->path());
        }
    }
    return found;
}

bool hasMark(const fs::path& path, std::string_view mark) { return !ownerName(path.filename().string(), mark).empty(); }

std::optional<Bytes> readRange(std::string_view programPath, long long offset, std::size_t count)
{
    if (offset < 0) {
        return std::nullopt;
    }
    const int fd = ::open(map(programPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    Bytes bytes;
    std::uint8_t chunk[65536];
    bool failed = false;
    while (bytes.size() < count) {
        const std::size_t want = std::min(sizeof chunk, count - bytes.size());
        const ssize_t got = ::pread(fd, chunk, want, offset + static_cast<off_t>(bytes.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    if (failed) {
        return std::nullopt;
    }
    return bytes;
}

// A path of the program's text below `folder` as it stands on disk:
// UTF-8, unless only a file under its bytes as they are exists (one that
// another program named in another encoding).
fs::path onDisk(const fs::path& folder, std::string_view programName)
{
    const fs::path utf8 = folder / cp1252::toUtf8(programName);
    const fs::path asBytes = folder / programName;
    std::error_code ignored;
    return utf8 == asBytes || fs::exists(utf8, ignored) || !fs::exists(asBytes, ignored) ? utf8 : asBytes;
}

}  // namespace

fs::path root()
{
    const fs::path folder = overriddenRoot.empty() ? rootFromEnvironment() : overriddenRoot;
    makeOwnerOnly(folder);
    return folder;
}

void setRoot(const fs::path& path) { overriddenRoot = path; }

bool lockRoot()
{
    static int lockFd = -1;
    if (lockFd >= 0) {
        return true;
    }
    const fs::path lockFile = root() / ".morvetin.lock";
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    lockFd = fd;
    return true;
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

bool makeFolder(std::string_view programPath) { return makeOwnerOnly(map(programPath)); }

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
    return readRange(programPath, 0, std::numeric_limits<std::size_t>::max());
}

bool writeWhole(std::string_view programPath, const Bytes& bytes)
{
    return replaceFile(map(programPath), bytes.data(), bytes.size());
}

bool writeWhole(std::string_view programPath, std::string_view text)
{
    return replaceFile(map(programPath), bytesOf(text), text.size());
}

bool writeNew(std::string_view programPath, const Bytes& bytes)
{
    std::optional<Pending> pending = writeBeside(map(programPath), bytes.data(), bytes.size());
    return pending && putInPlace(*pending, RENAME_NOREPLACE);
}

bool canReplace(std::string_view programPath)
{
    const fs::path target = map(programPath);
    const fs::path folder = folderOf(target);
    std::error_code ignored;
    return fs::is_directory(folder, ignored) && ::access(folder.c_str(), W_OK | X_OK) == 0 &&
           targetWritable(target) && !failsAs(WriteFault::readOnly, EROFS);
}

bool writeWholeTogether(const std::vector<Replacement>& replacements)
{
    std::vector<Pending> written;
    for (const Replacement& replacement : replacements) {
        std::optional<Pending> pending =
            writeBeside(map(replacement.programPath), bytesOf(replacement.bytes), replacement.bytes.size());
        if (pending) {
            written.push_back(*pending);
        }
    }
    std::optional<Journal> journal;
    if (written.size() == replacements.size()) {
        journal = writeJournal(written);
    }
    if (!journal) {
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
    ::unlink(journal->path.c_str());
    ::close(journal->hold);
    return allInPlace;
}

Aside::~Aside() { release(); }

Aside::Aside(Aside&& other) noexcept
    : target_(std::move(other.target_)), old_(std::move(other.old_)), hold_(std::exchange(other.hold_, -1))
{
    other.target_.clear();
}

Aside& Aside::operator=(Aside&& other) noexcept
{
    if (this != &other) {
        release();
        target_ = std::move(other.target_);
        old_ = std::move(other.old_);
        hold_ = std::exchange(other.hold_, -1);
        other.target_.clear();
    }
    return *this;
}

void Aside::release()
{
    if (hold_ >= 0) {
        ::close(hold_);
    }
    hold_ = -1;
    target_.clear();
    old_.clear();
}

void Aside::putBack()
{
    if (!old_.empty()) {
        ::rename(old_.c_str(), target_.c_str());
    } else if (!target_.empty()) {
        ::unlink(target_.c_str());
    }
    syncFolder(folderOf(target_));
    release();
}

void Aside::letGo()
{
    if (!old_.empty()) {
        ::unlink(old_.c_str());
    }
    release();
}

std::optional<Aside> writeWholeKeepingOld(std::string_view programPath, std::string_view bytes)
{
    Aside aside;
    aside.target_ = map(programPath);
    std::optional<Pending> pending = writeBeside(aside.target_, bytesOf(bytes), bytes.size());
    if (!pending) {
        return std::nullopt;
    }
    if (isRegularFile(aside.target_)) {
        // The old file is held before it gets its second name, so that no
        // other program's start takes it for one left by a crash.
        const std::string unique = pending->temporary.substr(pending->temporary.size() - kUniqueSuffix.size());
        aside.old_ = folderOf(aside.target_) / ("." + aside.target_.filename().string());
        aside.old_ += std::string(kAsideMark) + unique;
        aside.hold_ = takeHold(aside.target_);
        if (aside.hold_ < 0 || ::link(aside.target_.c_str(), aside.old_.c_str()) != 0) {
            aside.old_.clear();
            discard(*pending);
            return std::nullopt;
        }
    }
    if (!putInPlace(*pending)) {
        aside.letGo();  // the old file is still in place under both names
        return std::nullopt;
    }
    return aside;
}

bool writeAt(std::string_view programPath, long long offset, std::string_view bytes)
{
    if (offset < 0 || failsAs(WriteFault::readOnly, EROFS)) {
        return false;
    }
    const int fd = ::open(map(programPath).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) &&
                         writeAll(fd, bytesOf(bytes), bytes.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

int finishInterruptedSaves()
{
    const fs::path top = root();
    for (const fs::path& journal : filesUnder(top, [&](const fs::path& path) {
             return path.parent_path() == top && isJournalName(path.filename().string());
         })) {
        finishSave(journal);
    }
    for (const fs::path& old : filesUnder(top, [](const fs::path& path) { return hasMark(path, kAsideMark); })) {
        settleAside(old);
    }
    int removed = 0;
    for (const fs::path& temporary :
         filesUnder(top, [](const fs::path& path) { return hasMark(path, kTemporaryMark); })) {
        removed += removeWhenStale(temporary) ? 1 : 0;
    }
    return removed;
}

void simulateWriteFault(WriteFault fault) { simulatedFault = fault; }

void simulateKillAfterRenames(int count) { killAfterRenames = count; }

bool writeWholeUtf8(std::string_view programPath, std::string_view text)
{
    return writeWhole(programPath, cp1252::toUtf8(text));
}

bool exists(std::string_view programPath)
{
    std::error_code ignored;
    return fs::exists(map(programPath), ignored);
}

long long size(std::string_view programPath)
{
    std::error_code error;
    const auto bytes = fs::file_size(map(programPath), error);
    return error ? -1 : static_cast<long long>(bytes);
}

bool remove(std::string_view programPath)
{
    std::error_code ignored;
    return fs::remove(map(programPath), ignored);
}

std::optional<Bytes> readAt(std::string_view programPath, long long offset, std::size_t count)
{
    return readRange(programPath, offset, count);
}

}  // namespace files
