// Going online: the Connect/Disconnect button, the sequence that opens the
// port, identifies the instrument, reads its settings and, for an
// instrument of another family, rebuilds the user interface for it; the
// port opening with the going-online settings; the gauge and meter scaling.
#pragma once

// Callback of the Connect/Disconnect button; acts on the commit event.
int RX3_Connection(int panel, int control, int event, int eventData1, int eventData2);

// The go-online sequence. `modemStart` 1 dials through the modem when one
// is in use; 0 never dials. Success is `unitOnline` = 1 afterwards, with
// the timer callbacks running; on failure they stay suspended.
void checkUnitState(int modemStart);

// Opens `comsport` with the settings in use, queues 500 / 512 and a 0.6 s
// time-out; `port_open` is set only when that succeeded, and a failure is
// shown through `DisplayRS232Error`.
void Check_Coms_Port();

// `Check_Coms_Port` when going online has not opened the port yet
// (`port_open` 0) or the port must be opened again: it is closed, a call
// on it met an I/O error, or its device is gone or was plugged in again.
// So one Connect is enough once a pulled adapter is back.
void openPortWhenNeeded();

// Takes the program offline as the Disconnect button does.
void goOffline();

// Scales the gauge and the maximum and minimum meters of the main panel to
// the range in the display unit (nothing for the KRT581).
void upDateGauge();

// Shows the status of the last RS-232 call (`comsStatus`) in a popup; a
// positive status shows nothing. A device that is missing or that the user
// may not open is named, with what gives access.
void DisplayRS232Error();

// Binds the Connect/Disconnect button's callback to its name.
void registerGoingOnlineCallbacks();
