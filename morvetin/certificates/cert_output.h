// A certificate built for its kind, normal or leak, and the Print and
// Save buttons of the normal certificate.
#pragma once

// `printsave` for a leak certificate, else `formatlog`.
void buildCertificate(int mode);

int certPrint(int panel, int control, int event, int eventData1, int eventData2);
int certSave(int panel, int control, int event, int eventData1, int eventData2);
