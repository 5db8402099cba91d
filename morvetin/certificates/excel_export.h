// The export to Excel: the header cells, the column headings and one row
// per record, written into a workbook of its own in the data folder, which
// the configured spreadsheet program is then started with. When the person
// has prepared the workbook morvetin.xlsx there, the new workbook is a copy
// of it with these cells filled in; the prepared workbook is never changed.
#pragma once

#include <string>

inline constexpr const char* kPreparedWorkbook = "c:\\morvetin\\data\\morvetin.xlsx";

// The OK of the export panel with Excel chosen; ends the export session.
// Returns 1 when the workbook could not be written, else 0.
int exportToExcel();

// Where the next export writes its workbook: a name of the data folder that
// no file has, made of the date and the time, so that no export overwrites
// the workbook of an earlier one.
std::string newWorkbookPath();
