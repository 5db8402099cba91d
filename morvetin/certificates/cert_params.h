// The certificate parameters panel: what is calibrated (indicator or
// transmitter), its range, the points of each run of the calibration cycle
// and the decimals of the instrument under test. Its OK checks them, writes
// the range texts into the certificate panel, works out a transmitter's
// scaling, generates the nominal points of a live certificate and hands
// over to the data panel.
#pragma once

#include <vector>

// Parameters panel controls.
namespace paramsctl {
inline constexpr int outputZero = 2;
inline constexpr int pressureZero = 3;
inline constexpr int pressureUnit = 4;
inline constexpr int outputUnit = 5;
inline constexpr int outputFull = 6;
inline constexpr int outputFullUnit = 7;
inline constexpr int pressureFull = 8;
inline constexpr int pressureFullUnit = 9;
inline constexpr int pointsUp = 10;
inline constexpr int pointsDown = 11;
inline constexpr int certType = 14;
inline constexpr int calZero = 15;
inline constexpr int calFull = 16;
inline constexpr int calUnit = 17;
inline constexpr int vacuumUp = 18;
inline constexpr int vacuumDown = 19;
inline constexpr int decimals = 20;
}  // namespace paramsctl

// Controls that describe a transmitter, and those that describe an indicator.
inline constexpr int kTransmitterFields[] = {2, 3, 8, 6, 5, 7, 4, 9};
inline constexpr int kIndicatorFields[] = {15, 16, 17, 20};

void setDimmedAll(int panel, const int* controls, int count, bool dimmed);
template <int N>
void setDimmedAll(int panel, const int (&controls)[N], bool dimmed)
{
    setDimmedAll(panel, controls, N, dimmed);
}

// The nominal points of the four runs of a live certificate.
struct CalRuns {
    bool transmitter = false;
    double zero = 0;
    double full = 0;
    int up = 0;
    int down = 0;
    int vacuumUp = 0;
    int vacuumDown = 0;
};
struct CalPoints {
    std::vector<double> points;
    int failureTitle = 0;  // message number of the popup title; 0 when all runs were made
    int failureText = 0;
};
CalPoints generateCalPoints(const CalRuns& runs);

// The number of result rows the four counts give (shared end points counted once).
int totalCalPoints(int up, int down, int vacuumUp, int vacuumDown);

// ---- callbacks ----
int markParamsChanged(int panel, int control, int event, int eventData1, int eventData2);
int CertVacPoints(int panel, int control, int event, int eventData1, int eventData2);
int certIndicatorRes(int panel, int control, int event, int eventData1, int eventData2);
int certTransmitteIndicator(int panel, int control, int event, int eventData1, int eventData2);
int calParamsOk(int panel, int control, int event, int eventData1, int eventData2);
int certParamAbort(int panel, int control, int event, int eventData1, int eventData2);
int certDataParams(int panel, int control, int event, int eventData1, int eventData2);

void registerCertParamsCallbacks();
