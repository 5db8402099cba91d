// The KRT581 main panel as a mirror of the indicator's front panel: the row
// of unit labels with the selected unit lit, the status pictures, and the
// check marks of the unit and bottom-line menus. The pressure unit belongs
// to the instrument (a unit command changes it there); the bottom line
// belongs to the program and is only stored.
#pragma once

#include <cstdint>

inline constexpr int kKrtUnitCount = 11;

// Main-panel controls that the going-online sequence and the live scan
// draw on as well.
inline constexpr int kHighAlarmArrow = 29;
inline constexpr int kLowAlarmArrow = 30;
// The bar graph: 20 segments of 5 % each, controls 36 to 55 from the left.
inline constexpr int kFirstBarSegment = 36;
inline constexpr int kBarSegments = 20;
inline constexpr double kPercentPerSegment = 5.0;

// The KRT581 units as record files and exports name them, 6 characters and
// a NUL, with the indicator's unit code at the same position.
inline constexpr char krt_unittext[kKrtUnitCount][7] = {
    "mbar  ", "bar   ", "kPa   ", "MPa   ", "kg/cm\xB2", "mmHg  ", "mmH2O ", "mH2O  ", "psi   ", "inHg  ", "inH2O ",
};
inline constexpr std::int32_t krt_unitindex[kKrtUnitCount] = {0, 1, 4, 5, 6, 8, 11, 13, 16, 18, 19};

// Sends the unit `code` (two digits) to the indicator, reads the unit back
// and redraws the labels, factor and meters. 0 on success; 1 offline or
// when the read-back fails; the sender's result when the unit command fails.
int setkrtunits(const char* code);

// The unit menu commands, one per unit code.
void setKRTUnitTombar(int menuBar, int item, int panel);
void setKRTUnitsToBar(int menuBar, int item, int panel);
void setKRT581UnitsToKpa(int menuBar, int item, int panel);
void setKRTUnitsToMPa(int menuBar, int item, int panel);
void setKRT581UnitsTokgcm2(int menuBar, int item, int panel);
void setKRT581UnitsTommHg(int menuBar, int item, int panel);
void setKRT581UnitsTommh2o(int menuBar, int item, int panel);
void setKTRUnitTomH20(int menuBar, int item, int panel);
void setKRT581UnitsTopsi(int menuBar, int item, int panel);
void setKRT581UnitsToinhg(int menuBar, int item, int panel);
void setKRT581UnitsToinh2o(int menuBar, int item, int panel);

// The bottom-line menu commands: maximum, minimum, percent, switch.
void setKRTbottomtomax(int menuBar, int item, int panel);
void setbottomtomin(int menuBar, int item, int panel);
void setKRTBottomtopect(int menuBar, int item, int panel);
void setKRTBottomSwitch(int menuBar, int item, int panel);

// Unit labels and unit check marks: all off, then the one of `g_uomSelected`
// (which also sets `g_topUnitText` and `g_conversionFactor`).
void clearkrt581units();
void setkrt581units();
// Bottom-line check marks: all off, then the one of `g_bottomUnit`.
void clearkrt581bottom();
void setkrt581bottom();
// Status pictures: all blank, then those the indicator's state turns on.
void clearkrt581symbols();
void setkrt581symbols();

// Sets one status picture: 1 low-alarm arrow, 2 high-alarm arrow, 3 peak,
// 4 alarm, 5 key lock, 6 switch on, 7 switch off, 8 voltage output; `on` 0
// blanks it. Other icon numbers do nothing.
void displayKRT581icon(int icon, int on);

// The whole front-panel mirror after the indicator was read: labels,
// pictures and check marks, cleared and set in that order.
void redrawKrt581Panel();

// The maximum and minimum meters: the range in the display unit, with the
// top line's decimals.
void scaleKrt581Meters();
