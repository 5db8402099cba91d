// The log set-up: the menu commands that open the set-up panel (panel 35)
// and its OK button, which checks the instrument, takes the record count
// and the view, lets the user choose the .log file of a plain log, writes
// the log header into the session buffer and opens the session's view.
#pragma once

#include <optional>

inline constexpr int kMaxLogRecords = 86400;

// Loads the set-up panel as a child of the main panel with its texts and
// shows it (not modal).
void openLogSetupPanel();
// Discards the set-up panel when it is loaded; clears `logPanelOpen`.
void closeLogSetupPanel();
// Brings the set-up panel to the front when one is open (true), so that
// there is never a second one.
bool showOpenLogSetupPanel();

// Menu command: refused while a session runs; reads the instrument's
// logging settings, refuses when it logs by itself or its RS-232 output
// is off, then opens the panel with the timed or keyed mode and the
// interval shown.
void logSet(int menuBar, int item, int panel);
// Menu command: refused while a session runs; opens the panel for keyed
// logging without any check of the instrument.
void LogEventSet(int menuBar, int item, int panel);
// OK of the set-up panel, refused while a session runs. 1 when the file
// choice was cancelled or the RX3 does not show the leak start, else 0.
int LogSetOk(int panel, int control, int event, int data1, int data2);

// The check a leak test's OK makes of the instrument, by family: an RX3
// must show its leak start screen (1 when it does not) and log timed, the
// VLM's set-up must be in timed mode (0 when not); the others are not
// checked. The callback's result when refused, none when ready.
std::optional<int> rx3proLeakTestRefusal();
std::optional<int> rx3isLeakTestRefusal();
std::optional<int> vlmLeakTestRefusal();
std::optional<int> noLeakTestRefusal();
