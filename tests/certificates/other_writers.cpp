#include "tests/certificates/other_writers.h"

#include <xlsxwriter.h>

#include "tests/build_paths.h"
#include "tests/certificates/xlsx_reader.h"

namespace xlsxtest {

std::string writeWithOpenpyxl(const std::filesystem::path& file)
{
    return runPython(file.parent_path(), R"py(import sys, openpyxl
book = openpyxl.Workbook()
data = book.active
data.title = "Data"
data["A1"] = "Prepared with openpyxl"
data["B11"] = 111
book.create_sheet("Summary")["A1"] = "=Data!B11*2"
book.save(sys.argv[1])
)py",
                     {file});
}

std::string writeWithLibxlsxwriter(const std::filesystem::path& file)
{
    lxw_workbook* book = workbook_new(file.c_str());
    lxw_worksheet* data = workbook_add_worksheet(book, "Data");
    lxw_worksheet* summary = workbook_add_worksheet(book, "Summary");
    worksheet_write_string(data, 0, 0, "Prepared with libxlsxwriter", nullptr);
    worksheet_write_number(data, 10, 1, 111, nullptr);
    worksheet_write_formula_num(summary, 0, 0, "=Data!B11*2", nullptr, 222);
    const lxw_error closed = workbook_close(book);
    return closed == LXW_NO_ERROR ? "" : lxw_strerror(closed);
}

std::string writeWithLibreOffice(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::copy_file(buildpaths::sourceFolder() + "/tests/certificates/fixtures/libreoffice.xlsx", file,
                               std::filesystem::copy_options::overwrite_existing, error);
    return error ? error.message() : "";
}

}  // namespace xlsxtest
