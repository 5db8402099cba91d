// Going online: the Connect/Disconnect button, the sequence that opens the
// port, identifies the instrument, reads its settings and, for an
// instrument of another family, rebuilds the user interface for it.
#pragma once

// Callback of the Connect/Disconnect button (`kConnectCallback`, startup.h);
// acts on the commit event. From the press until going online ends the
// button is dimmed (but for a modem's dial, which a press ends), and a
// press meanwhile is dropped; so is the second click of a double click
// (the event loop drops it as it comes, timed from the presses).
int RX3_Connection(int panel, int control, int event, int eventData1, int eventData2);

// The go-online sequence. `modemStart` 1 dials through the modem when one
// is in use; 0 never dials. Success is `unitOnline` = 1 afterwards, with
// the timer callbacks running; on failure they stay suspended.
void checkUnitState(int modemStart);

// Takes the program offline as the Disconnect button does.
void goOffline();

// Binds the Connect/Disconnect button's callback to its name, and lets the
// panels below ask for going online and offline (online_requests.h).
void registerGoingOnlineCallbacks();

// The families' own steps of going online, bound in their drivers.
// Once the settings are read: the VLM converts to the unit selected, the
// ALMO also shows its bottom line's unit; both then set the gauge.
void showVlmSettings();
void showAlmoSettings();
// Last before the timers resume: the KRT581 redraws its own panel, sets
// its meters and reads its temperature.
void showKrt581Online();
// Connect: the ALMO's next temperature reading is its first again.
void restartAlmoTemperature();
// Disconnect: the ALMO's tare is cleared and its temperature restarts.
void clearAlmoTare();
