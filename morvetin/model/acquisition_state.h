// The state of a running logging session or leak test: the session flags
// that the live scan reads to decide what a tick does, and the .log file
// image. Kept in one struct so that a test can put them back to their
// start values; the program uses the names below.
#pragma once

#include <cstdint>

#include "morvetin/model/image.h"

inline constexpr int kRecordFileHeaderSize = 513;
inline constexpr int kTargetBufferSize = 6000004;

struct AcquisitionState {
    std::int32_t importFile = 0;   // an import from the instrument runs
    std::int32_t logLeakMode = 0;  // 1 leak test, 0 logging
    std::int32_t loggingMode = 0;  // 1 timed, 0 event (keyed) logging
    std::int32_t log_start_button_pressed = 0;
    std::int32_t logEventSet = 0;  // an EVENT request waits for its record
    std::int32_t leakStarted = 0;
    std::int32_t startNextPress = 0;  // the leak test's first START press was made
    std::int32_t logRecordsReceived = 0;
    std::int32_t numOfLogReadings = 0;
    std::int32_t target_index = 0;  // offset of the last stored record
    std::int32_t loggingType = 0;   // the set-up panel's timed (1) or event (0) button
    std::int32_t fileStatus = 0;    // status of the last .log write, negative on failure

    // ---- unit of the leak test (RX3 families) ----
    std::uint8_t g_leak_units_updated = 0;
    char leakPressureUnit[12] = {};
    std::int8_t g_alt_leak_test = 0;
    std::uint8_t g_feet_metres = 0;
};

inline AcquisitionState acquisitionState;

// The .log file image of the running session.
inline char target_buff[kTargetBufferSize] = {};

inline void resetAcquisitionState()
{
    acquisitionState = AcquisitionState{};
    clearImage(target_buff);
}

inline auto& importFile = acquisitionState.importFile;
inline auto& logLeakMode = acquisitionState.logLeakMode;
inline auto& loggingMode = acquisitionState.loggingMode;
inline auto& log_start_button_pressed = acquisitionState.log_start_button_pressed;
inline auto& logEventSet = acquisitionState.logEventSet;
inline auto& leakStarted = acquisitionState.leakStarted;
inline auto& startNextPress = acquisitionState.startNextPress;
inline auto& logRecordsReceived = acquisitionState.logRecordsReceived;
inline auto& numOfLogReadings = acquisitionState.numOfLogReadings;
inline auto& target_index = acquisitionState.target_index;
inline auto& loggingType = acquisitionState.loggingType;
inline auto& fileStatus = acquisitionState.fileStatus;
inline auto& g_leak_units_updated = acquisitionState.g_leak_units_updated;
inline auto& leakPressureUnit = acquisitionState.leakPressureUnit;
inline auto& g_alt_leak_test = acquisitionState.g_alt_leak_test;
inline auto& g_feet_metres = acquisitionState.g_feet_metres;
