// The download of the procedure on the panel into the connected
// calibrator: a header record, a range record and the point records, each
// a framed 'H' data packet that the calibrator accepts or refuses. The
// range record is wider for firmware 2.01 or later, read from the
// calibrator's memory first.
#pragma once

#include <string>

// Data records of the download (the packet's data bytes).
namespace calrecord {
// Header, record number 2N + 3.
inline constexpr int headerSize = 47;
inline constexpr int name = 0;
inline constexpr int nameWidth = 8;
inline constexpr int count = 8;  // 2N
inline constexpr int countWidth = 2;
inline constexpr int serial = 14;
inline constexpr int serialWidth = 8;
inline constexpr int description = 22;
inline constexpr int descriptionWidth = 16;
inline constexpr int type = 38;
inline constexpr int setText = 39;
inline constexpr int setTextWidth = 8;
// Range, record number 2, firmware 2.01 or later.
inline constexpr int wideRangeSize = 39;
inline constexpr int wideLow = 0;
inline constexpr int wideHigh = 8;
inline constexpr int wideOutputLow = 16;
inline constexpr int wideOutputHigh = 24;
inline constexpr int wideWidth = 8;
inline constexpr int wideAccuracy = 32;
inline constexpr int widePressureUnit = 37;
inline constexpr int wideElectricalUnit = 38;
// Range, record number 2, older firmware.
inline constexpr int shortRangeSize = 25;
inline constexpr int shortLow = 0;
inline constexpr int shortLowWidth = 4;
inline constexpr int shortHigh = 4;
inline constexpr int shortHighWidth = 6;
inline constexpr int shortOutputLow = 10;
inline constexpr int shortOutputHigh = 14;
inline constexpr int shortOutputWidth = 4;
inline constexpr int shortAccuracy = 18;
inline constexpr int shortPressureUnit = 23;
inline constexpr int shortElectricalUnit = 24;
inline constexpr int accuracyWidth = 5;
inline constexpr int rangeNumber = 2;
// Points, record numbers 3 to 2N + 2.
inline constexpr int pointSize = 39;
inline constexpr int pointValue = 0;
inline constexpr int pointValueWidth = 7;
inline constexpr int pointText = 7;
inline constexpr int firstPointNumber = 3;
}  // namespace calrecord

// The Export button: 1 when no instrument is online or the procedure has
// no name, else 0.
int newCalDownload(int panel, int control, int event, int eventData1, int eventData2);

// 1 when the calibrator's firmware is 2.01 or later, 0 otherwise or when
// the version cannot be read.
int checkRX3Ver();

void registerProcedureDownloadCallbacks();
