// The stored-data command of the certificate panel: a record file written
// earlier (.log or .imp) becomes the source of the certificate's data. For
// a calibration certificate up to 20 records become the calibration points
// and the parameters panel opens filled from the file; for a leak-test
// certificate the leak values are read and the leak result panel shown.
#pragma once

int certDataStored(int panel, int control, int event, int eventData1, int eventData2);

void registerCertStoredCallbacks();
