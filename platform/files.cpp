#include "platform/files.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp1252.h"

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgramRoot = "c:\\morvetin";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

fs::path overriddenRoot;

fs::path rootFromEnvironment()
{
    if (const char* root = std::getenv("MORVETIN_ROOT"); root && *root) {
        return root;
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / "morvetin";
}

// The configuration under the root holds passwords: only the owner may
// enter a root this program creates.
void createOwnerOnly(const fs::path& folder)
{
    std::error_code ignored;
    if (fs::exists(folder, ignored)) {
        return;
    }
    if (folder.has_parent_path()) {
        fs::create_directories(folder.parent_path(), ignored);
    }
    if (::mkdir(folder.c_str(), kFolderMode) == 0) {
        ::chmod(folder.c_str(), kFolderMode);
    }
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

// Writes a temporary file beside the target and renames it over the target,
// so the target is either the old file or the whole new one.
bool replaceFile(const fs::path& target, const std::uint8_t* data, std::size_t count)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::fchmod(fd, kFileMode) == 0 && writeAll(fd, data, count) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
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
    createOwnerOnly(folder);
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
    return replaceFile(map(programPath), reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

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
