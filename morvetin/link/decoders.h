// The reply decoders of the command set, one per family and letter, and the
// exchanges that are more than one line or frame. The dispatcher calls
// them after a good exchange; each returns the dispatcher's result.
#pragma once

// RX3PRO (family 1) and RX3 IS (family 8).
// The instrument type digit at `typePos`: type 6 is an RX3PRO in its
// altitude and velocity mode.
void noteRx3Type(int typePos);
int decodeRx3proConfiguration();  // 'A'
int decodeRx3isConfiguration();   // 'A'
int decodeRx3proIdentity();       // 'B'
int decodeRx3isIdentity();        // 'B'
int decodeRx3proMaxMin();         // 'N'
int decodeRx3proDisplay();        // 'O'
int decodeRx3isDisplay();         // 'O'
// True when the RX3 IS's raw reply to `letter` in the receive buffer has
// that reply's layout: its whole length (`bytesRead`), and digits,
// hexadecimal digits, numbers and ':' where they belong. A letter whose
// reply has no layout to go by passes.
bool rx3isReplyFits(char letter);
// True when the receive buffer begins like a log record the RX3 IS sends on
// its own: the time hh:mm:ss at 1 and the date's six digits at 10.
bool rx3isRecordStarts();

// VLM (family 2).
int decodeVlmConfiguration();  // 'A'
int decodeVlmIdentity();       // 'B'
int decodeVlmMaxMin();         // 'N'
int decodeVlmTemperature();    // 'W'
int decodeVlmReading();        // 'R'

// ALMO (family 7).
int decodeAlmoHeader();       // 'A'
int decodeAlmoTemperature();  // 'W'
int decodeAlmoReading();      // 'R'
// 'B': the span date ("CD") and the calibration type ("RF"); never fails.
int almoSpanDateAndCalType();
// The overload history slot of the connected module (`g_almoIndex`): the
// one that holds its serial, or the next one, given to it.
void chooseOverloadSlot();

// KRT581 (family 9): one attempt of a letter's line, and its decoding.
int krt581Exchange(char letter);
int decodeKrt581(char letter);

// For letters whose good reply carries nothing to keep.
int nothingToDecode();
