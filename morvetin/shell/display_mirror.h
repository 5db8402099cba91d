// The mirror of an RX3 calibrator's own two-line display on the main panel:
// the display text with the cursor highlight, the V-symbol picture, the two
// status icons, the gauge and the maximum and minimum meters. Works on the
// display reply still in the receive buffer and on what its decoding put
// into the instrument state.
#pragma once

// Shows the display reply. Called by the live scan for the RX3PRO and the
// RX3 IS after each good display read in the text view.
void displayText();

// Shows the two status icons from the status symbol bytes; advances the
// running-clock animation and the blinking hand.
void displaySymbols();

// Status icon 1 from the status symbol byte, the family driver's
// `statusIcon1`; null when the icon stays blank. The RX3PRO's byte is a
// symbol value, the RX3 IS's a set of bits.
const char* rx3proStatusIcon1();
const char* rx3isStatusIcon1();
