// The graph monitor's collection: the readings of a monitor session in the
// image of its .mon file, and the plotting step the live scan calls after
// each reading.
#pragma once

#include <cstdint>

inline constexpr int kMonitorBufferSize = 6000004;
inline constexpr int kMonitorRecordLength = 50;
inline constexpr int kMonitorHeaderSize = 513;
// Readings a monitor session holds at most.
inline constexpr std::int32_t kMonitorRecordLimit = 107141;

struct MonitorState {
    std::int32_t numOfMonReadings = 0;
    std::int32_t monitor_index = 0;  // offset of the last reading stored
    // Start of the session, set when it starts: date and time texts.
    char monstarttime[20] = {};
    char monstartdate[20] = {};
};

inline MonitorState monitorState;

// The .mon file image: the header, then one 50-byte reading image each.
inline char monitor_buff[kMonitorBufferSize] = {};

inline void resetMonitorState() { monitorState = MonitorState{}; }

inline auto& numOfMonReadings = monitorState.numOfMonReadings;
inline auto& monitor_index = monitorState.monitor_index;
inline auto& monstarttime = monitorState.monstarttime;
inline auto& monstartdate = monitorState.monstartdate;

// Stores the 50 bytes at `reading` as the next reading, unless the session
// holds its most already; returns a pointer to the stored record, or null.
char* storeMonitorReading(const char* reading);

// The plotting step, after each reading of the graph monitor: when the
// reading is no longer a pressure the monitor ends (with an offer to save
// the readings); otherwise the reading, its maximum and minimum and the
// count are shown on the monitor graph panel.
void display_graphical();

// Closes the monitor graph panel; readings not saved are lost, so when
// there are any the user is asked under `title` whether to save them.
void closeMonitorGraph(const char* title);

// Builds the .mon header in `monitor_buff` and sets the monitor graph
// panel's buttons to the stopped state.
void saveHeaderDetails();
// Asks for a file name and writes the header and the readings.
void saveMonitoredRecords();
