// The acquisition step of a running logging session or leak test.
#pragma once

#include "morvetin/model/acquisition_state.h"

// Takes the record that waits for the running session: the record the
// instrument pushed (acknowledged when framed) or the reading the PC's
// logging timer prepared (ALMO, KRT581; its flag is cleared), stamps the
// 68-byte records with the PC's time and date (the first one also writes
// their log header), stores it as the next record of `target_buff`,
// refreshes the open log or leak view and, at the requested count, writes
// the .log file, switches the logging off and ends the session. A keyed
// log shows only the records an EVENT asked for. A pushed record that
// fails its check is dropped. Every path empties the serial input queue.
// Returns 0 when a record was stored, 1 otherwise.
int checkLogging();

// Reads the RX3 display once per leak test and notes the kind and unit of
// the quantity under test on the open leak view.
void update_leak_units();
