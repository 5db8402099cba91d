// The monitor modes: the text monitor (the main panel's live display with
// the keypad off) and the graph monitor, a modal panel that plots every
// reading of the live scan and collects the readings in the image of a .mon
// file, which it saves on request.
#pragma once

#include "morvetin/model/monitor_state.h"
#include "morvetin/records/monitor_graph.h"

// Ends the unit number (`g_pmUnitNumber`) in place after the characters
// that are the module's serial (the ALMO's accuracy code follows them).
void endUnitNumberAtSerial();

// Stores the 50 bytes at `reading` as the next reading, unless the session
// holds its most already; returns a pointer to the stored record, or null.
char* storeMonitorReading(const char* reading);

// Closes the monitor graph panel; readings not saved are lost, so when
// there are any the user is asked under `title` whether to save them.
void closeMonitorGraph(const char* title);

// Builds the .mon header in `monitor_buff` and sets the monitor graph
// panel's buttons to the stopped state.
void saveHeaderDetails();
// Asks for a file name and writes the header and the readings.
void saveMonitoredRecords();
// Ends the graph monitor; readings not saved are dropped.
void exitmongraph();

// Main menu commands (arguments ignored).
void monitorText(int menuBar, int item, int panel);
void monitorGraphical(int menuBar, int item, int panel);
void StartMonGraphical(int menuBar, int item, int panel);

// The monitor graph panel's buttons (act on commit) and its close event.
int MonitorGraphStop(int panel, int control, int event, int eventData1, int eventData2);
int MonitorGraphSave(int panel, int control, int event, int eventData1, int eventData2);
int MonitorGraphRestart(int panel, int control, int event, int eventData1, int eventData2);
int MonGraphExit(int panel, int control, int event, int eventData1, int eventData2);
int closemongraph(int panel, int event, int eventData1, int eventData2);

void registerMonitorCallbacks();
