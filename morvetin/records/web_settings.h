// The web publishing settings panel ("Internet Setup"): web address and
// password, upload interval, web page refresh rate and number of records,
// and publishing on or off. Its OK button stores them in the loaded
// family's configuration file and starts or stops the DDE server, tellux
// and the upload timer when publishing is switched.
#pragma once

#include "morvetin/records/upload_timer.h"

// Menu command: opens the panel, or brings it to the front when it is open.
void setup_Internet(int menuBar, int item, int panel);

// The OK button: 1 when it refuses the entries or cannot read the
// configuration file (the panel stays open), else 0.
int update_webCfg(int panel, int control, int event, int eventData1, int eventData2);

// The Exit button and the panel's close box: discard the panel.
int exit_Internet(int panel, int control, int event, int eventData1, int eventData2);
int exitinternet(int panel, int event, int eventData1, int eventData2);

// Registers the callbacks of web publishing: the panel's, its menu
// command's and the upload timer's.
void registerWebCallbacks();
