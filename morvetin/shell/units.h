// The unit change and the bottom-line selection: the menu commands that
// change them on the instrument and in the configuration file.
#pragma once

#include "morvetin/model/selected_unit.h"
#include "morvetin/model/unit_tables.h"

// ---- the unit change and the bottom line (menu commands) ----

// Changes the pressure unit to `unit` (0..13) through the family driver's
// `changeUnit` and stores it in the loaded family's configuration file.
void setnewunits(char unit);

// The families' unit changes; false when the unit was not taken. The VLM
// converts on the instrument (a user unit in bar, converted by the
// program); the ALMO, when online, converts in the program; the KRT581
// keeps its own unit and only the file takes the change.
bool changeUnitOnInstrument(std::int32_t unit);
bool changeUnitInProgram(std::int32_t unit);
bool changeUnitInFileOnly(std::int32_t unit);

// The 14 unit commands of the main menu bar (menu callbacks).
void settobar(int menuBar, int item, int panel);
void settombar(int menuBar, int item, int panel);
void settompa(int menuBar, int item, int panel);
void settokpa(int menuBar, int item, int panel);
void settoibin2(int menuBar, int item, int panel);
void settokgcm2(int menuBar, int item, int panel);
void settoatm(int menuBar, int item, int panel);
void settoinh2o(int menuBar, int item, int panel);
void settomh2o(int menuBar, int item, int panel);
void settommh20(int menuBar, int item, int panel);
void settoinhg(int menuBar, int item, int panel);
void settmmhg(int menuBar, int item, int panel);
void settounit1(int menuBar, int item, int panel);
void settounit2(int menuBar, int item, int panel);

// Stores the bottom-line selection (0..5) in the configuration file and
// makes it the one in use; a file that cannot be opened changes nothing.
void storebottomunit(char selection);

// The families' bottom-line selections: the VLM's is sent to the
// instrument with the unit, the ALMO's is kept by the program and its
// file.
void selectBottomLineOnInstrument(std::int32_t selection);
void selectBottomLineInProgram(std::int32_t selection);

// The bottom-line commands of the VLM and ALMO menu bars (the family
// driver's `selectBottomLine`).
void setBottomToMax(int menuBar, int item, int panel);
void setBottomToMin(int menuBar, int item, int panel);
void setBottomToTare(int menuBar, int item, int panel);
void setBottomToPect(int menuBar, int item, int panel);
void setBottomTemp(int menuBar, int item, int panel);
