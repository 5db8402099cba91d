// Zero and span adjustment rewrites the calibration of the connected
// instrument, so it sits behind a password derived from the instrument
// itself. This is the password panel, the ALMO's calibration mode and the
// sequencer that runs the steps (vlm_zero_span.h, almo_zero_span.h) in
// order, waits for the user at each and ends the sequence on success,
// failure or abort. `doingzerospan` and `g_almoCalMode` (adjustment_state.h)
// tell the live scan and the ALMO reader that an adjustment runs.
#pragma once

#include "morvetin/shell/zero_span_shared.h"


// ---- menu commands ----

// Zero (then span) of the VLM, span of the VLM, zero and span of the ALMO:
// each opens the password panel when an instrument is online.
void vlmzero(int menuBar, int item, int panel);
void vlmspan(int menuBar, int item, int panel);
void almozero(int menuBar, int item, int panel);

// ---- the password panel and the sequencer ----

// Opens the password panel (top-level), its entry masked.
void loadzerospanppanel();
// OK of the password panel: checks the password and runs the adjustment.
// 0, or 1 when it failed or was aborted.
int checkzerospanpass(int panel, int control, int event, int eventData1, int eventData2);
// Whether closing `panel` would abort the adjustment that runs: the panel
// of the point, span or absolute zero it waits for.
bool closeAbortsAdjustment(int panel);
// Cancel of the password panel.
int zerospanpasswordexit(int panel, int control, int event, int eventData1, int eventData2);
// The Abort button: the VLM is told to abort ('4'); the sequence ends at
// its next wait.
int abortZeroSpan(int panel, int control, int event, int eventData1, int eventData2);
