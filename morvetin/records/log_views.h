// The views of a running logging session: the log text view (panel 36) and
// the log graph view (panel 34). The acquisition step calls the open view
// once per stored record, with the record still in the receive buffer.
#pragma once

// Shows the record just stored as display text, with the record count, the
// start time and the maximum and minimum of both lines.
void displayLogTextMode();

// Appends the current values to the graph series and replots them.
void displayLogGraphical();
