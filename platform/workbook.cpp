#include "platform/workbook.h"

#include <xlsxwriter.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/workbook_fill.h"
#include "platform/zip_archive.h"

namespace workbook {
namespace {

namespace fs = std::filesystem;

// The spreadsheet library, loaded on the first export: start-up does not
// pay for it and for the cryptography library it brings.
struct Writer {
    decltype(&workbook_new) newBook = nullptr;
    decltype(&workbook_add_worksheet) addSheet = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&workbook_close) closeBook = nullptr;
    decltype(&lxw_strerror) describe = nullptr;
    std::string failure;
};

template <typename Function>
bool find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

Writer load()
{
    Writer writer;
    void* library = ::dlopen(MORVETIN_XLSXWRITER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    const bool found = library != nullptr && find(library, "workbook_new", writer.newBook) &&
                       find(library, "workbook_add_worksheet", writer.addSheet) &&
                       find(library, "worksheet_write_number", writer.writeNumber) &&
                       find(library, "worksheet_write_string", writer.writeString) &&
                       find(library, "workbook_close", writer.closeBook) &&
                       find(library, "lxw_strerror", writer.describe);
    if (!found) {
        const char* why = ::dlerror();
        writer.failure = std::string("cannot load the spreadsheet library: ") + (why != nullptr ? why : "unknown");
    }
    return writer;
}

const Writer& writer()
{
    static const Writer loaded = load();
    return loaded;
}

// A spreadsheet holds no infinite number and no "not a number": such a
// value goes in as the text the program would show for it.
lxw_error writeCell(const Writer& writer, lxw_worksheet* sheet, const Cell& cell)
{
    const auto row = static_cast<lxw_row_t>(cell.row - 1);
    const auto column = static_cast<lxw_col_t>(cell.column - 1);
    if (const double* number = std::get_if<double>(&cell.value)) {
        if (std::isfinite(*number)) {
            return writer.writeNumber(sheet, row, column, *number, nullptr);
        }
        return writer.writeString(sheet, row, column, textfmt::real(*number).c_str(), nullptr);
    }
    return writer.writeString(sheet, row, column, cp1252::toUtf8(std::get<std::string>(cell.value)).c_str(), nullptr);
}

// The libraries write to a named file: an anonymous file in memory takes
// the workbook, so that a program cut short leaves nothing of it on any
// disk, before it goes whole beside its target.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("morvetin-workbook", MFD_CLOEXEC)), madeError_(errno) {}
    ~MemoryFile()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // "" or why the file could not be made.
    std::string failure() const
    {
        return fd_ >= 0 ? "" : std::string("cannot make a file in memory: ") + std::strerror(madeError_);
    }
    // A name the file opens under, as long as this process runs.
    fs::path path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
    int madeError_;
};

std::string writeInto(const fs::path& file, const std::vector<Cell>& cells)
{
    const Writer& library = writer();
    if (!library.failure.empty()) {
        return library.failure;
    }
    lxw_workbook* book = library.newBook(file.c_str());
    if (book == nullptr) {
        return "cannot create a workbook";
    }
    lxw_worksheet* sheet = library.addSheet(book, nullptr);
    lxw_error error = sheet == nullptr ? LXW_ERROR_MEMORY_MALLOC_FAILED : LXW_NO_ERROR;
    for (auto cell = cells.begin(); error == LXW_NO_ERROR && cell != cells.end(); ++cell) {
        error = writeCell(library, sheet, *cell);
    }
    const lxw_error closed = library.closeBook(book);
    if (error == LXW_NO_ERROR) {
        error = closed;
    }
    return error == LXW_NO_ERROR ? "" : library.describe(error);
}

// Puts the workbook written to `written` in place as a new file.
std::string putInPlace(const MemoryFile& written, std::string_view programPath)
{
    const std::optional<files::Bytes> bytes = files::readWhole(written.path().string());
    if (!bytes) {
        return "cannot read the written workbook";
    }
    if (!files::writeNew(programPath, *bytes)) {
        const std::string reason = files::failureReason();
        return "cannot write " + files::shownPath(programPath) + (reason.empty() ? "" : ": " + reason);
    }
    return "";
}

// A prepared workbook is a few sheets of cells and styles, perhaps a
// picture: far below these.
constexpr int kPartMegabytes = 32;
constexpr int kTotalMegabytes = 64;
constexpr ziparchive::Limits kPreparedLimits{std::uint64_t{kPartMegabytes} << 20, std::uint64_t{kTotalMegabytes} << 20};

std::string tooLarge(const std::string& shown, const ziparchive::Archive& archive)
{
    if (archive.passed == ziparchive::Archive::Passed::member) {
        return shown + " is too large to fill: its part " + cp1252::fromFileName(archive.passedBy) +
               " unpacks to more than " + std::to_string(kPartMegabytes) + " MB";
    }
    return shown + " is too large to fill: its parts unpack to more than " + std::to_string(kTotalMegabytes) +
           " MB in all";
}

std::string readError(const fs::path& file, const std::string& shown)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "cannot read " + shown + ": " + std::strerror(errno);
    }
    ::close(fd);
    return shown + " is not a workbook: no zip archive, or a damaged one";
}

}  // namespace

std::string write(std::string_view programPath, const std::vector<Cell>& cells)
{
    const MemoryFile written;
    if (!written.failure().empty()) {
        return written.failure();
    }
    if (std::string error = writeInto(written.path(), cells); !error.empty()) {
        return error;
    }
    return putInPlace(written, programPath);
}

std::string writeFilledCopy(std::string_view preparedPath, std::string_view programPath,
                            const std::vector<Cell>& cells, Area cleared)
{
    const fs::path prepared = files::map(preparedPath);
    const std::string shown = files::shownPath(preparedPath);
    std::optional<ziparchive::Archive> archive = ziparchive::read(prepared, kPreparedLimits);
    if (!archive) {
        return readError(prepared, shown);
    }
    if (archive->passed != ziparchive::Archive::Passed::none) {
        return tooLarge(shown, *archive);
    }
    if (std::string why = fillFirstSheet(archive->members, cells, cleared); !why.empty()) {
        return shown + " is not a workbook to fill: " + why;
    }
    const MemoryFile written;
    if (!written.failure().empty()) {
        return written.failure();
    }
    const bool zipped = ziparchive::write(written.path(), archive->members);
    archive.reset();
    return zipped ? putInPlace(written, programPath) : "cannot compress the workbook";
}

}  // namespace workbook
