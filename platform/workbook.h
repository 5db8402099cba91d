// Spreadsheet workbooks: an Office Open XML workbook (.xlsx) of one sheet,
// written whole, for the spreadsheet program of the person's choice.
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

// Writes a workbook whose one sheet holds exactly `cells` to `programPath`
// (mapped as every program path), replacing any file there as a whole.
// Returns "" or what went wrong.
std::string write(std::string_view programPath, const std::vector<Cell>& cells);

}  // namespace workbook
