// The calibration procedure editor: the procedure panel (resource panel
// 43), its four point runs (vacuum up, pressure up, pressure down, vacuum
// down) that generate the point values, the walk from point to point with
// its value and text, and the type, unit and range controls. Saving,
// printing and the download read the panel and the point table kept here.
#pragma once

#include <optional>
#include <string>

// Controls of the procedure panel.
namespace calctl {
inline constexpr int cancel = 2;
inline constexpr int save = 3;
inline constexpr int download = 4;
inline constexpr int print = 26;
inline constexpr int name = 5;
inline constexpr int serial = 6;
inline constexpr int description = 7;
inline constexpr int setText = 21;
inline constexpr int type = 16;
inline constexpr int accuracy = 11;
inline constexpr int rangeLow = 13;
inline constexpr int rangeHigh = 15;
inline constexpr int pressureUnit = 19;
inline constexpr int unitName = 20;
inline constexpr int outputLow = 12;
inline constexpr int outputHigh = 14;
inline constexpr int electricalUnit = 18;
inline constexpr int vacuumUp = 22;
inline constexpr int vacuumDown = 23;
inline constexpr int pressureUp = 24;
inline constexpr int pressureDown = 25;
inline constexpr int total = 17;
inline constexpr int point = 8;
inline constexpr int value = 9;
inline constexpr int text = 10;
}  // namespace calctl

inline constexpr char kIndicatorType = 'I';
inline constexpr char kTransmitterType = 'T';

// The first line of a text control on the procedure panel, cut to `width`;
// none when the control holds no text.
std::optional<std::string> calPanelLine(int control, std::size_t width);
// A ring's character value ('I', '0' + unit ...).
char calPanelChar(int control);
double calPanelNumber(int control);

// The codes of the password gate before a new and an edited procedure.
inline constexpr char kNewProcedureCode = '5';
inline constexpr char kEditProcedureCode = '6';

// Menu commands: a new procedure, or editing a saved one, behind the
// system password; nothing while the panel is open.
void newCalProcedure(int menuBar, int item, int panel);
void editCalProcedure(int menuBar, int item, int panel);

// Opens the panel for a new procedure (unless it is open).
void makeCalFunction();
// Loads and shows the panel and resets the point table.
void openCalPanel(int unused);

// Validates the runs and the ranges and generates the point values: 1 when
// the run counts add up to more than 22, else 0 (also after the other
// refusals).
int checkNoOfPoints();
// Shows the unit's name and sets the limits of the pressure controls.
void test_range_limits();

// Control callbacks of the panel.
int newCalExit(int panel, int control, int event, int eventData1, int eventData2);
int calVacPointsUp(int panel, int control, int event, int eventData1, int eventData2);
int calVacPointsDown(int panel, int control, int event, int eventData1, int eventData2);
int calPrPointsUp(int panel, int control, int event, int eventData1, int eventData2);
int calPrPointsDown(int panel, int control, int event, int eventData1, int eventData2);
int enableVacPoints(int panel, int control, int event, int eventData1, int eventData2);
int newCalType(int panel, int control, int event, int eventData1, int eventData2);
int updatePressPoints(int panel, int control, int event, int eventData1, int eventData2);
int setNewUnits(int panel, int control, int event, int eventData1, int eventData2);
int setNoOfCalPoints(int panel, int control, int event, int eventData1, int eventData2);
int newCalPoint(int panel, int control, int event, int eventData1, int eventData2);

// Text row `row` of the point table up to its end marker (or a 0 byte).
std::string calPointText(int row);
