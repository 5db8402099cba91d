// The views of a running logging session: the log text view (panel 36) and
// the log graph view (panel 34). The acquisition step calls the open view
// once per stored record, with the record still in the receive buffer.
#pragma once

#include <string>

// Shows the record just stored as display text, with the record count, the
// start time and the maximum and minimum of both lines.
void displayLogTextMode();

// Appends the current values to the graph series and replots them.
void displayLogGraphical();

// A label of the log views: the caption of the loaded language, or where
// the family gives none, its model name.
std::string logViewLabel(int caption);

// The record just stored as the log text view shows it, by family; the
// receive buffer is cleaned in place. The RX3PRO's record is also decoded
// into the readings; the VLM's, ALMO's and KRT581's reading image shows
// its text as it is; the families that push no records show none.
std::string rx3proLogText();
std::string rx3isLogText();
std::string readingLogText();
std::string noLogText();
