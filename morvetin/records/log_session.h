// The session controls of the two log views (START, STOP, EVENT, EXIT and
// stop with save) and the switches they share with the set-up and the
// acquisition step: the instrument's timed logging, or for the ALMO and
// KRT581 the main panel's logging timer, on and off.
#pragma once

// Switches the timed logging of the loaded family on or off, through its
// driver. 0 when done; 1 when every VLM send failed.
int switchLoggingOn();
int switchLoggingOff();

// The switches of each kind of family: the keys 'P' / 'M' (the RX3
// families, and those that push no records of their own), the VLM's
// logging packet 'P' with "1" / "0" (sent up to six times until
// acknowledged), the PC's logging timer (ALMO, KRT581).
int startLogByKey();
int stopLogByKey();
int startVlmLog();
int stopVlmLog();
int startPcTimedLog();
int stopPcTimedLog();

// An EVENT request: the family's event key, or for the ALMO and KRT581 a
// reading taken now and left for the acquisition step. 0 when it went
// through.
int sendEventKey();
int takeAlmoReadingNow();
int takeKrt581ReadingNow();
// Disables the main panel's logging timer (ALMO, KRT581).
void stopPcLoggingTimer();
// The stop of a view's exit: while a timed session runs, the ALMO and
// KRT581 timer off and for every other family the key 'M'.
void stopTimedLoggingOnExit();

// Before a stop: whether a log still runs once the records the instrument
// sent before it are taken (by the input's keeper; the last of them may
// have ended the log).
bool logRunsAfterItsWaitingRecords();

// Writes the session's .log file: the header, the records received so far
// and the closing NUL, whole, to the file chosen at set-up (another one
// when that cannot be written and the person chooses one); the status goes
// to `fileStatus`. Then lets go of the file held open by the set-up. True
// when the file was written.
bool writeSessionFile();

// The close box of a log's or a leak test's view: where closing it would
// drop records not saved, the person is asked as Stop and Save asks
// ("Records Received.  Save? "); Yes saves them first. True when the view
// may close (its EXIT or Cancel then runs); false keeps it open and the
// session running: a save given up, or QUIT pressed while asked.
bool sessionViewMayClose(int panel);

// Callbacks of the log graph view (panel 34).
int LogGraphStart(int panel, int control, int event, int data1, int data2);
int LogGraphStop(int panel, int control, int event, int data1, int data2);
int LogGraphEventNow(int panel, int control, int event, int data1, int data2);
// Callbacks of the log text view (panel 36).
int LogTextRestart(int panel, int control, int event, int data1, int data2);
int LogTextStop(int panel, int control, int event, int data1, int data2);
int LogTextEvent(int panel, int control, int event, int data1, int data2);
int LogTextExit(int panel, int control, int event, int data1, int data2);
int LogViewStop(int panel, int control, int event, int data1, int data2);
