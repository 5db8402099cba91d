// The export to Excel over DDE: Excel is started by its configured path,
// asked on its "system" topic to open the prepared workbook, and the
// header cells, the column headings and one row per record are written
// into the workbook's own topic.
#pragma once

#include <string>

inline constexpr const char* kExcelService = "excel";
inline constexpr const char* kExcelSystemTopic = "system";
inline constexpr const char* kWorkbook = "c:\\morvetin\\data\\morvetin.xls";

// The OK of the export panel with Excel chosen; ends the export session.
// Returns 1 when the workbook could not be reached, else 0.
int exportToExcel();

// A range of cells in the R1C1 names of the current language, as
// "R1C3:R1C3".
std::string cellRange(int firstRow, int firstColumn, int lastRow, int lastColumn);
