// The cells a workbook is given: values by row and column, and areas.
#pragma once

#include <string>
#include <utility>
#include <variant>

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

}  // namespace workbook
