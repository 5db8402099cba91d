// Program-wide state of a logging session and leak test that the set-up,
// the acquisition step and the views share: the leak test's set-up, its
// two-press start, the session's record count and times, and the results
// the leak views keep for the result panel and the certificate. Kept in one
// struct so that a test can put them back to their start
// values; the program uses the names below.
#pragma once

#include <cstdint>

struct LeakState {
    // ---- set-up and start ----
    std::int32_t leakFileOpen = 0;  // the first START press chose the file
    std::int32_t leakStage = 0;     // the acquisition step completed the test
    std::int32_t leakDoneOnce = 0;
    std::int32_t leakGraphPanelOpen = 0;
    std::int32_t leakResultPanelOpen = 0;
    double leakUnitFactor = 0.0;             // the interval count
    std::int32_t logEventTimeInterval = 0;   // the interval count
    char leakTimeTypeText[12] = {};          // "/" and the leak unit's word
    char logEventTimeTypeText[20] = {};      // "/" and the interval unit's word
    char logEventTimeIntervalText[12] = {};  // the interval count as text
    std::int32_t getRecCount = 0;      // records that complete the session (0: no count)
    std::int32_t logrecsrequired = 0;  // the count the set-up asked for
    std::int32_t logPanelOpen = 0;     // the log set-up panel is shown

    // ---- time and date of the first and the latest record ----
    char timestarted[20] = {};
    char datestarted[20] = {};
    char timefinished[20] = {};
    char datefinished[24] = {};
    // VLM, ALMO, KRT581: PC time and date of the latest record, joined.
    char montimedate[24] = {};

    // ---- results, in display units of the top-line reading ----
    double leakStartPressure = 0.0;
    double leakEndPressure = 0.0;
    double leakPressureChange = 0.0;
    double leakRate = 0.0;  // change per interval unit, signed
    std::int32_t leakTimeChange = 0;  // elapsed time in interval units (graph view)

    // Shows every leak value with the top line's decimals: the digit at
    // kLeakFormatPrecisionAt is replaced before each use.
    char leak_format_string[12] = "%s<%f[p3]";
};

inline constexpr int kLeakFormatPrecisionAt = 7;

inline LeakState leakState;

inline void resetLeakState() { leakState = LeakState{}; }

inline auto& leakFileOpen = leakState.leakFileOpen;
inline auto& leakStage = leakState.leakStage;
inline auto& leakDoneOnce = leakState.leakDoneOnce;
inline auto& leakGraphPanelOpen = leakState.leakGraphPanelOpen;
inline auto& leakResultPanelOpen = leakState.leakResultPanelOpen;
inline auto& leakUnitFactor = leakState.leakUnitFactor;
inline auto& logEventTimeInterval = leakState.logEventTimeInterval;
inline auto& leakTimeTypeText = leakState.leakTimeTypeText;
inline auto& logEventTimeTypeText = leakState.logEventTimeTypeText;
inline auto& logEventTimeIntervalText = leakState.logEventTimeIntervalText;
inline auto& getRecCount = leakState.getRecCount;
inline auto& logrecsrequired = leakState.logrecsrequired;
inline auto& logPanelOpen = leakState.logPanelOpen;
inline auto& timestarted = leakState.timestarted;
inline auto& datestarted = leakState.datestarted;
inline auto& timefinished = leakState.timefinished;
inline auto& datefinished = leakState.datefinished;
inline auto& montimedate = leakState.montimedate;
inline auto& leakStartPressure = leakState.leakStartPressure;
inline auto& leakEndPressure = leakState.leakEndPressure;
inline auto& leakPressureChange = leakState.leakPressureChange;
inline auto& leakRate = leakState.leakRate;
inline auto& leakTimeChange = leakState.leakTimeChange;
inline auto& leak_format_string = leakState.leak_format_string;
