// Spreadsheet workbooks (Office Open XML, .xlsx) for the spreadsheet
// program of the person's choice: a new workbook of one sheet, or a filled
// copy of a workbook the person prepared.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook_cells.h"

namespace workbook {

// The workbooks below are written whole as new files at `programPath`
// (mapped as every program path): never over a file that is there, and a
// crash leaves no part of one. They return "" or what went wrong, naming the
// file.

// A workbook whose one sheet holds exactly `cells`.
std::string write(std::string_view programPath, const std::vector<Cell>& cells);

// A copy of the workbook at `preparedPath`, which is only read, whose first
// sheet holds `cells` and no other value in `cleared`; every other part of
// the prepared workbook is kept.
std::string writeFilledCopy(std::string_view preparedPath, std::string_view programPath,
                            const std::vector<Cell>& cells, Area cleared);

}  // namespace workbook
