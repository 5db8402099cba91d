// Program-wide state of the live operation: the display mirror's cursor and
// icon animation, the blink phase of the limit messages, the bottom-line
// maximum and minimum, the KRT581 value format and the flag that hands a
// PC-timed reading to the acquisition step. Kept in one struct so that a
// test can put it back to its start values; the program uses the names
// below.
#pragma once

#include <cstdint>

// Failed live reads in a row that are still tolerated.
inline constexpr int kTolerableFailures = 5;

struct LiveState {
    // ---- display mirror of the RX3 families ----
    std::int32_t cursor_position = 0;  // cursor index into the display text box
    std::int8_t clockPhase = 0;        // quarter of the running clock shown next
    std::int32_t handBlink = 1;        // the blinking hand shows on the next scan

    // ---- live scan ----
    std::int8_t msgon = 0;  // blink phase of limit messages and KRT581 marks
    double g_bottomMax = 0.0;
    double g_bottomMin = 0.0;

    // ---- ALMO and KRT581 readers ----
    std::int8_t almologdataready = 0;      // a fresh PC-timed reading waits in the receive buffer
    std::int8_t pcReadingUnpublished = 0;  // no upload has published that reading yet
    double readingSeconds = 0.0;           // how long the last good reading took
    double pcTickDueAt = 0.0;              // clock time of the PC logging timer's next tick

    // ---- display formats ----
    char g_krtformat[12] = {};  // printf form "%6.Df", empty until first built
};

inline LiveState liveState;

inline void resetLiveState() { liveState = LiveState{}; }

inline auto& cursor_position = liveState.cursor_position;
inline auto& clockPhase = liveState.clockPhase;
inline auto& handBlink = liveState.handBlink;
inline auto& msgon = liveState.msgon;
inline auto& g_bottomMax = liveState.g_bottomMax;
inline auto& g_bottomMin = liveState.g_bottomMin;
inline auto& almologdataready = liveState.almologdataready;
inline auto& pcReadingUnpublished = liveState.pcReadingUnpublished;
inline auto& readingSeconds = liveState.readingSeconds;
inline auto& pcTickDueAt = liveState.pcTickDueAt;
inline auto& g_krtformat = liveState.g_krtformat;
