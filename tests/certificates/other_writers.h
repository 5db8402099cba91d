// Prepared workbooks as other programs write them, each its own way: the
// sheet "Data" with a note in A1 and an earlier export's 111 in B11, and the
// sheet "Summary" whose A1 holds the formula Data!B11*2, with the result
// 222 stored where the program stores results.
#pragma once

#include <filesystem>
#include <string>

namespace xlsxtest {

// Each writes the workbook at `file`: "" or what went wrong.
// openpyxl writes its parts without an XML declaration and stores no
// results.
std::string writeWithOpenpyxl(const std::filesystem::path& file);
// libxlsxwriter, the library the program writes its new workbooks with.
std::string writeWithLibxlsxwriter(const std::filesystem::path& file);
// LibreOffice: a copy of tests/certificates/fixtures/libreoffice.xlsx,
// which LibreOffice made of libreoffice.fods beside it:
//   soffice --headless --convert-to xlsx libreoffice.fods
std::string writeWithLibreOffice(const std::filesystem::path& file);

}  // namespace xlsxtest
