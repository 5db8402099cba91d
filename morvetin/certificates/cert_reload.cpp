/*
 * Brings a saved certificate back onto its panels and shows a text preview of the one being made.
 * `editCertFunction` reads the chosen file into `readBuffer1`, clears the session and lets the
 * kind byte pick the leak or the normal path. Both paths load their panels first and then walk the
 * record with a `RecordReader`, so the order of the reads is the layout of the record. Flags found
 * on the way, such as `f_altitude`, steer later steps, which is why the headings come before the
 * parameter block. Result rows go through `geteditdata`, which keeps its place between calls in
 * `rowIndex`.
 */
#include "morvetin/certificates/cert_reload.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "morvetin/certificates/cert_common.h"
#include "morvetin/certificates/cert_document.h"
#include "morvetin/certificates/cert_output.h"
#include "morvetin/certificates/cert_params.h"
#include "morvetin/certificates/cert_results.h"
#include "morvetin/certificates/cert_session.h"
#include "morvetin/certificates/leak_document.h"
#include "morvetin/certificates/leak_result.h"
#include "morvetin/certificates/typed_entries.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_document_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/import_format.h"
#include "morvetin/records/record_header.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// The marks kept in `f_bottomUnit`: `readHeadings` sets one of them in altitude mode, and
// `readParameterBlock` compares against it to choose ranges and precision.
constexpr char kFeetMark = '>';
constexpr char kMetresMark = '?';

// Where the next result row starts while rows are read.
int rowIndex = 0;

// Reads the fields of `readBuffer1` one after the other.
class RecordReader {
public:
    // The offset counts from the start of `readBuffer1`. The offset plus the widths read after it
    // must stay within the buffer, as the reader itself checks no end.
    explicit RecordReader(int offset) : index_(offset) {}

    // The next `width` bytes as a text, ended at a NUL inside them.
    std::string text(int width)
    {
        // The position moves by the full width even when a NUL ends the text early. A 20-byte
        // field with a NUL at byte 6 gives 6 characters, and the next field still starts 20 bytes
        // on.
        const char* start = readBuffer1 + index_;
        index_ += width;
        return std::string(start, strnlen(start, static_cast<std::size_t>(width)));
    }
    void skip(int width) { index_ += width; }
    int at() const { return index_; }

private:
    int index_;
};

// `substr` stops at the end of a shorter text, so a field with fewer characters than `start`
// compares unequal.
bool beginsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool isAltitudeUnit(std::string_view unit) { return beginsWith(unit, "Local") || beginsWith(unit, "Sea"); }

// A numeric control gets the field's number; a field without one leaves it.
void setNumber(int panel, int control, const std::string& field)
{
    if (const std::optional<double> value = textfmt::scanReal(field)) {
        ui::setValue(panel, control, *value);
    }
}

// The number counterpart of `setNumber` for a held variable: a field without a number leaves the
// target as it was, and an integral target loses any fraction in the cast.
template <typename Number>
void keepNumber(Number& target, const std::string& field)
{
    if (const std::optional<double> value = textfmt::scanReal(field)) {
        target = static_cast<Number>(*value);
    }
}

// Clearing the whole array first removes the rest of a longer earlier text, and copying at most N
// - 1 bytes keeps a NUL at the end. A longer field is cut.
template <std::size_t N>
void keepText(char (&held)[N], std::string_view field)
{
    std::memset(held, 0, N);
    std::memcpy(held, field.data(), std::min(field.size(), N - 1));
}

// Shows a field on the leak result panel and keeps it in a held text.
template <std::size_t N>
void holdText(char (&held)[N], const std::string& field, int control)
{
    keepText(held, field);
    ui::setText(leakResultPanel, control, field);
}

// Reads the unit once and spreads it over both panels, then sets the altitude and velocity flags
// so that at most one of them is 1. The start label and the upper limit of the accuracy control
// follow the same choice.
void readLeakUnit(RecordReader& in)
{
    std::string unit = in.text(leakrec::valueWidth);
    if (beginsWith(unit, "Local")) {
        // A unit that starts with "Local" is rebuilt from its first 8 characters and a closing
        // bracket, so `Local(ft` becomes `Local(ft)`.
        unit = unit.substr(0, 8) + ")";
    }
    keepText(leakPressureUnit, unit);
    ui::setText(certPanel, certctl::leakUnit, unit);
    ui::setText(leakResultPanel, leakctl::unit, unit);
    if (isAltitudeUnit(unit)) {
        f_alt_leak_test = 1;
        f_velocity = 0;
        ui::setLabel(leakResultPanel, leakctl::startPressure, msgs[kAltitudeLabel]);
        ui::setRange(certPanel, certctl::accuracy, ui::minimum(certPanel, certctl::accuracy), 105000);
        return;
    }
    f_alt_leak_test = 0;
    const bool velocity = beginsWith(unit, "knots");
    f_velocity = velocity ? 1 : 0;
    ui::setLabel(leakResultPanel, leakctl::startPressure, velocity ? msgs[kVelocityLabel] : pMsg[kPressureLabel]);
    // Only the upper limit depends on the unit; the control's present minimum is passed back in
    // unchanged.
    ui::setRange(certPanel, certctl::accuracy, ui::minimum(certPanel, certctl::accuracy), velocity ? 600 : 101971.6);
}

// Each read starts where the one before it ended, so leaving out or reordering a read would shift
// every later field. Values needed again as numbers are kept beside the text shown on the panel.
void readLeakResults(RecordReader& in)
{
    holdText(timestarted, in.text(leakrec::timeWidth), leakctl::startTime);
    holdText(timefinished, in.text(leakrec::timeWidth), leakctl::endTime);
    const std::string elapsed = in.text(leakrec::timeWidth);
    ui::setText(leakResultPanel, leakctl::duration, elapsed);
    keepNumber(leakTimeChange, elapsed);
    const std::string timeUnit = in.text(leakrec::timeWidth);
    keepText(logEventTimeTypeText, timeUnit);
    // This value lasts only until the rate's time unit is read near the end, which writes
    // `leakTimeTypeText` again; `logEventTimeTypeText` keeps the one read here.
    keepText(leakTimeTypeText, timeUnit);
    holdText(datestarted, in.text(leakrec::dateWidth), leakctl::startDate);
    holdText(datefinished, in.text(leakrec::dateWidth), leakctl::endDate);
    holdText(datechange, in.text(leakrec::dateWidth), leakctl::dateChange);
    const std::string start = in.text(leakrec::valueWidth);
    ui::setText(leakResultPanel, leakctl::startPressure, start);
    keepNumber(leakStartPressure, start);
    const std::string end = in.text(leakrec::valueWidth);
    ui::setText(leakResultPanel, leakctl::endPressure, end);
    keepNumber(leakEndPressure, end);
    // The end pressure's own text decides the decimals of the leak format: "1.250" gives 3, so the
    // precision digit becomes '3'.
    setLeakFormatDecimals(leakDecimalsOf(end));
    const std::string change = in.text(leakrec::valueWidth);
    ui::setText(leakResultPanel, leakctl::change, change);
    keepNumber(leakPressureChange, change);
    in.skip(leakrec::valueWidth);  // the unit again, as the rate's unit below
    const std::string rate = in.text(leakrec::valueWidth);
    ui::setText(leakResultPanel, leakctl::rate, rate);
    keepNumber(leakRate, rate);
    readLeakUnit(in);
    const std::string rateTimeUnit = in.text(leakrec::timeWidth);
    ui::setText(certPanel, certctl::leakTimeUnit, rateTimeUnit);
    holdText(leakTimeTypeText, rateTimeUnit, leakctl::rateTimeUnit);
    ui::setText(leakResultPanel, leakctl::verdict, in.text(leakrec::verdictWidth));
}

void loadCertificatePanel()
{
    certPanel = ui::loadPanel(mainPanel, kCertPanelResource);
    loadPan(kCertPanelSelector);
    certPanelOpened = 1;
    ui::displayPanel(certPanel);
    ui::setDimmed(certPanel, certctl::standardSerial, false);
    ui::setDimmed(certPanel, certctl::standardAccuracy, false);
    ui::setDimmed(certPanel, certctl::liveData, true);
}

// Serial, certificate number, description, date and range.
void readInstrumentFields(RecordReader& in)
{
    // The controls are listed in the order of their fields in the record, not by control number.
    for (int control : {certctl::serial, certctl::certificateNumber, certctl::description, certctl::date}) {
        ui::setText(certPanel, control, in.text(20));
    }
    ui::setText(certPanel, certctl::range, in.text(24));
}

// The leak panel has to be loaded before the fields are read, because many of them are written
// straight into `leakResultPanel`.
void reloadLeakCertificate()
{
    loadCertificatePanel();
    doingLeakEditCert = 1;
    loadLeakPanel();
    certDataStoredReal = kCertDataLoaded;
    RecordReader in(certrec::serial);
    readInstrumentFields(in);
    ui::setIndicator(certPanel, certctl::range, false);
    ui::setLabel(certPanel, certctl::accuracy, msgs[kLeakRateSpecLabel]);
    // The one field serves three places: the text on the leak panel, the accuracy control and the
    // limit held in `testInstrumentAccuracy`.
    const std::string permissibleRate = in.text(20);
    ui::setText(leakResultPanel, leakctl::permissibleRate, permissibleRate);
    setNumber(certPanel, certctl::accuracy, permissibleRate);
    keepNumber(testInstrumentAccuracy, permissibleRate);
    ui::setText(certPanel, certctl::standardSerial, in.text(20));
    setNumber(certPanel, certctl::standardAccuracy, in.text(20));
    ui::setText(certPanel, certctl::standardDescription, in.text(30));
    in.skip(20);
    ui::setText(certPanel, certctl::header, in.text(100));
    readLeakResults(in);
    ui::setText(certPanel, certctl::footer, in.text(200));
    ui::setText(certPanel, certctl::userName, in.text(30));
}

// The unit headings decide altitude mode (9-byte headings) and the mark of
// feet or metres.
int readHeadings(RecordReader& in)
{
    // Looks at the first heading without moving the reader, since the width of the headings is
    // known only once the unit is recognised.
    const std::string first = std::string(readBuffer1 + in.at(), certrec::headingWidth);
    f_altitude = isAltitudeUnit(first) ? 1 : 0;
    f_velocity = f_altitude == 0 && beginsWith(first, "knots") ? 1 : 0;
    const int width = f_altitude == 1 ? certrec::altitudeHeadingWidth : certrec::headingWidth;
    if (f_altitude == 1) {
        // Steps over the name to the bracket: in `Local(ft)` the text "(ft)" starts at byte 5, in
        // `Sea(ft)` at byte 3. Anything else found there counts as metres.
        const std::size_t after = beginsWith(first, "Local") ? 5 : 3;
        f_bottomUnit = std::string_view(readBuffer1 + in.at() + after, 4) == "(ft)" ? kFeetMark : kMetresMark;
    }
    for (int control : {datactl::readingHeading, datactl::appliedUnitHeading, datactl::errorHeading}) {
        ui::setText(certDataPanel, control, in.text(width));
    }
    return width;
}

// Jumps to the block's fixed place in the record instead of reading on from the name. It relies on
// `f_altitude`, `f_velocity` and `f_bottomUnit`, so `readHeadings` must have run for this record.
void readParameterBlock()
{
    RecordReader in(certrec::type);
    const std::string type = in.text(certrec::typeWidth);
    keepNumber(calCertType, type);
    setNumber(certParamsPanel, paramsctl::certType, type);
    ui::displayPanel(certParamsPanel);
    in.skip(1);
    // The record holds both output ends first and then both pressure ends, so this order must stay
    // as it is.
    for (int control : {paramsctl::outputZero, paramsctl::outputFull, paramsctl::pressureZero, paramsctl::pressureFull}) {
        setNumber(certParamsPanel, control, in.text(certrec::realWidth));
    }
    if (f_altitude == 1) {
        const bool feet = f_bottomUnit == kFeetMark;
        for (int control : {paramsctl::calZero, paramsctl::calFull}) {
            // Both pairs are the same limits in two units: -3000 ft times 0.3048 is -914.4 m, and
            // 105000 ft is 32004 m.
            ui::setRange(certParamsPanel, control, feet ? -3000 : -914.4, feet ? 105000 : 32004);
        }
        for (int control : {paramsctl::pressureFull, paramsctl::calFull, paramsctl::pressureZero}) {
            ui::setPrecision(certParamsPanel, control, feet ? 0 : 1);
        }
    }
    const int appliedHeading = f_altitude == 1 ? 360 : (f_velocity == 1 ? 359 : 358);
    ui::setText(certDataPanel, datactl::appliedHeading, msgs[appliedHeading]);
    const std::optional<double> zero = textfmt::scanReal(in.text(certrec::realWidth));
    const std::optional<double> full = textfmt::scanReal(in.text(certrec::realWidth));
    // The range is set before the values, so that both ends already lie inside it when they are
    // written. A field without a number counts as 0.
    for (int control : {paramsctl::calZero, paramsctl::calFull}) {
        ui::setRange(certParamsPanel, control, zero.value_or(0.0), full.value_or(0.0));
    }
    ui::setValue(certParamsPanel, paramsctl::calZero, zero.value_or(0.0));
    ui::setValue(certParamsPanel, paramsctl::calFull, full.value_or(0.0));
    for (int control : {paramsctl::pointsUp, paramsctl::pointsDown, paramsctl::vacuumUp, paramsctl::vacuumDown}) {
        setNumber(certParamsPanel, control, in.text(certrec::countWidth));
    }
}

// A reloaded certificate's data are shown, not edited.
void makeReloadReadOnly()
{
    // The numbers 12 and 13 are left out; `paramsctl` has no entry for them, while the others from
    // 2 to 20 are dimmed.
    for (int control = 2; control <= 20; ++control) {
        if (control != 12 && control != 13) {
            ui::setDimmed(certParamsPanel, control, true);
        }
    }
    ui::setDimmed(certDataPanel, datactl::takeReading, true);
    for (const auto& row : rowid) {
        for (int control : row) {
            ui::setIndicator(certDataPanel, control, true);
        }
    }
}

// The panels are loaded before any field is read, and the parameters panel comes after the
// certificate panel because it is loaded as its child.
void reloadNormalCertificate()
{
    doingLeakEditCert = 0;
    certDataPanel = ui::loadPanel(mainPanel, kCertDataPanelResource);
    loadPan(kCertDataSelector);
    ui::displayPanel(certDataPanel);
    certDataPanelOpened = 1;
    loadCertificatePanel();
    certParamsPanel = ui::loadPanel(certPanel, kCertParamsPanelResource);
    loadPan(kCertParamsSelector);
    ui::setDimmed(certPanel, certctl::storedData, false);
    certSetup = 1;
    // `geteditdata` adds one for each row that holds a reading, so the count must start from zero
    // here.
    numCalPoints = 0;
    certDataStoredReal = kCertDataLoaded;
    RecordReader in(certrec::serial);
    readInstrumentFields(in);
    setNumber(certPanel, certctl::accuracy, in.text(20));
    ui::setText(certPanel, certctl::secondRange, in.text(24));
    ui::setText(certPanel, certctl::standardSerial, in.text(20));
    setNumber(certPanel, certctl::standardAccuracy, in.text(20));
    ui::setText(certPanel, certctl::standardDescription, in.text(30));
    in.skip(20);
    ui::setText(certPanel, certctl::header, in.text(certrec::notesWidth));
    readHeadings(in);
    // `geteditdata` makes its own reader from `rowIndex`, so the position is handed over here and
    // `in` itself stays in front of the rows.
    rowIndex = in.at();
    for (const auto& row : rowid) {
        geteditdata(row[kReadingBox], row[kAppliedBox], row[kErrorBox], row[kPercentBox], row[kMarkBox]);
    }
    highLightCertBox(0, 1);
    // Moves `in` past the rows that `geteditdata` has read. `rowWidth` must equal the four values
    // and the mark read there, or the footer would start at the wrong byte.
    in.skip(kCertRows * certrec::rowWidth);
    ui::setText(certPanel, certctl::footer, in.text(certrec::footerWidth));
    ui::setText(certPanel, certctl::userName, in.text(certrec::nameWidth));
    readParameterBlock();
    makeReloadReadOnly();
}

// The reloaded certificate takes the place of the one open: what a person
// entered there is dropped only when they say so.
bool mayReplaceOpenCertificate()
{
    constexpr int kOverwriteQuestion = 169;
    // The question comes up only when closing would drop entries, with No as the preset answer;
    // with nothing to lose the reload goes ahead unasked.
    return !closeDropsEntries(certPanel) ||
           popups::confirm(msgs[kOpenFileTitle], msgs[kOverwriteQuestion], popups::Preset::No) == 1;
}

// Mirrors the condition under which `editCertFunction` suspends the timers. Each way out of that
// function has to pass through here, or the timers would stay suspended.
void resumeWhenOnline()
{
    if (unitOnline != 0) {
        ui::resumeTimers();
    }
}

// Setting the handle to 0 makes a second call harmless, so the exit control and the closing of the
// panel can share this.
void discardPreview()
{
    if (certViewPanel > 0) {
        ui::discardPanel(certViewPanel);
        certViewPanel = 0;
    }
}

}  // namespace

void resetCertReload() { rowIndex = 0; }

int leakDecimalsOf(std::string_view numberText)
{
    // The number begins after the blanks that pad its field.
    const std::string_view field = numberText.substr(std::min(numberText.find_first_not_of(' '), numberText.size()));
    // The number ends at a blank or a NUL. The explicit length 2 is needed because the literal
    // would otherwise end at its own NUL and only blanks would be found.
    const std::string_view number = field.substr(0, field.find_first_of(std::string_view(" \0", 2)));
    const std::size_t point = number.find('.');
    if (point == std::string_view::npos) {
        return 0;
    }
    // For "12.345" the size is 6 and the point is at 2, which leaves 3 decimals. A blank field has
    // become empty by now and has already returned 0.
    const auto decimals = static_cast<int>(number.size() - point - 1);
    return decimals > 5 ? 4 : decimals;
}

// There is room for a single digit, so `decimals` must lie between 0 and 9; `leakDecimalsOf` gives
// 0 to 5.
void setLeakFormatDecimals(int decimals) { leak_format_string[kLeakFormatPrecisionAt] = static_cast<char>('0' + decimals); }

// Reads one row as reading, applied, error and percent, followed by a one-byte mark. A row counts
// as a point when the first 8 bytes of its reading are not blank, but `rowIndex` moves on for
// blank rows too, so the next row stays aligned.
void geteditdata(int readingCtrl, int appliedCtrl, int errorCtrl, int percentCtrl, int markCtrl)
{
    RecordReader in(rowIndex);
    const std::string_view reading(readBuffer1 + rowIndex, 8);
    if (reading != "        ") {
        ++numCalPoints;
    }
    for (int control : {readingCtrl, appliedCtrl, errorCtrl, percentCtrl}) {
        ui::setText(certDataPanel, control, in.text(certrec::valueWidth));
    }
    ui::setText(certDataPanel, markCtrl, in.text(1));
    rowIndex = in.at();
}

void editCertFunction()
{
    if (unitOnline != 0) {
        ui::suspendTimers();
    }
    const std::optional<std::string> path = popups::selectFile(defaultPath, "*.cer", msgs[kOpenFileTitle], false);
    if (!path) {
        resumeWhenOnline();
        return;
    }
    const std::optional<files::Bytes> bytes = files::readWhole(*path);
    if (!bytes) {
        popups::message(msgs[kOpenFileTitle], msgs[kOpenFileError]);
        resumeWhenOnline();
        return;
    }
    // Asked only after the file has been read, so a cancelled choice or an unreadable file leaves
    // the open certificate untouched.
    if (!mayReplaceOpenCertificate()) {
        resumeWhenOnline();
        return;
    }
    // A short file reads as blanks where it ends.
    std::memset(readBuffer1, ' ', sizeof readBuffer1);
    // A file longer than the buffer is cut at the buffer's size; a shorter one leaves the blanks
    // set above in place.
    std::copy_n(bytes->begin(), std::min(bytes->size(), sizeof readBuffer1), readBuffer1);
    // Clearing comes before the new kind is stored and the new panels are loaded, so it acts on
    // the certificate being replaced and not on the reloaded one.
    clearCertSession();
    logLeakCert = std::string_view(readBuffer1 + certrec::kind, 1) == "1" ? 1 : 0;
    if (logLeakCert == 1) {
        reloadLeakCertificate();
    } else {
        reloadNormalCertificate();
    }
    resumeWhenOnline();
}

int certView(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    certViewPanel = ui::loadPanel(0, kCertViewPanelResource);
    loadPan(kCertViewSelector);
    ui::displayPanel(certViewPanel);
    // The text must be built before `certificateText` is asked for it on the next line.
    buildCertificate(kBuildForPrint);
    const std::string text = certificateText();
    std::memcpy(langBuffer, text.c_str(), std::min(text.size() + 1, sizeof langBuffer));
    ui::setText(certViewPanel, kCertViewText, text);
    return 0;
}

int certViewExit(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        discardPreview();
    }
    return 0;
}

// Handles the closing of the preview panel itself, where `certViewExit` answers a control on it;
// both end in `discardPreview`.
int exitcertview(int, int event, int, int)
{
    if (event == ui::kEventClose) {
        discardPreview();
    }
    return 0;
}
