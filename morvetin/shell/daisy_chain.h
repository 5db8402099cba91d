// Several KRT581 indicators on one serial line: the program talks to one of
// them at a time by the destination address in every command line. The
// commands list the units that answer at addresses 0 upwards, choose the
// unit to talk to (its state is read and the choice stored), number the
// chain automatically, and return to single-unit operation.
#pragma once

// Menu command: lists the units of the chain on the selection panel.
void selectKRTtoTalkTo(int menuBar, int item, int panel);

// Selection panel (commit): talks to the unit of the active row from now
// on. 1 when reading that unit failed, else 0.
int setSelectedKRT581Add(int panel, int control, int event, int eventData1, int eventData2);
// Selection panel's exit (commit).
int exitKRT581Add(int panel, int control, int event, int eventData1, int eventData2);

// Menu command: after a confirmation, numbers the chain's units from 00.
void setKRTDaisyAdddress(int menuBar, int item, int panel);
// Menu command: after a confirmation, back to single-unit operation.
void abortdaisychain(int menuBar, int item, int panel);

// The address panel's controls. The program never opens that panel; its
// exit only resumes the timer callbacks when online.
int setAddress(int panel, int control, int event, int eventData1, int eventData2);
int setAddressAuto(int panel, int control, int event, int eventData1, int eventData2);
int exitSetAddress(int panel, int control, int event, int eventData1, int eventData2);
