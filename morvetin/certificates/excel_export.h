// The export to Excel: the header cells, the column headings and one row
// per record, written into the workbook morvetin.xlsx in the data folder,
// which the configured spreadsheet program is then started with.
#pragma once

inline constexpr const char* kWorkbook = "c:\\morvetin\\data\\morvetin.xlsx";

// The OK of the export panel with Excel chosen; ends the export session.
// Returns 1 when the workbook could not be written, else 0.
int exportToExcel();
