// Reopening a saved certificate from its .cer record into the panels it was
// made with (normal or leak layout), the preview of the certificate being
// made.
#pragma once

#include <string_view>

inline constexpr int kCertViewPanelResource = 11;
inline constexpr int kCertViewSelector = 22;
inline constexpr int kCertViewText = 2;

// Decimals of a number text as the leak format takes them: the characters
// after its first '.' up to a blank or its end, 0 without one, 4 for more
// than 5.
int leakDecimalsOf(std::string_view numberText);
// Puts `decimals` into the precision digit of `leak_format_string`.
void setLeakFormatDecimals(int decimals);

void editCertFunction();
// No result row being read.
void resetCertReload();
void geteditdata(int readingCtrl, int appliedCtrl, int errorCtrl, int percentCtrl, int markCtrl);

int certView(int panel, int control, int event, int eventData1, int eventData2);
int certViewExit(int panel, int control, int event, int eventData1, int eventData2);
int exitcertview(int panel, int event, int eventData1, int eventData2);
