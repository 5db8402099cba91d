// The ALMO configuration: an ALMO module keeps none of the settings the
// program offers for it (alarm limits, resolution, auto-log, logging
// interval, leak-test duration), so the program keeps them per family in
// the configuration image and applies them itself; the module is never
// told. Also the ALMO history panel.
#pragma once

#include <cstdint>

// The history panel, one copy at a time. Kept in one struct so that a test
// can put it back to its start values; the program uses the names below.
struct AlmoConfigState {
    std::int32_t ihistoryP = 0;
    std::int32_t ihistoryPOpen = 0;
};

inline AlmoConfigState almoConfigState;

inline void resetAlmoConfigState() { almoConfigState = AlmoConfigState{}; }

inline auto& ihistoryP = almoConfigState.ihistoryP;
inline auto& ihistoryPOpen = almoConfigState.ihistoryPOpen;

// OK of the ALMO configuration panel: checks the entries and stores them in
// memory and in the configuration image. 0 after storing, 1 after a
// refusal or when the configuration file cannot be read.
int updateAlmoConfig(int panel, int control, int event, int eventData1, int eventData2);

// The history panel: calibration dates, overload count and serial of the
// connected module.
void almohistory(int menuBar, int item, int panel);
int exitHistoryalmo(int panel, int control, int event, int eventData1, int eventData2);
