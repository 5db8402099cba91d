// The live-data command of the certificate panel: the connected instrument
// becomes the source of the certificate's data. A calibration certificate
// gets a parameters panel set up from the live instrument; a leak-test
// certificate gets a leak test prepared on the leak graph panel.
#pragma once

// Input limits of the calibration range for the live instrument.
struct CalLimits {
    double low = 0;
    double high = 0;
};
CalLimits liveCalLimits();

// Readings of a leak test: the duration over the interval, plus the start value.
int leakReadingsCount();

int certDataLive(int panel, int control, int event, int eventData1, int eventData2);

void registerCertLiveCallbacks();
