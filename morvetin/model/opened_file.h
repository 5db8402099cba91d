// The stored record file that is opened for showing, printing, certificates
// or export: what its opener found in its header, the values the record
// decoders take from the record in `readBuffer`, and the viewer's arrays.
// The small values are kept in one struct so that a test can put them back
// to their start values; the program uses the names below. The family of
// the file, `f_instrumentID`, lives in records_state.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "morvetin/model/image.h"

// Capacity of the per-record tables: V/I symbol codes and plotted values.
inline constexpr int kRecordTableSize = 100000;
inline constexpr int kReadBufferSize = 600;
inline constexpr int kFileTextSize = 20;

struct OpenedFileState {
    // ---- set by the openers ----
    std::int32_t g_fileType = 0;  // 2 .log, 3 .imp, 4 .mon
    std::int32_t g_recLen = 0;
    std::int32_t g_recStart = 0;  // header length: offset of the first record
    std::int32_t numberOfRecords = 0;
    std::uint8_t g_importFileType = 0;  // 'C' or 'N' for an .imp file, else 0
    std::int32_t f_av_mode = 0;
    char f_instrumentserialno[kFileTextSize] = {};
    char f_pmserialno[kFileTextSize] = {};
    float f_stdaccuracy = 0.05f;
    std::int32_t f_display2ndGraph = 0;  // the file has a bottom-line series
    std::int32_t f_displayingMvVMa = 0;  // its bottom line is electrical
    std::int8_t f_VIActualorConverted = 0;
    std::int8_t f_VIMeasureorSource = 0;
    std::int8_t f_VIRootStatus = 0;
    std::int8_t f_VIPtoV = 0;
    std::int8_t f_topUnit = 0;     // unit number (VLM, ALMO) or KRT581 unit code
    std::int8_t f_bottomUnit = 0;  // bottom-line selection, or RX3 display code
    char f_topUnitText[kFileTextSize] = {};
    char f_bottomUnitText[kFileTextSize] = {};
    char f_datestarted[kFileTextSize] = {};
    char f_timestarted[kFileTextSize] = {};
    char f_datefinished[24] = {};
    char f_timefinished[kFileTextSize] = {};
    char timedLoggingFormat[32] = {};  // x-axis text of an RX3-family .log file
    double testInstrumentAccuracy = 0.0;
    double g_pressureRangeZero = 0.0;
    double g_pressureRangeFull = 0.0;
    double g_bottomRangeZero = 0.0;
    double g_bottomRangeFull = 0.0;

    // ---- set by the record decoders ----
    double f_x = 0.0;  // top value of the record
    double f_y = 0.0;  // bottom value of the record
    double f_pr1max = 0.0;
    double f_pr1min = 0.0;
    double f_pr2max = 0.0;
    double f_pr2min = 0.0;
    char f_rangeFlag[2] = {' ', 0};
    char f_recordtime[kFileTextSize] = {};
    std::string f_timeAxis;  // x-axis text an .imp file's records name for its graph
    std::int8_t f_alt_leak_test = 0;  // an altitude measured in a leak test
    std::int8_t monBottomUnit = 0;    // bottom-line code of an RX3-family .mon file

    // ---- intervals of an import, to tell timed records from events ----
    std::vector<double> intervaldif;  // entry i-1: time(i) - time(i-1), seconds
    double intervalref = 0.0;
    double timestartedinseconds = 0.0;
    double previouse = 0.0;

    // ---- the record viewer ----
    std::string f_fileName;
    std::string f_fileOpen;  // path of the file the viewer holds open, "" when none
    std::int32_t f_fileSize = 0;
    std::int32_t displayLogFile = 0;
    std::int8_t f_record_offset = 0;  // number of the first record in the graph view
    std::int32_t currentRecNo = 1;    // record shown in the table view, from 1
};

inline OpenedFileState openedFileState;

// V/I symbol code of each record of the opened file.
inline char vsymbol[kRecordTableSize] = {};
// The header just read, then one record at a time.
inline char readBuffer[kReadBufferSize] = {};
// Top and bottom values of the plotted records, and the same shifted by one
// place for event numbering.
inline double datapoints[kRecordTableSize] = {};
inline double datapoints_2nd_Dis[kRecordTableSize] = {};
inline double plottedPoints[kRecordTableSize] = {};
// Points in `datapoints` and `datapoints_2nd_Dis` of the live log, leak and
// monitor graphs.
inline std::int32_t datacount = 0;

inline void resetOpenedFileState()
{
    openedFileState = OpenedFileState{};
    clearImage(vsymbol);
    clearImage(readBuffer);
    clearImage(datapoints);
    clearImage(datapoints_2nd_Dis);
    clearImage(plottedPoints);
    datacount = 0;
}

inline auto& g_fileType = openedFileState.g_fileType;
inline auto& g_recLen = openedFileState.g_recLen;
inline auto& g_recStart = openedFileState.g_recStart;
inline auto& numberOfRecords = openedFileState.numberOfRecords;
inline auto& g_importFileType = openedFileState.g_importFileType;
inline auto& f_av_mode = openedFileState.f_av_mode;
inline auto& f_instrumentserialno = openedFileState.f_instrumentserialno;
inline auto& f_pmserialno = openedFileState.f_pmserialno;
inline auto& f_stdaccuracy = openedFileState.f_stdaccuracy;
inline auto& f_display2ndGraph = openedFileState.f_display2ndGraph;
inline auto& f_displayingMvVMa = openedFileState.f_displayingMvVMa;
inline auto& f_VIActualorConverted = openedFileState.f_VIActualorConverted;
inline auto& f_VIMeasureorSource = openedFileState.f_VIMeasureorSource;
inline auto& f_VIRootStatus = openedFileState.f_VIRootStatus;
inline auto& f_VIPtoV = openedFileState.f_VIPtoV;
inline auto& f_topUnit = openedFileState.f_topUnit;
inline auto& f_bottomUnit = openedFileState.f_bottomUnit;
inline auto& f_topUnitText = openedFileState.f_topUnitText;
inline auto& f_bottomUnitText = openedFileState.f_bottomUnitText;
inline auto& f_datestarted = openedFileState.f_datestarted;
inline auto& f_timestarted = openedFileState.f_timestarted;
inline auto& f_datefinished = openedFileState.f_datefinished;
inline auto& f_timefinished = openedFileState.f_timefinished;
inline auto& timedLoggingFormat = openedFileState.timedLoggingFormat;
inline auto& testInstrumentAccuracy = openedFileState.testInstrumentAccuracy;
inline auto& g_pressureRangeZero = openedFileState.g_pressureRangeZero;
inline auto& g_pressureRangeFull = openedFileState.g_pressureRangeFull;
inline auto& g_bottomRangeZero = openedFileState.g_bottomRangeZero;
inline auto& g_bottomRangeFull = openedFileState.g_bottomRangeFull;
inline auto& f_x = openedFileState.f_x;
inline auto& f_y = openedFileState.f_y;
inline auto& f_pr1max = openedFileState.f_pr1max;
inline auto& f_pr1min = openedFileState.f_pr1min;
inline auto& f_pr2max = openedFileState.f_pr2max;
inline auto& f_pr2min = openedFileState.f_pr2min;
inline auto& f_rangeFlag = openedFileState.f_rangeFlag;
inline auto& f_recordtime = openedFileState.f_recordtime;
inline auto& f_timeAxis = openedFileState.f_timeAxis;
inline auto& f_alt_leak_test = openedFileState.f_alt_leak_test;
inline auto& monBottomUnit = openedFileState.monBottomUnit;
inline auto& intervaldif = openedFileState.intervaldif;
inline auto& intervalref = openedFileState.intervalref;
inline auto& timestartedinseconds = openedFileState.timestartedinseconds;
inline auto& previouse = openedFileState.previouse;
inline auto& f_fileName = openedFileState.f_fileName;
inline auto& f_fileOpen = openedFileState.f_fileOpen;
inline auto& f_fileSize = openedFileState.f_fileSize;
inline auto& displayLogFile = openedFileState.displayLogFile;
inline auto& f_record_offset = openedFileState.f_record_offset;
inline auto& currentRecNo = openedFileState.currentRecNo;
