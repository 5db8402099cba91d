// The serial link between the PC and the instrument: the PC port settings
// panel with its two presets, the search of COM1..COM8 for an instrument
// that answers the identification, and the link test.
#pragma once

#include <array>
#include <string_view>

// The device names of COM1..COM8.
inline constexpr std::array<const char*, 8> comsnames = {"com1", "com2", "com3", "com4",
                                                          "com5", "com6", "com7", "com8"};

// Sets `comsname` to the first four characters of `name`.
void setComsName(std::string_view name);

// Menu command: opens the settings panel (once), listing the device each
// COM number stands for. While it is open the program sends single
// attempts when offline, and the live scan rests when online.
void RS232Config(int menuBar, int item, int panel);

// Puts the port settings in use into the panel and keeps them, with the
// XON mode, for OK's comparison.
void Set_RS232_Config();
// Takes the port, its name, the baud rate, the stop bits and the CTS mode
// from the panel.
void Get_RS232_Config();

// OK: reopens the port with the panel's settings and identifies the
// instrument; settings that changed are stored in the configuration file
// and the program goes online again with them.
int ExitRs232(int panel, int control, int event, int eventData1, int eventData2);
// Cancel: closes the panel; nothing is taken.
int RS232_Cancel(int panel, int control, int event, int eventData1, int eventData2);

// Presets of the panel's controls for the KRT581 and the ALMO; nothing is
// applied before OK.
int setRS2323forkrt581(int panel, int control, int event, int eventData1, int eventData2);
int setrs232foralmopressure(int panel, int control, int event, int eventData1, int eventData2);

// The panel's Auto Detect button: the search with its popups.
int autodetectcoms(int panel, int control, int event, int eventData1, int eventData2);

// Looks for the instrument: first on the port as it is, then on COM1..COM8
// at 38400 down to 2400 baud with 1 stop bit. The port found stays open
// with those settings in memory (nothing is stored). When none answers, the
// settings in memory are those from before the search, the port is closed
// and the program offline, and Connect opens the port again. `show` 1
// reports the outcome in a popup. 1 when the search found a port, 0
// otherwise (also when the port in use answered at once).
int autodetectserialport(int show);

// Menu command: one harmless read command of the loaded family, and
// whether it was answered.
void RS232Test(int menuBar, int item, int panel);

// Binds the commands above to their names for the resource file.
void registerRs232Callbacks();
