/*
 * Turns the data of the opened record file into cells and writes them as a new workbook.
 * exportToExcel first has getExcelData fill the shared headings, times, values and range flags;
 * the cell functions then only format that state, header cells first and one row per record after
 * them. A prepared workbook is copied and filled in if it exists, otherwise a plain one is
 * written. Both outcomes show a message and end the export session, and only a written workbook is
 * opened in the spreadsheet program.
 */
#include "morvetin/certificates/excel_export.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "morvetin/certificates/export_data.h"
#include "morvetin/certificates/export_session.h"
#include "morvetin/certificates/office_paths.h"
#include "morvetin/model/export_state.h"
#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/record_layout.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/workbook.h"

namespace {

// Messages.
constexpr int kExcelTitle = 194;
constexpr int kExcelOpens = 195;
constexpr int kSaveElsewhere = 196;
constexpr int kCalibratorSerial = 201;
constexpr int kModuleSerial = 202;
constexpr int kTimeHeading = 205;
constexpr int kLimitHeading = 218;
constexpr int kSwitchClosed = 307;

constexpr const char* kDataFolder = "c:\\morvetin\\data\\";
constexpr int kFirstDataRow = 11;
// With 30 records the data ends at row 40, while blanking goes on to row 80, so that rows of a
// longer earlier table in the prepared workbook are removed too.
constexpr int kBlankedRowsBeyond = 50;
// Has to equal the constant of the same name in export_data.cpp, which altitudeAt returns for a
// field without a number.
constexpr double kNoAltitude = 1000000.0;

using workbook::Cell;

// ---- the texts of the cells ----

bool isMonitorFile() { return g_fileType == kMonFile; }

// Cuts three parts out of the stored text and joins them: 143005 with ':' becomes 14:30:05. Dates
// of monitor files already contain separators, so their parts start at 0, 3 and 6 instead of 0, 2
// and 4. A part beyond the end of the text becomes blanks; the size test is needed because substr
// throws when it starts past the end.
std::string pairsJoined(std::string_view stored, char separator, std::size_t lastWidth)
{
    const auto part = [stored](std::size_t from, std::size_t width) {
        return textfmt::field(from < stored.size() ? stored.substr(from, width) : "", width);
    };
    const std::size_t thirdFrom = separator == '/' && isMonitorFile() ? 6 : 4;
    const std::size_t secondFrom = separator == '/' && isMonitorFile() ? 3 : 2;
    return part(0, 2) + separator + part(secondFrom, 2) + separator + part(thirdFrom, lastWidth);
}

std::string timeText(std::string_view stored)
{
    const bool asStored = isMonitorFile() || family::of(f_instrumentID).exportLayout.timeAsText;
    return asStored ? textfmt::field(stored, 8) : pairsJoined(stored, ':', 2);
}

std::string dateText(std::string_view stored) { return pairsJoined(stored, '/', isMonitorFile() ? 4 : 2); }

// Besides the code of the family, '9' counts as a switch, which is what wordedImportHeadings sets
// when it finds a switch word.
bool isSwitchFile()
{
    return f_bottomUnit == family::of(f_instrumentID).files.switchBottomLine || f_bottomUnit == '9';
}

// A switch state or a missing altitude is a text; any other second value a
// number.
Cell secondValueCell(int row, double value)
{
    if (isSwitchFile()) {
        return {row, 3, msgs[value == 0.0 ? kSwitchOpenText : kSwitchClosed]};
    }
    // Comparing with == is reliable here: 1000000 is a whole number that float and double both
    // hold exactly, and it is passed on without arithmetic.
    if (msAltitude == 1 && value == kNoAltitude) {
        return {row, 3, std::string("-")};
    }
    return {row, 3, value};
}

void addHeaderCells(std::vector<Cell>& cells)
{
    const auto text = [&cells](int row, int column, std::string value) {
        cells.emplace_back(row, column, std::move(value));
    };
    text(1, 3, msMorveFileName);
    text(3, 1, msgs[kCalibratorSerial]);
    text(3, 3, textfmt::field(msRx3SerialNumber, exportedSerialWidth()));
    text(4, 1, msgs[kModuleSerial]);
    text(4, 3, textfmt::field(msPmSerialNumber, 13));
    text(6, 1, msgs[kStartTimeDate]);
    text(6, 3, timeText(msStartTime));
    text(6, 4, dateText(msStartDate));
    text(7, 1, msgs[kEndTimeDate]);
    text(7, 3, timeText(msEndTime));
    text(7, 4, dateText(msEndDate));
    text(10, 1, msgs[kTimeHeading]);
    text(10, 2, textfmt::field(unit1Excel, 9));
    text(10, 3, textfmt::field(unit2Excel, 9));
    text(10, 4, msgs[kLimitHeading]);
}

// Exported record i goes to row 11 + (i - `g_cal_offset`).
void addRecordRows(std::vector<Cell>& cells)
{
    // For a half import of 20 records the offset is 10, so record 10 lands in row 11 and record 19
    // in row 20.
    for (int i = g_cal_offset; i < exportedRecordCount(); ++i) {
        const int row = kFirstDataRow + i - g_cal_offset;
        const auto at = static_cast<std::size_t>(i);
        cells.emplace_back(row, 1, timeText(excelTime[at]));
        cells.emplace_back(row, 2, datapoints[i]);
        // Without a second value, column 3 gets no cell at all rather than a zero.
        if (display2ndUnit == 1) {
            cells.push_back(secondValueCell(row, datapoints_2nd_Dis[i]));
        }
        cells.emplace_back(row, 4, std::string(1, excelRange[at]));
    }
}

std::vector<Cell> workbookCells()
{
    std::vector<Cell> cells;
    addHeaderCells(cells);
    addRecordRows(cells);
    return cells;
}

// The rows a file of n records fills in a prepared workbook: the values of
// earlier data there are taken out from row 11 to row n + 50.
workbook::Area blankedArea() { return {kFirstDataRow, numberOfRecords + kBlankedRowsBeyond, 1, 4}; }

// Where the workbook is.
std::string notice(const std::string& written)
{
    return textfmt::join(msgs[kExcelOpens], "\n", files::shownPath(written), "\n ", msgs[kSaveElsewhere]);
}

std::string timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

}  // namespace

std::string newWorkbookPath()
{
    const std::string stem = std::string(kDataFolder) + "morvetin-" + timeStamp();
    std::string path = stem + ".xlsx";
    // The first name has no number; if it is taken, the stem is tried with -2, -3 and so on until
    // no file has that name.
    for (int copy = 2; files::exists(path); ++copy) {
        path = textfmt::join(stem, "-", std::to_string(copy), ".xlsx");
    }
    return path;
}

int exportToExcel()
{
    // Has to come first: the cells are built from the headings, offset and record tables it fills.
    getExcelData();
    const std::string written = newWorkbookPath();
    const std::string error = files::exists(kPreparedWorkbook)
                                  ? workbook::writeFilledCopy(kPreparedWorkbook, written, workbookCells(), blankedArea())
                                  : workbook::write(written, workbookCells());
    // An empty error text means success. Both ways out end the session, as the export panel's OK
    // has no other step that does.
    if (!error.empty()) {
        popups::message(msgs[kExcelTitle], textfmt::join(msgs[kOpenFileError], "\n", error));
        endExportSession();
        return 1;
    }
    popups::message(msgs[kExcelTitle], notice(written));
    openInOfficeProgram(OfficeProgram::Excel, written);
    endExportSession();
    return 0;
}
