// Program-wide state of the record files that other subsystems read: the
// values taken from the header of the opened stored file.
#pragma once

#include <cstdint>

struct RecordsState {
    std::int8_t f_instrumentID = 0;  // family of the opened stored file
    // End of the time axis of the live graphs, in readings.
    std::int32_t xTimeScale = 10;
};

inline RecordsState recordsState;

// Puts the records state back to its start values.
inline void resetRecordsState() { recordsState = RecordsState{}; }

inline auto& f_instrumentID = recordsState.f_instrumentID;
inline auto& xTimeScale = recordsState.xTimeScale;
