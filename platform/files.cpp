#include "platform/files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp1252.h"

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgramRoot = "c:\\morvetin";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// A temporary is named after its file: "." + name + kTemporaryMark + six
// characters that make it unique.
constexpr std::string_view kTemporaryMark = ".morvetin-tmp-";
constexpr std::string_view kUniqueSuffix = "XXXXXX";

fs::path overriddenRoot;
WriteFault simulatedFault = WriteFault::none;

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

bool isTemporaryName(std::string_view name)
{
    const std::size_t mark = name.rfind(kTemporaryMark);
    return name.size() > 1 && name.front() == '.' && mark != std::string_view::npos && mark > 1 &&
           name.size() == mark + kTemporaryMark.size() + kUniqueSuffix.size();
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
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(temporary.c_str()) == 0;
    ::close(fd);
    return stale;
}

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

}  // namespace

fs::path root()
{
    const fs::path folder = overriddenRoot.empty() ? rootFromEnvironment() : overriddenRoot;
    makeOwnerOnly(folder);
    return folder;
}

void setRoot(const fs::path& path) { overriddenRoot = path; }

fs::path map(std::string_view programPath)
{
    if (!underProgramRoot(programPath)) {
        return withSlashes(programPath);
    }
    std::string_view rest = programPath.substr(kProgramRoot.size());
    while (!rest.empty() && isSeparator(rest.front())) {
        rest.remove_prefix(1);
    }
    return rest.empty() ? root() : root() / withSlashes(rest);
}

bool makeFolder(std::string_view programPath) { return makeOwnerOnly(map(programPath)); }

std::string shownPath(std::string_view programPath)
{
    return cp1252::fromUtf8(map(programPath).string());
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
        if (!pending) {
            for (Pending& done : written) {
                discard(done);
            }
            return false;
        }
        written.push_back(*pending);
    }
    bool allInPlace = true;
    for (Pending& pending : written) {
        if (allInPlace) {
            allInPlace = putInPlace(pending);
        } else {
            discard(pending);
        }
    }
    return allInPlace;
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

int removeStaleTemporaries()
{
    int removed = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root(), fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (isTemporaryName(it->path().filename().string()) && removeWhenStale(it->path())) {
            ++removed;
        }
    }
    return removed;
}

void simulateWriteFault(WriteFault fault) { simulatedFault = fault; }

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
