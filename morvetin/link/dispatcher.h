// The command set: `sendAndGet(letter)` sends the request a command letter
// names in the protocol of the loaded family, checks the reply, decodes it
// into the instrument state and retries a failed exchange. Letter '0' is
// the identification of the connected instrument.
#pragma once

// 0 when the exchange succeeded and the reply was decoded; 1 when every
// attempt failed (no state is changed then), and also after a good reply
// that the loaded family has no decoder for.
int sendAndGet(char letter);

// Hangs up the modem line when the link runs through the modem.
void checkmodemstatus();

// What runs between attempts to let the user interface serve its events;
// the event loop's unless a test puts its own. A person's input waits for
// the end of the call.
using EventPump = void (*)();
void setEventPump(EventPump pump);
// The event loop's pump.
void resetEventPump();
