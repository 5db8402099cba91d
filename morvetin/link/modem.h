// The dial-up modem in front of the instrument.
#pragma once

// Hangs up the modem line and closes the port; the next going online must
// open it again.
void hangup_Modem();
