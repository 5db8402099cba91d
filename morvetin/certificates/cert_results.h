// The result rows of the certificate data panel: up to 22 rows of reading,
// applied value, error, error in % of full scale and a mark when the error
// is outside the accuracy of the instrument under test; one highlighted
// current row; live readings taken into it; moving through the rows.
#pragma once

#include <string>

#include "morvetin/model/cert_state.h"

// The five boxes of a row, in the order reading, applied, error, % FS, mark.
inline constexpr int kRowBoxes = 5;
enum RowBox { kReadingBox = 0, kAppliedBox, kErrorBox, kPercentBox, kMarkBox };
extern const int rowid[kCertRows][kRowBoxes];

// The three computed boxes of a row.
struct RowFigures {
    std::string error;
    std::string percentFS;
    std::string mark;
};
// The error with `errorDecimals`, its % of `span` and the mark against
// `accuracy` ("*" when above it or not a number).
RowFigures rowFigures(double error, int errorDecimals, double span, double accuracy);

// Fills the data panel after the parameters are confirmed.
void fillCertDataPanel();
void getdetails(int reading, int applied, int error, int percentFS, int mark);
void getnoofdecplaces();
void highLightCertBox(int row, int on);
void noOfDecPoints(int row);

int certDataTakeReading(int panel, int control, int event, int eventData1, int eventData2);
int certDataNext(int panel, int control, int event, int eventData1, int eventData2);
int certDataPrev(int panel, int control, int event, int eventData1, int eventData2);

void registerCertResultsCallbacks();
