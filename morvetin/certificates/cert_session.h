// The certificate session: the guarded certificate commands, the choice of
// a calibration or a leak-test certificate, the certificate panel and what
// it shows when it opens, its exits, and printing and deleting a saved
// certificate.
#pragma once

// ---- guarded menu commands ----
void makeCert(int menuBar, int item, int panel);
void editCert(int menuBar, int item, int panel);
void printCertificate(int menuBar, int item, int panel);
void deleteCert(int menuBar, int item, int panel);

// ---- session ----
// Refreshes the instrument identity and opens the certificate-type panel.
void makeCertFunction();
// Opens and fills the certificate panel.
void makeCertFunction1();
// Closes a log set-up panel and the certificate panel when they are loaded.
void checkForCertPanelOpen();
// Runs `begin` (making or editing a certificate) unless another session
// runs, as it may have begun while the password was being typed; refused
// with "Already logging" then.
void beginCertificate(void (*begin)());
// Ends the session: the certificate panel and its children go.
void endCertSession();
// The session's panels (type choice, certificate, parameters, data and
// leak result) go and its flags are cleared; the timer callbacks are left
// as they are.
void clearCertSession();

// ---- saved certificates ----
void printCertFunction();
void deleteCertFunction();

// ---- callbacks ----
int selecttype(int panel, int control, int event, int eventData1, int eventData2);
int canceltype(int panel, int control, int event, int eventData1, int eventData2);
int instrumentAccuracy(int panel, int control, int event, int eventData1, int eventData2);
int certExit(int panel, int control, int event, int eventData1, int eventData2);
int certDataExit(int panel, int control, int event, int eventData1, int eventData2);

void registerCertSessionCallbacks();
