// What the zero and span sequencer (zero_span.h) and its VLM and ALMO
// steps share: the state of an adjustment and of its step panels, the
// event serving while a step waits, and today's date.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

inline constexpr int kZeroSpanPasswordSize = 10;
inline constexpr int kZeroSpanEntrySize = 11;

// The state of an adjustment and of its step panels. Kept in one struct so
// that a test can put it back to its start values; the program uses the
// names below.
struct ZeroSpanState {
    // ---- password panel and sequencer ----
    std::int32_t zerospanfunction = 0;  // '1' zero (then span), '2' span
    std::int32_t zerospanpP = 0;
    std::int32_t zerospanpPOpen = 0;
    std::int32_t p_passwordEnterCtrlS = 0;
    char p_passwordValueS[kZeroSpanPasswordSize + 1] = {};  // derived at each check
    char p_enteredPasswordS[kZeroSpanEntrySize + 1] = {};
    std::uint8_t g_abortzerospan = 0;
    std::int32_t g_almoPointDone = 0;
    std::uint8_t g_almoaddpoint = 0;
    // The ALMO's calibration-mode access code: a setting, sent as the data
    // of the set form of "PP".
    char almoAccessCode[4] = "586";

    // ---- VLM steps ----
    double g_setAbsoluteZero = 0.0;
    std::int32_t normspanP = 0;
    std::int32_t normspanPOpen = 0;
    double g_normspanValue = 0.0;

    // ---- ALMO steps ----
    std::int32_t almoPointP = 0;
    std::int32_t almoPointPO = 0;
    std::int32_t g_doingAlmoPoint = 0;  // '1', '2' or '3'
    double g_almoValue = 0.0;
    double lastAlmoValueSet = 0.0;  // lower limit of the next point, kept between adjustments
    std::int32_t almovacP = 0;
    std::int32_t almovacPOpen = 0;
    float g_almovacValue = 0.0f;
};

inline ZeroSpanState zeroSpanState;

inline void resetZeroSpanState() { zeroSpanState = ZeroSpanState{}; }

inline auto& zerospanfunction = zeroSpanState.zerospanfunction;
inline auto& zerospanpP = zeroSpanState.zerospanpP;
inline auto& zerospanpPOpen = zeroSpanState.zerospanpPOpen;
inline auto& p_passwordEnterCtrlS = zeroSpanState.p_passwordEnterCtrlS;
inline auto& p_passwordValueS = zeroSpanState.p_passwordValueS;
inline auto& p_enteredPasswordS = zeroSpanState.p_enteredPasswordS;
inline auto& g_abortzerospan = zeroSpanState.g_abortzerospan;
inline auto& g_almoPointDone = zeroSpanState.g_almoPointDone;
inline auto& g_almoaddpoint = zeroSpanState.g_almoaddpoint;
inline auto& almoAccessCode = zeroSpanState.almoAccessCode;
inline auto& g_setAbsoluteZero = zeroSpanState.g_setAbsoluteZero;
inline auto& normspanP = zeroSpanState.normspanP;
inline auto& normspanPOpen = zeroSpanState.normspanPOpen;
inline auto& g_normspanValue = zeroSpanState.g_normspanValue;
inline auto& almoPointP = zeroSpanState.almoPointP;
inline auto& almoPointPO = zeroSpanState.almoPointPO;
inline auto& g_doingAlmoPoint = zeroSpanState.g_doingAlmoPoint;
inline auto& g_almoValue = zeroSpanState.g_almoValue;
inline auto& lastAlmoValueSet = zeroSpanState.lastAlmoValueSet;
inline auto& almovacP = zeroSpanState.almovacP;
inline auto& almovacPOpen = zeroSpanState.almovacPOpen;
inline auto& g_almovacValue = zeroSpanState.g_almovacValue;

// ---- what the steps share ----

// Serves events while an adjustment waits for the user or polls the
// instrument. The event loop's, unless a test puts its own (nullptr puts
// the event loop's back).
void setAdjustmentPump(std::function<void()> pump);
// The event loop's pump.
void resetAdjustmentPump();
void pumpAdjustmentEvents();
// A wait of an adjustment gives up, as its Abort does, once the instrument
// is offline or a press that ends waits (QUIT, Connect) has come.
bool adjustmentEnding();
// The PC's date today.
std::tm today();
