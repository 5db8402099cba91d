// The VLM configuration: the VLM keeps its settings itself, and its panel
// changes them with one framed data packet per setting, each checked. Also
// the VLM history panel and the tare and maximum/minimum reset buttons of
// the VLM and ALMO main panels (the ALMO's act in the program).
#pragma once

#include <cstdint>

// The history panel, one copy at a time. Kept in one struct so that a test
// can put it back to its start values; the program uses the names below.
struct VlmConfigState {
    std::int32_t historyP = 0;
    std::int32_t historyPOpen = 0;
};

inline VlmConfigState vlmConfigState;

inline void resetVlmConfigState() { vlmConfigState = VlmConfigState{}; }

inline auto& historyP = vlmConfigState.historyP;
inline auto& historyPOpen = vlmConfigState.historyPOpen;

// Reads the VLM's settings and shows them on its configuration panel, a
// modal popup in `unit_handle`.
void Show_VLM_Configuration(int menuBar, int item, int panel);
void showVlmConfiguration();
// Update: sends the panel's settings one packet each, in order, and stops
// at the first that fails. 0 when all were taken.
int updateTQConfig(int panel, int control, int event, int eventData1, int eventData2);
// Cancel of the panel.
int VLMUnitExit(int panel, int control, int event, int eventData1, int eventData2);

// The steps of the update: 0 when the setting was taken, 1 after the
// step's popup.
int setNewADCAvg();
int setEventInterval();
int setNewAlarm();
int setBaudRate();

// The tare and maximum/minimum reset buttons of the main panel: the
// family driver's `tare` and `resetMaxMin`.
int setTare(int panel, int control, int event, int eventData1, int eventData2);
int resetMaxMin(int panel, int control, int event, int eventData1, int eventData2);

// The VLM's buttons ask the instrument and read back what it keeps; 0, or
// 1 after the popup "FAILED".
int tareOnInstrument();
int resetMaxMinOnInstrument();
// The ALMO's act in the program on the last reading; 0.
int tareInProgram();
int resetMaxMinInProgram();

// The history panel.
void vlmhistory(int menuBar, int item, int panel);
int exitHistory(int panel, int control, int event, int eventData1, int eventData2);
