// Spreadsheet workbooks (Office Open XML, .xlsx) for the spreadsheet
// program of the person's choice: a new workbook of one sheet, or a filled
// copy of a workbook the person prepared.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace workbook {

// One cell, counted from 1 as a spreadsheet names them (R1C1). A text is
// kept as the program keeps its texts (Windows-1252); a number stays a
// number.
struct Cell {
    Cell(int cellRow, int cellColumn, std::string text) : row(cellRow), column(cellColumn), value(std::move(text)) {}
    Cell(int cellRow, int cellColumn, double number) : row(cellRow), column(cellColumn), value(number) {}

    int row;
    int column;
    std::variant<std::string, double> value;
};

// Cells from row `firstRow` to `lastRow` in the columns `firstColumn` to
// `lastColumn`, counted from 1.
struct Area {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;

    bool holds(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};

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
