// The ALMO and KRT581 readers: each takes one complete reading (the
// instruments never push one) and leaves it in two shapes, the display line
// `displayBuffer` and the 50-byte reading image at the start of the receive
// buffer. The PC's own logging timer calls them once per logging interval.
#pragma once

#include <cstdint>

// Byte layout of the reading image in the receive buffer; monitor and log
// records copy it from byte `recordStart` on.
namespace readingimage {
inline constexpr int length = 50;
inline constexpr int recordStart = 4;  // record byte 0
inline constexpr int value = 4;        // top-line value text, 8 characters
inline constexpr int valueWidth = 8;
inline constexpr int unit = 13;        // top unit text, 6 characters
inline constexpr int unitWidth = 6;
inline constexpr int lineFeed = 20;
inline constexpr int bottomKind = 21;  // bottom-line kind text, 6 characters
inline constexpr int bottomValue = 27;  // bottom value text, 8 characters
inline constexpr int limit = 39;        // limit flag
}  // namespace readingimage

// 0 after a good reading; 1 when the reading query failed (the previous
// reading stays) or the instrument was given up after its sixth failure.
std::int8_t readAlmoPresAndTemp();

// 0 after a good reading; otherwise the result of the first failed query,
// or 1 when the instrument reported a blocking error.
std::int32_t readKRTPressureAndAll();

// Timer callbacks of the PC logging timer (ALMO, KRT581): on each tick a
// reading, and `almologdataready` tells whether it succeeded. A tick that
// finds the last reading still waiting for the session reads nothing.
int eventTimer(int panel, int control, int event, int eventData1, int eventData2);
int krt581Event(int panel, int control, int event, int eventData1, int eventData2);

// A PC-timed reading waits in the receive buffer for the running session
// to take it: nothing may read over it.
bool readingWaitsForSession();

// A reading begun now would take one a running PC-timed session needs:
// its last reading waits for it, or its next record is due first.
bool sessionNeedsTheInstrument();

// Leaves a PC-timed reading for the session when it is good, and for the
// next upload to publish.
void keepPcReading(bool good);
// True once for each good PC-timed reading: the caller publishes it.
bool takeUnpublishedPcReading();

// Starts the PC logging timer at `seconds`.
void startPcLoggingTimer(double seconds);

// The PC logging timer runs and its next tick comes before a reading begun
// now would end: a reading taken now only to refresh a session's view
// would hold up the record.
bool pcRecordDue();
