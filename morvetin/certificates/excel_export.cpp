#include "morvetin/certificates/excel_export.h"

#include <optional>
#include <string>
#include <string_view>

#include "morvetin/certificates/export.h"
#include "morvetin/certificates/export_data.h"
#include "morvetin/certificates/export_state.h"
#include "morvetin/certificates/office_paths.h"
#include "morvetin/link/link_state.h"
#include "morvetin/records/opened_file.h"
#include "morvetin/records/record_layout.h"
#include "morvetin/shell/shell_state.h"
#include "morvetin/shell/texts.h"
#include "platform/clock.h"
#include "platform/dde.h"
#include "platform/format.h"
#include "platform/popups.h"

namespace {

// Messages.
constexpr int kExcelTitle = 194;
constexpr int kExcelOpens = 195;
constexpr int kSaveElsewhere = 196;
constexpr int kCheckExcelPath = 197;
constexpr int kConnectTitle = 199;
constexpr int kWorkSheetFailed = 200;
constexpr int kCalibratorSerial = 201;
constexpr int kModuleSerial = 202;
constexpr int kStartTimeDate = 203;
constexpr int kEndTimeDate = 204;
constexpr int kTimeHeading = 205;
constexpr int kExcelPathTitle = 214;
constexpr int kLimitHeading = 218;
constexpr int kSwitchOpen = 306;
constexpr int kSwitchClosed = 307;

constexpr int kConnectAttempts = 10;
constexpr double kConnectPause = 1.0;  // seconds after each failed attempt
constexpr dde::Timeout kWriteTimeout{10000};
constexpr int kFirstDataRow = 11;
constexpr int kBlankRowsBeyond = 50;
constexpr double kNoAltitude = 1000000.0;
constexpr std::int8_t kKrt581SwitchLine = 5;

// Row and column letters of the R1C1 names: German, French and Spanish
// name them in their own words.
struct CellLetters {
    const char* row;
    const char* column;
};
CellLetters cellLetters()
{
    switch (whichLanguage) {
        case 2:
            return {"Z", "S"};
        case 3:
        case 4:
            return {"L", "C"};
        default:
            return {"R", "C"};
    }
}

std::optional<dde::Conversation> connectWithPatience(const std::string& topic)
{
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        const dde::Connection connection = dde::connect(kExcelService, topic);
        if (connection.status == dde::Status::Ok) {
            return connection.conversation;
        }
        clk::sleep(kConnectPause);
    }
    return std::nullopt;
}

// Refused and timed-out writes are not reported: the remaining cells are
// still worth sending.
void write(dde::Conversation workbook, const std::string& item, const std::string& text)
{
    dde::poke(workbook, item, text, kWriteTimeout);
}
void writeCell(dde::Conversation workbook, int row, int column, std::string_view text)
{
    write(workbook, cellRange(row, column, row, column), textfmt::join(text, "\n"));
}

// ---- the texts of the cells ----

bool isMonitorFile() { return g_fileType == kMonFile; }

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
    const bool asStored = isMonitorFile() || isFileOfFamily(families::rx3is);
    return asStored ? textfmt::field(stored, 8) : pairsJoined(stored, ':', 2);
}

std::string dateText(std::string_view stored) { return pairsJoined(stored, '/', isMonitorFile() ? 4 : 2); }

bool isSwitchFile()
{
    return (isFileOfFamily(families::krt581) && f_bottomUnit == kKrt581SwitchLine) || f_bottomUnit == '9';
}

std::string secondValueText(double value)
{
    if (isSwitchFile()) {
        return msgs[value == 0.0 ? kSwitchOpen : kSwitchClosed];
    }
    if (f_altitude == 1 && value == kNoAltitude) {
        return "-";
    }
    return textfmt::real(value);
}

void writeHeaderCells(dde::Conversation workbook)
{
    writeCell(workbook, 1, 3, msMorveFileName);
    writeCell(workbook, 3, 1, msgs[kCalibratorSerial]);
    writeCell(workbook, 3, 3, textfmt::field(msRx3SerialNumber, isFileOfFamily(families::krt581) ? 16 : 13));
    writeCell(workbook, 4, 1, msgs[kModuleSerial]);
    writeCell(workbook, 4, 3, textfmt::field(msPmSerialNumber, 13));
    writeCell(workbook, 6, 1, msgs[kStartTimeDate]);
    writeCell(workbook, 6, 3, timeText(msStartTime));
    writeCell(workbook, 6, 4, dateText(msStartDate));
    writeCell(workbook, 7, 1, msgs[kEndTimeDate]);
    writeCell(workbook, 7, 3, timeText(msEndTime));
    writeCell(workbook, 7, 4, dateText(msEndDate));
    writeCell(workbook, 10, 1, msgs[kTimeHeading]);
    writeCell(workbook, 10, 2, textfmt::field(unit1Excel, 9));
    writeCell(workbook, 10, 3, textfmt::field(unit2Excel, 9));
    writeCell(workbook, 10, 4, msgs[kLimitHeading]);
}

// How a column block ends: its last line end kept, dropped, or sent as a
// NUL in its place.
enum class BlockEnd { LineEnd, Nothing, Nul };

template <typename LineOf>
std::string columnBlock(LineOf lineOf, BlockEnd end)
{
    std::string block;
    for (int i = g_cal_offset; i < exportedRecordCount(); ++i) {
        block += lineOf(i);
        block += '\n';
    }
    block.pop_back();
    if (end == BlockEnd::LineEnd) {
        block += '\n';
    } else if (end == BlockEnd::Nul) {
        block += '\0';
    }
    return block;
}

void writeColumns(dde::Conversation workbook)
{
    const int lastRow = exportedRecordCount() + 10 - g_cal_offset;
    const auto column = [&](int number, const std::string& block) {
        write(workbook, cellRange(kFirstDataRow, number, lastRow, number), block);
    };
    const auto at = [](int i) { return static_cast<std::size_t>(i); };
    column(1, columnBlock([&](int i) { return timeText(excelTime[at(i)]); }, BlockEnd::Nul));
    column(2, columnBlock([](int i) { return textfmt::real(datapoints[i]); }, BlockEnd::LineEnd));
    if (display2ndUnit == 1) {
        column(3, columnBlock([](int i) { return secondValueText(datapoints_2nd_Dis[i]); }, BlockEnd::Nothing));
    }
    column(4, columnBlock([&](int i) { return std::string(1, excelRange[at(i)]); }, BlockEnd::Nul));
}

void blankDataArea(dde::Conversation workbook)
{
    const int rows = exportedRecordCount() + kBlankRowsBeyond;
    std::string blanks;
    for (int row = 0; row < rows; ++row) {
        blanks += " \n";
    }
    write(workbook, cellRange(kFirstDataRow, 1, rows, 4), blanks);
}

std::string openWorkbookCommand() { return textfmt::join("[OPEN(\"", kWorkbook, "\")]"); }

}  // namespace

std::string cellRange(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    const CellLetters letters = cellLetters();
    return textfmt::join(letters.row, textfmt::integer(firstRow), letters.column, textfmt::integer(firstColumn), ":",
                         letters.row, textfmt::integer(lastRow), letters.column, textfmt::integer(lastColumn));
}

int exportToExcel()
{
    getExcelData();
    popups::message(msgs[kExcelTitle], textfmt::join(msgs[kExcelOpens], "\n ", msgs[kSaveElsewhere]));
    launchConfiguredProgram(msExcelPath, {});
    const std::optional<dde::Conversation> system = connectWithPatience(kExcelSystemTopic);
    if (!system) {
        popups::message(msgs[kExcelPathTitle], msgs[kCheckExcelPath]);
        endExportSession();
        return 0;
    }
    dde::execute(*system, openWorkbookCommand());
    const std::optional<dde::Conversation> workbook = connectWithPatience(kWorkbook);
    if (!workbook) {
        popups::message(msgs[kConnectTitle], msgs[kWorkSheetFailed]);
        dde::disconnect(*system);
        endExportSession();
        return 1;
    }
    blankDataArea(*workbook);
    writeHeaderCells(*workbook);
    writeColumns(*workbook);
    // Excel keeps the workbook open; the program's part of the talk is over.
    dde::disconnect(*workbook);
    dde::disconnect(*system);
    endExportSession();
    return 0;
}
