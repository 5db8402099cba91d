/*
 * Turns a calibration procedure into a fixed-offset .cal image or a printable text, and loads a
 * .cal file back into the editor panel. Both outputs pass through ProcedureFields, filled from the
 * panel and point table or from a stored image, so the same two writers serve save, print and the
 * text of a stored file. The work happens in the shared calBuffer: printSaveCalFile blanks it,
 * writes the header, then the body from byte 513. A text mode must have set calIndexP before
 * printableText runs. Reloading skips ProcedureFields and sets the controls straight from the
 * image.
 */
#include "morvetin/certificates/procedure_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "morvetin/certificates/procedure_editor.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/procedure_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/file_names.h"
#include "morvetin/records/import_format.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/record_header.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/print.h"
#include "platform/ui.h"

namespace {

using textfmt::field;

// formit keeps at most 31 characters of a number plus the terminator; a wider field is filled up
// with blanks.
constexpr int kFormitBuffer = 32;
constexpr int kAccuracyDecimals = 3;

// Messages.
constexpr int kSaveIntoTitle = 225;
constexpr int kExistsTitle = 226;
constexpr int kProcedureOpenFileTitle = 227;
constexpr int kSaved = 228;
constexpr int kEditTitle = 239;
// Labels of the printable text, each 17 characters.
constexpr int kSerialLabel = 294;
constexpr int kDescriptionLabel = 295;
constexpr int kTypeLabel = 296;
constexpr int kSetTextLabel = 297;
constexpr int kRangeLabel = 298;
constexpr int kAccuracyLabel = 299;
constexpr int kPointsLabel = 300;
constexpr std::size_t kLabelWidth = 17;

constexpr char kCalPattern[] = "*.cal";
constexpr std::size_t kUnitNameWidth = 6;
constexpr std::size_t kElectricalNameWidth = 5;
constexpr const char* kElectricalNames[] = {"mV", "Volts", "mA"};

// The fields of one procedure as they stand in the file, every one at its
// width.
struct ProcedureFields {
    std::string name;
    std::string serial;
    std::string description;
    char type = ' ';
    std::string setText;
    char pressureUnit = ' ';
    char electricalUnit = ' ';
    std::string rangeLow;
    std::string rangeHigh;
    std::string outputLow;
    std::string outputHigh;
    std::string accuracy;
    std::string vacuumUp;
    std::string vacuumDown;
    std::string pressureUp;
    std::string pressureDown;
    std::string total;
    // The two vectors grow together: entry k of both belongs to point k, and the writers index
    // pointTexts by the size of pointValues.
    std::vector<std::string> pointValues;
    std::vector<std::string> pointTexts;
};

std::string count(int value) { return field(textfmt::integer(value, calfile::countWidth), calfile::countWidth); }

// A control without text gives a field of blanks, so the fields behind it keep their fixed
// offsets.
std::string panelText(int control, std::size_t width) { return field(calPanelLine(control, width).value_or(""), width); }

std::string panelRange(int control, int decimals)
{
    return formit(static_cast<float>(calPanelNumber(control)), calfile::rangeWidth, decimals);
}

// Keeps a count within the point table: a negative total gives 0 points, and a larger one is cut
// to kCalMaxPoints, so loops over calValue and calTextLine1 stay inside the arrays.
int procedurePoints(double total) { return std::clamp(static_cast<int>(total), 0, kCalMaxPoints); }

// A text row as the file carries it: end markers and 0 bytes as blanks.
std::string storedPointText(int row)
{
    // Takes the row at its full length, not up to a terminator, so characters behind an end marker
    // are carried along too.
    std::string text(calTextLine1[row], kCalTextLength);
    std::replace(text.begin(), text.end(), kCalTextEnd, ' ');
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// Collects the controls as text already padded or cut to the file widths. The points come from
// calValue and calTextLine1, not from the panel, which shows one point at a time.
ProcedureFields fieldsOfPanel()
{
    ProcedureFields f;
    f.name = panelText(calctl::name, calfile::nameWidth);
    f.serial = panelText(calctl::serial, calfile::serialWidth);
    f.description = panelText(calctl::description, calfile::descriptionWidth);
    f.type = calPanelChar(calctl::type);
    f.setText = panelText(calctl::setText, calfile::setTextWidth);
    f.pressureUnit = calPanelChar(calctl::pressureUnit);
    f.electricalUnit = calPanelChar(calctl::electricalUnit);
    f.rangeLow = panelRange(calctl::rangeLow, calfile::rangeDecimals);
    f.rangeHigh = panelRange(calctl::rangeHigh, calfile::rangeDecimals);
    f.outputLow = panelRange(calctl::outputLow, calfile::rangeDecimals);
    f.outputHigh = panelRange(calctl::outputHigh, calfile::rangeDecimals);
    f.accuracy = field(textfmt::real(calPanelNumber(calctl::accuracy), kAccuracyDecimals), calfile::accuracyWidth);
    f.vacuumUp = count(static_cast<int>(calPanelNumber(calctl::vacuumUp)));
    f.vacuumDown = count(static_cast<int>(calPanelNumber(calctl::vacuumDown)));
    f.pressureUp = count(static_cast<int>(calPanelNumber(calctl::pressureUp)));
    f.pressureDown = count(static_cast<int>(calPanelNumber(calctl::pressureDown)));
    const double total = calPanelNumber(calctl::total);
    f.total = count(static_cast<int>(total));
    for (int k = 0; k < procedurePoints(total); ++k) {
        // Goes through float, so a value is stored with single precision even though the table's
        // value may hold more digits.
        f.pointValues.push_back(formit(static_cast<float>(calValue[k]), calfile::pointValueWidth,
                                       calfile::pointValueDecimals));
        f.pointTexts.push_back(storedPointText(k));
    }
    return f;
}

// Reads a stored image field by field, `calIndexC` following the fields.
class ImageReader {
public:
    explicit ImageReader(const char* image) : image_(image) {}

    std::string text(int offset, int width)
    {
        // Moves the shared index just past the field read, so after a whole image it stands behind
        // the last field taken.
        calIndexC = offset + width;
        return std::string(image_ + offset, static_cast<std::size_t>(width));
    }
    char byte(int offset) { return text(offset, 1)[0]; }

private:
    const char* image_;
};

// Cuts the image at its fixed offsets without converting the numbers, so a text made from a stored
// file shows them exactly as saved. Only the total is parsed, because it decides how many point
// records follow.
ProcedureFields fieldsOfImage(const char* image)
{
    ImageReader in(image);
    ProcedureFields f;
    f.name = in.text(calfile::name, calfile::nameWidth);
    f.serial = in.text(calfile::serial, calfile::serialWidth);
    f.description = in.text(calfile::description, calfile::descriptionWidth);
    f.type = in.byte(calfile::type);
    f.setText = in.text(calfile::setText, calfile::setTextWidth);
    f.pressureUnit = in.byte(calfile::pressureUnit);
    f.electricalUnit = in.byte(calfile::electricalUnit);
    f.rangeLow = in.text(calfile::rangeLow, calfile::rangeWidth);
    f.rangeHigh = in.text(calfile::rangeHigh, calfile::rangeWidth);
    f.outputLow = in.text(calfile::outputLow, calfile::rangeWidth);
    f.outputHigh = in.text(calfile::outputHigh, calfile::rangeWidth);
    f.accuracy = in.text(calfile::accuracy, calfile::accuracyWidth);
    f.vacuumUp = in.text(calfile::vacuumUp, calfile::countWidth);
    f.vacuumDown = in.text(calfile::vacuumDown, calfile::countWidth);
    f.pressureUp = in.text(calfile::pressureUp, calfile::countWidth);
    f.pressureDown = in.text(calfile::pressureDown, calfile::countWidth);
    f.total = in.text(calfile::total, calfile::countWidth);
    // A total that is blank or not a number counts as 0, which leaves both point vectors empty.
    const int n = procedurePoints(textfmt::scanInteger(f.total).value_or(0));
    for (int k = 0; k < n; ++k) {
        // Point records start at 606 and are 39 bytes long: for k = 2 the value is at 606 + 78 =
        // 684 and its text at 691.
        const int at = calfile::points + calfile::pointSize * k;
        f.pointValues.push_back(in.text(at, calfile::pointValueWidth));
        f.pointTexts.push_back(in.text(at + calfile::pointText, kCalTextLength));
    }
    return f;
}

// Copies the whole string without a terminator or a length check. The caller must pass text
// already at its field's width, or the next field is overwritten.
void put(int offset, const std::string& text) { std::memcpy(calBuffer + offset, text.data(), text.size()); }

// Expects calBuffer to be blanked already: the bytes between fields, such as 521 to 523 between
// name and serial, are not written here and stay blank.
void writeImage(const ProcedureFields& f)
{
    put(calfile::name, f.name);
    put(calfile::serial, f.serial);
    put(calfile::description, f.description);
    calBuffer[calfile::type] = f.type;
    put(calfile::setText, f.setText);
    calBuffer[calfile::pressureUnit] = f.pressureUnit;
    calBuffer[calfile::electricalUnit] = f.electricalUnit;
    put(calfile::rangeLow, f.rangeLow);
    put(calfile::rangeHigh, f.rangeHigh);
    put(calfile::outputLow, f.outputLow);
    put(calfile::outputHigh, f.outputHigh);
    put(calfile::accuracy, f.accuracy);
    put(calfile::vacuumUp, f.vacuumUp);
    put(calfile::vacuumDown, f.vacuumDown);
    put(calfile::pressureUp, f.pressureUp);
    put(calfile::pressureDown, f.pressureDown);
    put(calfile::total, f.total);
    // From here calIndex is the running write position, moving on by one 39-byte record per point.
    calIndex = calfile::points;
    for (std::size_t k = 0; k < f.pointValues.size(); ++k) {
        put(calIndex, f.pointValues[k]);
        put(calIndex + calfile::pointText, f.pointTexts[k]);
        calIndex += calfile::pointSize;
    }
    // Ends the image behind the last point: with 3 points calIndex is 606 + 117 = 723, and the
    // zero byte goes there.
    calBuffer[calIndex] = 0;
}

std::string label(int message, std::size_t width = kLabelWidth) { return field(msgs[message], width); }

// The unit is stored as a digit character, so '0' is index 0. A character that gives no valid
// pressure unit yields six blanks instead of reading outside unittext.
std::string unitName(char unit)
{
    const int index = unit - '0';
    return field(isPressureUnit(index) ? unittext[index] : "", kUnitNameWidth);
}

// '0' gives mV, '1' Volts and '2' mA; any other character gives blanks of the same width.
std::string electricalName(char unit)
{
    const int index = unit - '0';
    const bool known = index >= 0 && index < static_cast<int>(std::size(kElectricalNames));
    return field(known ? kElectricalNames[index] : "", kElectricalNameWidth);
}

// Lays out one labelled line per field, with the output range on a line of its own under the
// pressure range, then two lines per point: the value and its text.
std::string procedureText(const ProcedureFields& f)
{
    std::string text = textfmt::join(label(kFileNameLabel), f.name, "   \n",                         //
                                     label(kSerialLabel), f.serial, "\n",                              //
                                     label(kDescriptionLabel), f.description, "\n",                    //
                                     label(kTypeLabel), f.type, "\n",                                  //
                                     label(kSetTextLabel), f.setText, "\n",                            //
                                     "  ", label(kRangeLabel), f.rangeLow, " to ", f.rangeHigh,        //
                                     unitName(f.pressureUnit), "\n",                                   //
                                     std::string(15, ' '), f.outputLow, " to ", f.outputHigh,          //
                                     electricalName(f.electricalUnit), "\n",                           //
                                     label(kAccuracyLabel), f.accuracy, "\n",                          //
                                     label(kPointsLabel, kLabelWidth - 1), f.total, "\n");
    for (std::size_t k = 0; k < f.pointValues.size(); ++k) {
        text += textfmt::join(f.pointValues[k], "\n", f.pointTexts[k], "\n");
    }
    return text;
}

// Puts the text behind the header area, from byte 513, so the header written before it is kept.
void writeText(const ProcedureFields& f)
{
    const std::string text = procedureText(f);
    // Leaves room for the terminator: 20000 - 513 - 1 gives 19486 characters at most, and longer
    // text is cut.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(kCalBufferSize - calfile::name - 1));
    std::memcpy(calBuffer + calfile::name, text.data(), length);
    calIndex = calfile::name + static_cast<int>(length);
    calBuffer[calIndex] = 0;
    // calIndexP keeps the end of the text for printableText; the file image mode leaves it at 513.
    calIndexP = calIndex;
}

// Cuts out the text between byte 513 and calIndexP. After a file image the two are equal and the
// result is empty.
std::string printableText() { return std::string(calBuffer + calfile::name, static_cast<std::size_t>(calIndexP - calfile::name)); }

// ---- save ----

std::string suggestedFileName(const std::string& name) { return name.substr(0, name.find(' ')) + ".cal"; }

// The file to save into (the .cal file a typed name means), or none when
// the user cancels. The save asks its own question before an existing file
// is replaced, so the dialog asks none.
std::optional<std::string> chooseSaveFile(const std::string& name)
{
    const std::string suggestion = std::string(defaultPath) + "\\" + suggestedFileName(name);
    const std::optional<std::string> typed =
        popups::selectFile(suggestion, kCalPattern, msgs[kSaveIntoTitle], true, popups::Overwrite::callerAsks);
    if (!typed) {
        return std::nullopt;
    }
    return fileOfKind(*typed, ".cal");
}

// ---- reload ----

void putText(int control, const char* image, int offset, int width)
{
    ui::setText(calPanel, control, std::string(image + offset, static_cast<std::size_t>(width)));
}

// Text that does not scan as a number leaves the control at the value it had.
void putNumber(int control, const char* image, int offset, int width)
{
    if (const auto value = textfmt::scanReal(std::string_view(image + offset, static_cast<std::size_t>(width)))) {
        ui::setValue(calPanel, control, *value);
    }
}

// The cast to unsigned char keeps a byte above 127 from reaching the control as a negative number.
void putCharacter(int control, char character) { ui::setValue(calPanel, control, static_cast<unsigned char>(character)); }

// Fills the panel's fields from an image. The pressure unit has to come before the range limits,
// and the limits before the range values, since the limits depend on the unit.
void loadPanelFields(const char* image)
{
    putText(calctl::name, image, calfile::name, calfile::nameWidth);
    putText(calctl::serial, image, calfile::serial, calfile::serialWidth);
    putText(calctl::description, image, calfile::description, calfile::descriptionWidth);
    putText(calctl::setText, image, calfile::setText, calfile::setTextWidth);
    putCharacter(calctl::type, image[calfile::type]);
    // Only a transmitter has an electrical output to edit, so its three controls are enabled here.
    // For other types they stay as the newly opened panel has them.
    if (image[calfile::type] == kTransmitterType) {
        for (int control : {calctl::outputLow, calctl::outputHigh, calctl::electricalUnit}) {
            ui::setDimmed(calPanel, control, false);
        }
    }
    putCharacter(calctl::pressureUnit, image[calfile::pressureUnit]);
    // Works on the unit just set on the panel, so that the range values below meet the limits of
    // the file's own unit.
    test_range_limits();
    putCharacter(calctl::electricalUnit, image[calfile::electricalUnit]);
    putNumber(calctl::rangeLow, image, calfile::rangeLow, calfile::rangeWidth);
    putNumber(calctl::rangeHigh, image, calfile::rangeHigh, calfile::rangeWidth);
    putNumber(calctl::outputLow, image, calfile::outputLow, calfile::rangeWidth);
    putNumber(calctl::outputHigh, image, calfile::outputHigh, calfile::rangeWidth);
    putNumber(calctl::accuracy, image, calfile::accuracy, calfile::accuracyWidth);
    putNumber(calctl::vacuumUp, image, calfile::vacuumUp, calfile::countWidth);
    putNumber(calctl::vacuumDown, image, calfile::vacuumDown, calfile::countWidth);
    putNumber(calctl::pressureUp, image, calfile::pressureUp, calfile::countWidth);
    putNumber(calctl::pressureDown, image, calfile::pressureDown, calfile::countWidth);
}

// Refills the point table from the image and shows the first point. It relies on openCalPanel
// having reset the table, because rows beyond the total are not touched.
void loadPoints(const char* image)
{
    const int n = procedurePoints(
        textfmt::scanInteger(std::string_view(image + calfile::total, calfile::countWidth)).value_or(0));
    ui::setValue(calPanel, calctl::total, n);
    ui::setRange(calPanel, calctl::point, 1, n);
    for (int k = 0; k < n; ++k) {
        const char* record = image + calfile::points + calfile::pointSize * k;
        // A point value that cannot be read becomes 0.0, so a damaged number does not shift the
        // points after it.
        calValue[k] = textfmt::scanReal(std::string_view(record, calfile::pointValueWidth)).value_or(0.0);
        std::memcpy(calTextLine1[k], record + calfile::pointText, kCalTextLength);
        // The file holds no terminator per row; this one is written behind the copied characters,
        // in the row's extra byte.
        calTextLine1[k][kCalTextLength] = 0;
    }
    ui::setValue(calPanel, calctl::value, calValue[0]);
    lastline = 0;
    // The first row's end markers become zero bytes before it is shown; the other rows keep theirs
    // as loaded.
    std::replace(calTextLine1[0], calTextLine1[0] + kCalTextLength, kCalTextEnd, '\0');
    ui::setText(calPanel, calctl::text, calPointText(0));
}

bool committed(int event) { return event == ui::kEventCommit; }

}  // namespace

// The width in the format only pads, so longer numbers are cut afterwards. With width 7 and 5
// decimals, 100 is written as "100.00000" and kept as "100.000", while 1.5 fits as "1.50000". The
// cut drops digits without rounding, and a number with more whole digits than the width loses its
// last ones.
std::string formit(float value, int width, int decimals)
{
    char work[kFormitBuffer];
    std::snprintf(work, sizeof work, "%*.*f", width, decimals, static_cast<double>(value));
    std::string text(work, static_cast<std::size_t>(std::min(width, kFormitBuffer - 1)));
    text.resize(static_cast<std::size_t>(width), ' ');
    // 123456 at width 7 is cut to "123456."; the bare point is replaced by a blank, keeping the
    // width.
    if (text.back() == '.') {
        text.back() = ' ';
    }
    return text;
}

// The one builder behind save, print and the text of a stored file. Any mode overwrites calBuffer,
// so a caller must take its result out before the next call.
void printSaveCalFile(int mode)
{
    calIndex = calIndexP = calIndexC = 0;
    // Blanks first: unused bytes and the gaps between fields would otherwise keep data from an
    // earlier procedure.
    std::memset(calBuffer, ' ', sizeof calBuffer);
    insertfileheader(calBuffer);
    calIndex = calIndexP = calIndexC = calfile::headerSize;
    // The fields are copied out completely before the body is written. Mode 1 reads monitor_buff,
    // which the caller must have filled; the other two modes read the panel, which has to be open.
    const ProcedureFields fields = mode == kCalTextOfStoredImage ? fieldsOfImage(monitor_buff) : fieldsOfPanel();
    if (mode == kCalFileImage) {
        writeImage(fields);
    } else {
        writeText(fields);
    }
}

std::optional<std::string> procedureFileText(std::string_view procedureFile)
{
    // 606 bytes reach through the total, the last fixed field. Anything shorter cannot be a
    // procedure.
    if (procedureFile.size() < static_cast<std::size_t>(calfile::points)) {
        return std::nullopt;
    }
    // The blank fill makes points missing from a short file read as blanks rather than as bytes of
    // the previous one; input beyond the buffer is cut.
    std::memset(monitor_buff, ' ', kCalBufferSize);
    procedureFile.copy(monitor_buff, kCalBufferSize);
    printSaveCalFile(kCalTextOfStoredImage);
    return printableText();
}

// Repeats the file question until the procedure is saved or the user cancels. Declining to replace
// an existing file, or a failed write, leads back to the dialog, while a missing name ends the
// save at once.
int newCalSave(int, int, int event, int, int)
{
    if (!committed(event)) {
        return 0;
    }
    for (;;) {
        const std::optional<std::string> name = calPanelLine(calctl::name, calfile::nameWidth);
        if (!name) {
            popups::message(msgs[kNoNameTitle], msgs[kNoName]);
            return 0;
        }
        const std::optional<std::string> path = chooseSaveFile(*name);
        if (!path) {
            return 0;
        }
        if (files::exists(*path) && popups::confirm(msgs[kExistsTitle], msgs[kFileExists], popups::Preset::No) == 0) {
            continue;
        }
        path->copy(calFileName, kCalFileNameSize - 1);
        calIndex = 0;
        printSaveCalFile(kCalFileImage);
        // The full buffer is written whatever the number of points, so the file has a constant
        // size with blanks behind the zero byte.
        const files::Bytes image(calBuffer, calBuffer + kCalBufferSize);
        if (!files::writeWhole(*path, image)) {
            popups::message(msgs[kProcedureOpenFileTitle], withFailureReason(msgs[kOpenFileError]));
            continue;
        }
        popups::message(msgs[kFileSaved], msgs[kSaved]);
        return 0;
    }
}

// Opens the panel before asking for the file, so a cancelled dialog or a failed read leaves an
// empty procedure open for editing.
void editCalFunction()
{
    if (calPanelOpened == 1) {
        return;
    }
    openCalPanel(0);
    const std::optional<std::string> path =
        popups::selectFile(std::string(defaultPath) + "\\" + kCalPattern, kCalPattern, msgs[kEditTitle], false);
    if (!path) {
        return;
    }
    // The read covers 2000 bytes, which is enough for 35 point records (606 + 35 * 39 = 1971); the
    // editor's limit of 22 ends at 1464.
    const std::optional<files::Bytes> bytes = files::readAt(*path, 0, calfile::readSize);
    if (!bytes) {
        popups::message(msgs[kProcedureOpenFileTitle], msgs[kOpenFileError]);
        return;
    }
    path->copy(calFileName, kCalFileNameSize - 1);
    // If fewer bytes were read, the rest stays blank, and blank numbers leave their controls
    // unchanged or count as 0.
    std::memset(calBuffer, ' ', sizeof calBuffer);
    std::copy(bytes->begin(), bytes->end(), calBuffer);
    loadPanelFields(calBuffer);
    loadPoints(calBuffer);
}

// Prints what the panel holds now, saved or not. The text is built first and then taken out of
// calBuffer.
int calPrint(int, int, int event, int, int)
{
    if (!committed(event)) {
        return 0;
    }
    calIndex = 0;
    printSaveCalFile(kCalTextOfPanel);
    const std::string text = printableText();
    // langBuffer gets a terminated copy cut to its size; the printer is given the uncut text.
    text.copy(langBuffer, sizeof langBuffer - 1);
    langBuffer[std::min(text.size(), sizeof langBuffer - 1)] = 0;
    if (!print::printText(text)) {
        popups::message(msgs[kPrintTitle], msgs[kNotPrinted]);
    }
    return 0;
}

void registerProcedureFileCallbacks()
{
    ui::registerControlCallback("newCalSave", newCalSave);
    ui::registerControlCallback("calPrint", calPrint);
}
