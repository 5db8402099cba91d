// Filling the first sheet of an Office Open XML workbook held as its zip
// members, keeping every other part of it as it is.
#pragma once

#include <string>
#include <vector>

#include "platform/workbook_cells.h"
#include "platform/zip_archive.h"

namespace workbook {

// Sets `cells` in the first sheet of the workbook whose members these are,
// and takes the values (not the styles) out of the other cells of
// `cleared`. Every other cell, sheet, style, formula, chart and defined name
// stays; formulas are computed afresh when the workbook is opened: the
// results stored with them on every sheet go, as some spreadsheet programs
// show a stored result whatever the workbook asks. Returns "" or why the
// members make no workbook to fill: no first sheet, two parts of one name
// (letter case aside), rows or cells repeated or out of order, or a part
// that would not be well-formed XML once filled.
std::string fillFirstSheet(std::vector<ziparchive::Member>& members, const std::vector<Cell>& cells, Area cleared);

}  // namespace workbook
