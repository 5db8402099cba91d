// The steps of an ALMO module's zero and span adjustment, run by the
// sequencer (zero_span.h) once the module is in its calibration mode: the
// point panel for each calibration point, the absolute-zero panel of an
// absolute module, the vacuum-point panel, the span, the closing commands
// with the calibration date, and the module's permanent zero reset. Points
// are sent in mbar, the absolute zero as typed.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// ALMO command lines: the plain form (its short answer is not looked at),
// the query form (true for a good answer, left in `rxBuffer`) and the set
// form, each with an extra character after the letters when not 0.
void sendAlmoPlain(const char* command);
bool queryAlmo(const char* command, char extra = 0);
void setAlmo(const char* command, std::string_view data, char extra = 0);

// Opens the point panel for point `point` ('1', '2' or '3') with its
// limits and a preset given in bar.
void displayAlmoPanel(const char* title, const char* label, char point, double presetBar);
// OK of the point panel: sends the typed point.
int setAlmoPoint(int panel, int control, int event, int eventData1, int eventData2);
// Confirms the point to the user and sends it.
void writeAlmoPoint();
// Abort of the point panel: the sequence ends at its wait.
int abortAlmoPoint(int panel, int control, int event, int eventData1, int eventData2);
// Discards the point panel when it is open.
void closeAlmoPointPanel();

// The absolute-zero panel's reading, which the live scan keeps current.
inline constexpr int kAbsoluteZeroReading = 2;

// The absolute-zero step: 0 when the panel opened (a module of the
// absolute type), 1 for any other module.
int almoAbsoluteZeroStep();
// OK and Cancel of the absolute-zero panel.
int okUpdate(int panel, int control, int event, int eventData1, int eventData2);
int exitabszero(int panel, int control, int event, int eventData1, int eventData2);
// Sends the absolute zero as point '1'; 0.
int almoSendAbsoluteZero();

// The vacuum-point panel, its OK, and its close box, which sends nothing.
void doalmovaccumpoint(int menuBar, int item, int panel);
int setvacpointOk(int panel, int control, int event, int eventData1, int eventData2);
int exitvacpoint(int panel, int event, int eventData1, int eventData2);

// The span typed on the span panel (`g_normspanValue`), sent as point '2',
// then the module leaves its calibration mode; 0.
int almoSpan();
// Writes the calibration date into the module and checks its echo.
void writeAlmoCalibrationDate();
// The permanent zero reset, after a confirmation.
void resetAlmoZero(int menuBar, int item, int panel);

// The calibration date as the module takes it: "dd/mm/yy".
std::string almoCalibrationDate(const std::tm& date);

// After an abort: takes the ALMO out of its calibration mode and returns
// 1; 0 when nothing was aborted.
int check_g_abortzerospan();
