// The data the spreadsheet export writes, gathered from the record file of
// the export session: serial numbers, start and end time and date, the two
// column headings and, for every exported record, its time, value, second
// value and range flag (export_state.h, `datapoints`, `datapoints_2nd_Dis`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Fills the gathered data from `msMorveFileName`, opened by its opener.
void getExcelData();

// The first 60 bytes of a record as the exports read it: record `index` of
// the opened file read into `readBuffer`.
inline constexpr int kExportRecordBytes = 60;
void readExportRecord(std::string_view file, int index);

// The number of records the export takes: the file's count, at most the
// capacity of the per-record tables.
int exportedRecordCount();
// Whether records before the middle are skipped: an import of type 'C'.
bool isHalfImport();

// The width of the instrument serial in the open record file's header and
// in what is exported of it.
std::size_t exportedSerialWidth();
