// The KRT581 configuration panel's editing: the indicator's own functions
// are sent one "SF" line per changed function, each checked through the
// indicator's error code; the logging settings, which the program applies
// in its PC-timed logging, are stored in the configuration image.
#pragma once

// The indicator's function items that going online reads: 0 to
// kLastReadItem, then the alarm limits while the alarm function is on.
inline constexpr int kLastReadItem = 6;
inline constexpr int kLowAlarmItem = 15;
inline constexpr int kHighAlarmItem = 16;

// OK button (commit): sends the changed functions, stores the changed
// logging settings and, when anything changed, goes online again. 1 after a
// refusal or failure, else 0.
int updatekrtConfig(int panel, int control, int event, int eventData1, int eventData2);

// Reads the indicator's error code: 0 when it is 0, else 1 after the
// "Update Configuration" / "Failed " popup (also when the read fails).
int checkforconferror();

// Voltage-output ring (commit): the output value is editable only for the
// set-value output (2).
int krt581voltageonoff(int panel, int control, int event, int eventData1, int eventData2);

// Alarm ring: nothing to do.
int krt581alarmonoff(int panel, int control, int event, int eventData1, int eventData2);
