// The certificate user names (ten names and the active user, whose name
// certificates carry as "Calibrated By") and the stored certificate number:
// two small panels that edit them and save them into the loaded family's
// configuration file.
#pragma once

#include <string>

// The name entry of a text box: its first line cut to 31 characters and
// padded with blanks to 31.
std::string certNameEntry(int panel, int control);

// Menu commands: open the user-name panel, the certificate-number panel.
void certUserName(int menuBar, int item, int panel);
void rx3CertificateNumber(int menuBar, int item, int panel);

// User-name panel: an edited name (ten callbacks alike), the active user,
// OK and Cancel.
int certUserNameEdited(int panel, int control, int event, int eventData1, int eventData2);
int certUserNameSelect(int panel, int control, int event, int eventData1, int eventData2);
int certNameExit(int panel, int control, int event, int eventData1, int eventData2);
int certNameCancel(int panel, int control, int event, int eventData1, int eventData2);

// Certificate-number panel: OK and Cancel.
int certNumberExit(int panel, int control, int event, int eventData1, int eventData2);
int certNumberCancel(int panel, int control, int event, int eventData1, int eventData2);

void registerCertUserCallbacks();
