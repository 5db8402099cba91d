// The export of a stored record file to the office programs: the session
// of the export panel and the data gathered for the spreadsheet. One
// session at a time. Kept in one struct so that a test can put it back to
// its start values; the program uses the names below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::int32_t kExportToExcel = 0;

struct ExportState {
    // ---- the session ----
    std::int32_t displayMsPanel = 0;  // 1 while the export panel is open
    std::int32_t msType = kExportToExcel;
    std::string msMorveFileName;  // the chosen record file; the .doc path after a Word export
    std::int32_t msPathPanelOpened = 0;

    // ---- gathered for the spreadsheet ----
    std::string msRx3SerialNumber;
    std::string msPmSerialNumber;
    std::string msStartTime;
    std::string msEndTime;
    std::string msStartDate;
    std::string msEndDate;
    std::string unit1Excel;
    std::string unit2Excel;
    std::int8_t display2ndUnit = 0;
    std::int32_t g_cal_offset = 0;
    std::int8_t msAltitude = 0;       // the second value is an altitude
    std::vector<char> excelRange;     // range flag of record i
    std::vector<std::string> excelTime;  // time text of record i

    // ---- the text of the Word export ----
    std::int32_t msIndex = 0;
};

inline ExportState exportState;

inline void resetExportState() { exportState = ExportState{}; }

inline auto& displayMsPanel = exportState.displayMsPanel;
inline auto& msType = exportState.msType;
inline auto& msMorveFileName = exportState.msMorveFileName;
inline auto& msPathPanelOpened = exportState.msPathPanelOpened;
inline auto& msRx3SerialNumber = exportState.msRx3SerialNumber;
inline auto& msPmSerialNumber = exportState.msPmSerialNumber;
inline auto& msStartTime = exportState.msStartTime;
inline auto& msEndTime = exportState.msEndTime;
inline auto& msStartDate = exportState.msStartDate;
inline auto& msEndDate = exportState.msEndDate;
inline auto& unit1Excel = exportState.unit1Excel;
inline auto& unit2Excel = exportState.unit2Excel;
inline auto& display2ndUnit = exportState.display2ndUnit;
inline auto& g_cal_offset = exportState.g_cal_offset;
inline auto& msAltitude = exportState.msAltitude;
inline auto& excelRange = exportState.excelRange;
inline auto& excelTime = exportState.excelTime;
inline auto& msIndex = exportState.msIndex;
