// The V/I symbols of the RX3 families' electrical readings (ramp, nudge,
// arrows, measure, root) as pictures in the record viewer and the live log
// graph.
#pragma once

// Views that show a symbol.
inline constexpr int kViewerGraphSymbol = 0;  // graph view of the record viewer
inline constexpr int kViewerTableSymbol = 1;  // table view of the record viewer
inline constexpr int kLogGraphSymbol = 3;     // log graph of a running session

// The picture file of a symbol code (a small number or its character);
// "blank.bmp" for any other code.
const char* symbolPicture(int code);

// Shows the picture of `code` in the view's picture control. The VLM and
// ALMO have no symbols: files of those families (the loaded family for the
// live log graph) always show the blank picture.
void displayVSymbols(int code, int view);
