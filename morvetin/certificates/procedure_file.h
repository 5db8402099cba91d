// The calibration procedure file (.cal) and the printable text of a
// procedure: one routine builds the 20000-byte file image and the text,
// from the procedure panel or from a stored image. Save, reload into the
// editor and print of the procedure on the panel.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Offsets of the .cal file's fields; text fields blank-padded, numbers
// fixed-width text, no separators.
namespace calfile {
inline constexpr int header = 0;  // the common record-file header, 513 bytes
inline constexpr int headerSize = 513;
inline constexpr int name = 513;
inline constexpr int nameWidth = 8;
inline constexpr int serial = 524;
inline constexpr int serialWidth = 8;
inline constexpr int description = 532;
inline constexpr int descriptionWidth = 16;
inline constexpr int type = 548;
inline constexpr int setText = 549;
inline constexpr int setTextWidth = 8;
inline constexpr int pressureUnit = 557;
inline constexpr int electricalUnit = 558;
inline constexpr int rangeLow = 559;
inline constexpr int rangeHigh = 567;
inline constexpr int outputLow = 575;
inline constexpr int outputHigh = 583;
inline constexpr int rangeWidth = 8;
inline constexpr int rangeDecimals = 5;
inline constexpr int accuracy = 591;
inline constexpr int accuracyWidth = 5;
inline constexpr int vacuumUp = 596;
inline constexpr int vacuumDown = 598;
inline constexpr int pressureUp = 600;
inline constexpr int pressureDown = 602;
inline constexpr int total = 604;
inline constexpr int countWidth = 2;
inline constexpr int points = 606;  // + 39 k
inline constexpr int pointSize = 39;
inline constexpr int pointValueWidth = 7;
inline constexpr int pointValueDecimals = 5;
inline constexpr int pointText = 7;  // within a point record
inline constexpr int readSize = 2000;  // what a reload reads
}  // namespace calfile

// The modes of `printSaveCalFile`.
inline constexpr int kCalTextOfPanel = 0;
inline constexpr int kCalTextOfStoredImage = 1;
inline constexpr int kCalFileImage = 2;

// A number as fixed-width text: rounded to single precision, written with
// `decimals` decimals right-aligned in at least `width` characters and cut
// to its first `width`; a decimal point left last becomes a blank.
std::string formit(float value, int width, int decimals);

// Builds the file image (mode 2) or the printable text (mode 0 from the
// panel, mode 1 from the stored image in `monitor_buff`) in `calBuffer`;
// sets `calIndex` and, for the texts, `calIndexP`.
void printSaveCalFile(int mode);

// The printable text of a stored procedure file; none when the bytes are
// not a procedure file's.
std::optional<std::string> procedureFileText(std::string_view procedureFile);

// Opens the panel and loads a .cal file the user chooses into it.
void editCalFunction();

int newCalSave(int panel, int control, int event, int eventData1, int eventData2);
int calPrint(int panel, int control, int event, int eventData1, int eventData2);

void registerProcedureFileCallbacks();
