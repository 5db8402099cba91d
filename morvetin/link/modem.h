// The dial-up modem in front of the instrument: the AT dialogue on the
// instrument's port (dialling, the result codes, hanging up, the
// initialisation commands and their reply test) and the status panel shown
// while a call is made.
//
// Unlike the program's other routines, `startup_Modem1` and
// `test_modem_response` return 1 for success and 0 for failure.
#pragma once

#include <cstdint>

// Dials `telephone_number` and reads the modem's result. 1 when the modem
// reports a connection; 0 when it reports a failure (shown on the status
// panel and in a popup, the panel staying open), when it gives no
// recognisable answer, or when the status panel was closed meanwhile.
int startup_Modem1();

// Hangs up the modem line and closes the port; the next going online must
// open it again.
void hangup_Modem();

// The Disconnect button of the status panel: hangs up.
int disconnect(int panel, int control, int event, int eventData1, int eventData2);

// Opens the status panel with the telephone number unless it is open.
void update_modem_panel();

// Discards the status panel when it is open and clears its flag.
void discardModemStatusPanel();

// Writes `count` bytes of `bytes` to `comsport`, one by one.
void transmit(const char* bytes, std::int8_t count);

// 1 when the modem acknowledged the AT command `sent` (its first four
// characters count), 0 otherwise; "Modem Not Found" is shown after ten
// reads without an acknowledgement.
int test_modem_response(const char* sent);

// Sends the initialisation commands while the modem is in use, each
// checked by the reply test; `report` asks for a popup on success,
// `statusPanel` for the status panel meanwhile. 1 when one was not
// acknowledged (the rest are not sent), else 0.
int update_modem(int report, int statusPanel);

// Asks the modem on port `com` to identify itself and runs the reply test
// on that port; 1 when it acknowledged. The receive buffer then holds its
// answer.
int probeModem(int com);

// What the dialogue's read loops run between reads to let the user
// interface serve its events (so that Disconnect can end a call being
// made); the event loop's unless a test puts its own.
using ModemEventPump = void (*)();
void setModemEventPump(ModemEventPump pump);
// The event loop's pump.
void resetModemEventPump();
void pumpModemEvents();
