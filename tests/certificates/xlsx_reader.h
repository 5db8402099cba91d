// Reads back the cells of a written workbook: the first sheet of an Office
// Open XML file, unzipped and parsed as a spreadsheet program would, so a
// test sees what the person's program will show.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <variant>

namespace xlsxtest {

// A text (in the program's Windows-1252 letters), a number, or a formula as
// the text "=" and the formula. A cell without a value is left out.
using Value = std::variant<std::string, double>;
// Cells by (row, column), counted from 1.
using Sheet = std::map<std::pair<int, int>, Value>;

struct Read {
    Sheet cells;
    std::string error;  // "" when the workbook could be read
};

Read readFirstSheet(const std::filesystem::path& workbook);

// What the system's Python prints running `script` (written into
// `folder`) with `files` as its arguments, or that and its complaint.
std::string runPython(const std::filesystem::path& folder, const char* script,
                      const std::vector<std::filesystem::path>& files);

// What an independent reader that spreadsheet users rely on (the system's
// Python with openpyxl) finds in the filled copy of the prepared workbook, one fact a
// line, or its complaint about the file.
std::string loadedBySpreadsheetReader(const std::filesystem::path& workbook);

// What strict readers find in a filled copy of a prepared workbook with
// the sheets "Data" and "Summary": each XML part that Python's XML parser
// refuses, then what openpyxl reads of Data!B11 and of Summary!A1, its
// formula and the result stored with it.
std::string readByStrictReaders(const std::filesystem::path& workbook);

// The result of the formula in Summary!A1 of each workbook as LibreOffice
// computes it when it opens the workbook (read from a copy LibreOffice
// saves, into `folder`), one a line, or its complaint.
std::string computedByLibreOffice(const std::vector<std::filesystem::path>& workbooks,
                                  const std::filesystem::path& folder);

// "R11C3: 1.5" or "R1C3: \"text\"", for messages of a failing test.
std::string describe(const std::pair<int, int>& cell, const Value& value);

}  // namespace xlsxtest
