#include "platform/workbook.h"

#include <xlsxwriter.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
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

// The library writes to a named file; a private temporary file takes the
// workbook before it replaces the target in one step.
struct TemporaryFile {
    fs::path path;
    TemporaryFile()
    {
        std::string name = (fs::temp_directory_path() / "morvetin-workbook-XXXXXX").string();
        const int fd = ::mkstemp(name.data());
        if (fd >= 0) {
            ::close(fd);
            path = name;
        }
    }
    ~TemporaryFile()
    {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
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

// Puts the workbook written to `temporary` in place as a new file.
std::string putInPlace(const TemporaryFile& temporary, std::string_view programPath)
{
    const std::optional<files::Bytes> bytes = files::readWhole(temporary.path.string());
    if (!bytes) {
        return "cannot read the written workbook";
    }
    if (!files::writeNew(programPath, *bytes)) {
        return "cannot write " + files::shownPath(programPath);
    }
    return "";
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
    const TemporaryFile temporary;
    if (temporary.path.empty()) {
        return "cannot create a temporary file";
    }
    if (std::string error = writeInto(temporary.path, cells); !error.empty()) {
        return error;
    }
    return putInPlace(temporary, programPath);
}

std::string writeFilledCopy(std::string_view preparedPath, std::string_view programPath,
                            const std::vector<Cell>& cells, Area cleared)
{
    const fs::path prepared = files::map(preparedPath);
    std::optional<std::vector<ziparchive::Member>> members = ziparchive::read(prepared);
    if (!members) {
        return readError(prepared, files::shownPath(preparedPath));
    }
    if (std::string why = fillFirstSheet(*members, cells, cleared); !why.empty()) {
        return files::shownPath(preparedPath) + " is not a workbook to fill: " + why;
    }
    const TemporaryFile temporary;
    if (temporary.path.empty()) {
        return "cannot create a temporary file";
    }
    if (!ziparchive::write(temporary.path, *members)) {
        return "cannot write the workbook to " + temporary.path.string();
    }
    return putInPlace(temporary, programPath);
}

}  // namespace workbook
