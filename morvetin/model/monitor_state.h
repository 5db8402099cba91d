// Program-wide state of the graph monitor: the session's counts and times,
// the image of the .mon file it collects, and the controls of its panel.
// Kept in one struct so that a test can put it back to its start values;
// the program uses the names below.
#pragma once

#include <cstdint>

#include "morvetin/model/image.h"

inline constexpr int kMonitorBufferSize = 6000004;
inline constexpr int kMonitorRecordLength = 50;
inline constexpr int kMonitorHeaderSize = 513;
// Readings a monitor session holds at most.
inline constexpr std::int32_t kMonitorRecordLimit = 107141;

// Controls of the monitor graph panel.
namespace monitorpanel {
inline constexpr int resourceId = 39;
inline constexpr int localisation = 16;  // the language texts' selector
inline constexpr int bottomGraph = 2;
inline constexpr int startTime = 3;
inline constexpr int readingCount = 4;
inline constexpr int topReading = 5;
inline constexpr int cancel = 6;
inline constexpr int bottomReading = 7;
inline constexpr int topUnit = 8;
inline constexpr int bottomUnit = 9;
inline constexpr int topMaximum = 10;
inline constexpr int topMinimum = 11;
inline constexpr int bottomMaximum = 12;
inline constexpr int bottomMinimum = 13;
inline constexpr int saveButton = 14;
inline constexpr int stopButton = 15;
inline constexpr int startButton = 16;
inline constexpr int startDate = 17;
inline constexpr int topGraph = 18;
inline constexpr int alarmFlag = 19;  // KRT581
inline constexpr int moduleSerial = 20;
inline constexpr int limitFlag = 21;  // RX3 families, ALMO
inline constexpr int voltSymbol = 22;
}  // namespace monitorpanel

inline constexpr int kMonitorTextLength = 20;

struct MonitorState {
    std::int32_t numOfMonReadings = 0;
    std::int32_t monitor_index = 0;  // offset of the last reading stored
    // Start and end of the session: date and time texts.
    char monstarttime[kMonitorTextLength] = {};
    char monstartdate[kMonitorTextLength] = {};
    char monendtime[kMonitorTextLength] = {};
    char monenddate[kMonitorTextLength] = {};
    // SAVE wrote the series the person stopped (the next series then
    // starts by itself); the next series' first reading, a stop, a restart
    // or a new monitor clears it.
    bool seriesSaved = false;
};

inline MonitorState monitorState;

// The .mon file image: the header, then one 50-byte reading image each.
inline char monitor_buff[kMonitorBufferSize] = {};

inline void resetMonitorState()
{
    monitorState = MonitorState{};
    clearImage(monitor_buff);
}

inline auto& numOfMonReadings = monitorState.numOfMonReadings;
inline auto& monitor_index = monitorState.monitor_index;
inline auto& monstarttime = monitorState.monstarttime;
inline auto& monstartdate = monitorState.monstartdate;
inline auto& monendtime = monitorState.monendtime;
inline auto& monenddate = monitorState.monenddate;
inline auto& monitorSeriesSaved = monitorState.seriesSaved;
