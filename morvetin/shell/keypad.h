// The virtual keypad of the RX3 calibrators' main panel and the monitor and
// control modes. Each button presses one of the instrument's own keys; the
// buttons work only in control mode and only while an instrument is online.
#pragma once

#include <cstdint>

// Keypad buttons (control callbacks; act on commit while online).
int Menu_Press(int panel, int control, int event, int eventData1, int eventData2);
int Enter_Press(int panel, int control, int event, int eventData1, int eventData2);
int UpLeft_Press(int panel, int control, int event, int eventData1, int eventData2);
int DownRight_Press(int panel, int control, int event, int eventData1, int eventData2);
int Print_Press(int panel, int control, int event, int eventData1, int eventData2);
int On_Off_Pressed(int panel, int control, int event, int eventData1, int eventData2);

// Dims (1) or enables (0) the keypad buttons, roles 12 to 17 of the loaded
// family's main panel. Called only while an RX3 family is loaded. An import
// keeps them dimmed until it ends: a key pressed meanwhile would break it.
void setRX3buttons(std::int8_t dim);
// The keypad as the mode says (live in control mode while online), on a
// family that has one.
void showKeypadForMode();

// Menu callbacks of the main menu bar (all arguments ignored).
void MonitorMode(int menuBar, int item, int panel);
void ControlMode(int menuBar, int item, int panel);
