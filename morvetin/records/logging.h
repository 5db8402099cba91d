// The logging commands around a session: opening the set-up panel without
// checks of the instrument, cancelling it, the timed / event choice,
// leaving the log views and the menu's stop with its offer to save; and
// the registration of every logging callback that the user-interface
// resource names.
#pragma once

// Menu command: opens the set-up panel (or brings the open one to the
// front), refused with "Already logging" while a session runs.
void LogStart(int menuBar, int item, int panel);
// Menu command: ends the running session and offers to save what it took.
void LogStop(int menuBar, int item, int panel);

int LogCancel(int panel, int control, int event, int data1, int data2);
int LogTimed(int panel, int control, int event, int data1, int data2);
int LogEvent(int panel, int control, int event, int data1, int data2);
int EndLogViewRecord(int panel, int control, int event, int data1, int data2);
int LogGraphExit(int panel, int control, int event, int data1, int data2);

void registerLoggingCallbacks();
