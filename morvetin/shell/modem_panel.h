// The modem settings panel: whether the instrument is reached through a
// dial-up modem, on which port, with which number, dialling mode and
// result-code form; stored in the loaded family's configuration file. The
// panel also searches COM1..COM8 for modems.
#pragma once

// Menu command: opens the panel, only while no instrument is online.
void SetModem(int menuBar, int item, int panel);

// Update Settings: takes the panel's settings, reopens the port when it
// changed, stores them and closes the panel.
int ModemUpdate(int panel, int control, int event, int eventData1, int eventData2);

// Cancel: closes the panel; nothing is taken.
int modemExit(int panel, int control, int event, int eventData1, int eventData2);

// Search for Modems: asks each of COM1..COM8 for a modem, fills
// `modem_name_list` and shows what was found. The selected port is not
// changed; the ports that opened stay open.
int ModemFind(int panel, int control, int event, int eventData1, int eventData2);

// Update Modem: sends the modem its set-up commands (`update_modem` with
// its popup and the status panel), opening the instrument's port first when
// it is closed.
int updateModemPressed(int panel, int control, int event, int eventData1, int eventData2);

// Binds the modem's commands (these and the status panel's Disconnect) to
// their names for the resource file.
void registerModemCallbacks();
