// The leak-test certificate as a printable text and a fixed-width record
// (built into the same images as a normal certificate), its own Save, the
// opener of the certificate panel for a finished leak test, and the exits
// of the leak result panel.
#pragma once

#include "morvetin/certificates/leak_record.h"

void printsave(int mode);

int saveLeakcert(int panel, int control, int event, int eventData1, int eventData2);
int leakCertDetails(int panel, int control, int event, int eventData1, int eventData2);
int leakResultExit(int panel, int control, int event, int eventData1, int eventData2);
int exitLeakcert(int panel, int control, int event, int eventData1, int eventData2);
