// Zero and span adjustment rewrites the calibration of the connected
// instrument, so it sits behind a password derived from the instrument
// itself. This is the password panel, the ALMO's calibration mode and the
// sequencer that runs the steps (vlm_zero_span.h, almo_zero_span.h) in
// order, waits for the user at each and ends the sequence on success,
// failure or abort. `doingzerospan` and `g_almoCalMode` (adjustment_state.h)
// tell the live scan and the ALMO reader that an adjustment runs.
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

// ---- menu commands ----

// Zero (then span) of the VLM, span of the VLM, zero and span of the ALMO:
// each opens the password panel when an instrument is online.
void vlmzero(int menuBar, int item, int panel);
void vlmspan(int menuBar, int item, int panel);
void almozero(int menuBar, int item, int panel);

// ---- the password panel and the sequencer ----

// Opens the password panel (top-level), its entry masked.
void loadzerospanppanel();
// OK of the password panel: checks the password and runs the adjustment.
// 0, or 1 when it failed or was aborted.
int checkzerospanpass(int panel, int control, int event, int eventData1, int eventData2);
// Cancel of the password panel.
int zerospanpasswordexit(int panel, int control, int event, int eventData1, int eventData2);
// The Abort button: the VLM is told to abort ('4'); the sequence ends at
// its next wait.
int abortZeroSpan(int panel, int control, int event, int eventData1, int eventData2);
// After an abort: takes the ALMO out of its calibration mode and returns
// 1; 0 when nothing was aborted.
int check_g_abortzerospan();

// ---- what the steps share ----

// Serves events while an adjustment waits for the user or polls the
// instrument. The event loop's, unless a test puts its own (nullptr puts
// the event loop's back).
void setAdjustmentPump(std::function<void()> pump);
void pumpAdjustmentEvents();
// The PC's date today.
std::tm today();
