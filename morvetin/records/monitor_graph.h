// The drawing step of the graph monitor, which the live scan calls once per
// reading while the monitor graph panel is open: the top-line and
// bottom-line series in two graphs whose time axes grow with the series,
// the current values with their maximum and minimum, and the flags.
#pragma once

#include <string>

// The bottom unit as the monitor shows it: "deg.C" for a temperature,
// "  % " for a percentage, otherwise the bottom unit text.
std::string monitorBottomUnit();

// Starts the series anew: no points, time axes of 10 readings.
void startMonitorSeries();

// Plots the current reading. When the instrument no longer shows a
// pressure the monitor ends instead, with an offer to save the readings.
void display_graphical();

// Shows the picture of the current V/I symbol on the monitor graph panel.
void display_VI_Symbols();

// The monitor graph panel's buttons: while collecting only STOP works,
// once stopped (or full) only SAVE and START do.
void showMonitorCollecting(bool collecting);

// Whether the bottom line shows a switch's state (Off or On).
bool monitorShowsSwitch();

// The flags of the reading, as each family's driver shows them on the
// graph monitor: the RX3 families' limit flag, unit and V/I symbol, the
// ALMO's limit flag, the KRT581's alarm flag; the others show none.
void showRx3MonitorFlags();
void showAlmoMonitorFlags();
void showKrt581MonitorFlags();
void showNoMonitorFlags();

// What ends the graph monitor when the instrument no longer shows a
// pressure, offering under `title` to save the readings: the monitor sets
// it (`closeMonitorGraph`) when it binds its callbacks.
using MonitorCloser = void (*)(const char* title);
void setMonitorCloser(MonitorCloser closer);
// No closer, and no series plotted.
void resetMonitorGraph();
