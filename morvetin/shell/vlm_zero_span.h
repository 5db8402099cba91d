// The steps of a VLM zero and span adjustment and the VLM's permanent zero
// reset. Each step sends one framed data packet and then polls the
// instrument's calibration status until it reports the result; after a
// successful span the date of the adjustment goes into the instrument's
// memory. The zero and span entry points serve the ALMO too, whose steps
// are in almo_zero_span.h.
#pragma once

#include <ctime>
#include <string>

// The zero step: 0 when the zero succeeded (the ALMO: when the
// absolute-zero panel opened), 1 otherwise.
int zerofunction();
// Sends the zero and reports the result; 0 or 1.
int dozero();
// Polls the calibration status until it ends: ' ' success, '1' aborted,
// '2' too large, or '3' when the link failed or the instrument was still
// working after two minutes (it is then told to abort). The main panel's
// Abort button is shown meanwhile.
char getcalregs();
// The span step: opens the span panel at full scale.
void spanfunction();
// OK of the span panel: sends the span and finishes the adjustment. 0, or
// 1 when the instrument refused the span or did not answer.
int setspan(int panel, int control, int event, int eventData1, int eventData2);
// The permanent zero reset of the VLM, after a confirmation.
void resetZero(int menuBar, int item, int panel);

// The date the memory write carries: month, day and year, two digits each.
std::string vlmAdjustmentDate(const std::tm& date);
