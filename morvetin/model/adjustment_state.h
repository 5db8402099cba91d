// Flags with which zero and span adjustment steer the live scan and the
// ALMO reader, and the absolute-zero panel that the scan feeds. Kept in one
// struct so that a test can put them back to their start values; the
// program uses the names below.
#pragma once

#include <cstdint>

struct AdjustmentState {
    std::int8_t doingzerospan = 0;  // an adjustment owns the VLM and ALMO main display
    std::int8_t g_almoCalMode = 0;  // the ALMO module is in its calibration mode
    std::int32_t absZeroP = 0;      // absolute-zero panel
    std::int32_t absZeroPOpen = 0;
};

inline AdjustmentState adjustmentState;

inline void resetAdjustmentState() { adjustmentState = AdjustmentState{}; }

inline auto& doingzerospan = adjustmentState.doingzerospan;
inline auto& g_almoCalMode = adjustmentState.g_almoCalMode;
inline auto& absZeroP = adjustmentState.absZeroP;
inline auto& absZeroPOpen = adjustmentState.absZeroPOpen;
