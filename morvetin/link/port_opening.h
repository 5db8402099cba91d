// Opening the instrument's port with the settings in use, and the popup
// that tells why an RS-232 call failed.
#pragma once

// Opens `comsport` with the settings in use, queues 500 / 512 and a 0.6 s
// time-out; `port_open` is set only when that succeeded, and a failure is
// shown through `DisplayRS232Error`.
void Check_Coms_Port();

// `Check_Coms_Port` when going online has not opened the port yet
// (`port_open` 0) or the port must be opened again: it is closed, a call
// on it met an I/O error, or its device is gone or was plugged in again.
// So one Connect is enough once a pulled adapter is back. True when the
// port is open.
bool openPortWhenNeeded();

// Shows the status of the last RS-232 call (`comsStatus`) in a popup; a
// positive status shows nothing. A device that failed to open is named with
// the reason: missing, no access (and what gives it), in use by another
// program, no serial port.
void DisplayRS232Error();
