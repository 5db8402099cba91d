// The views of the record viewer, and the unit boxes of the open view,
// filled each time the record decoding reports the units it decoded.
#pragma once

inline constexpr int kViewerGraphMode = 0;
inline constexpr int kViewerTableMode = 1;

// Puts the file's unit texts into the unit boxes of the open view.
void setUnitTypeFile(int mode);
// A view opened anew shows its file's units, whatever the view before showed.
void forgetShownUnits();
