// Shutdown. The orderly quit takes the instrument offline, remembers the
// loaded family in own.cfg, stores the ALMO overload history, stops web
// publishing and ends the event loop. The second exit path only closes the
// port, ends the web bridge and ends the event loop.
#pragma once

// Callback of the QUIT button: the orderly quit on the commit event.
int Quit_Pressed(int panel, int control, int event, int eventData1, int eventData2);
// Panel close callbacks: the orderly quit / the second exit path.
int closeall(int panel, int event, int eventData1, int eventData2);
int exitall(int panel, int event, int eventData1, int eventData2);

void closeshop();
void quitall();

// Binds the callbacks above to their names for the resource file.
void registerShutdownCallbacks();

// The ALMO's step of the orderly quit, bound in its driver: its overload
// history goes back into its configuration file.
void storeOverloadHistory();
