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
// fails its check is dropped. Records the instrument sent while the scan
// was held wait in the line's input one behind the other: each is taken
// in turn, and only what is no record is then dropped from the input.
// Returns 0 when a record was stored, 1 otherwise.
int checkLogging();

// The line's input keeper while a session runs: before anything drops the
// input, the records the instrument sent for the running log or leak test
// are taken from it, as checkLogging takes them.
void keepWaitingRecords();

// Reads the RX3 display once per leak test and notes the kind and unit of
// the quantity under test on the open leak view.
void update_leak_units();

// Taking a session's waiting record into the receive buffer, by family: a
// framed packet, acknowledged (RX3PRO, VLM); a raw block (RX3 IS); the
// reading the PC's logging timer prepared, whose flag is cleared (ALMO,
// KRT581); none for the families that push no records. False when none
// came whole.
bool receiveFramedRecord();
bool receiveRawRecord();
bool takePcTimedRecord();
bool receiveNoRecord();

// Readying a reading image before it is stamped: the VLM's values are
// rewritten in the user unit it shows and taken for its views; the other
// families' images are kept as read.
void convertVlmReading(char* image);
void keepReadingImage(char* image);

// A leak test's completion on the instrument: the VLM gets its START
// buttons back and its logging packet "0" (1 when it did not take it); an
// RX3 has ended the test by itself and the PC's timer is already off.
int endVlmLeakTest();
int leakTestAlreadyEnded();

// The quantity and unit under test from the display just read, kept and
// shown on the open leak view: an RX3PRO tests a pressure, an altitude or
// a velocity, an RX3 IS a pressure; the other families read none here.
void noteRx3proLeakUnit();
void noteRx3isLeakUnit();
void noLeakUnit();
