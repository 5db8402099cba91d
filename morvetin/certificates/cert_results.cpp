/*
 * Fills the grid of calibration results and works out the error, the percentage and the mark of
 * each row. `fillCertDataPanel` writes the rows from stored or live data, recomputes those already
 * taken, blanks the rest and starts at the first row. After that a typed reading or the
 * take-reading control sends one row through `getdetails`, which picks the calculation by
 * `calCertType` and `certDataStoredReal`. `certReading` is the highlighted row and `numCalPoints`
 * the number of rows in use; both are shared by the fill, the navigation and the callbacks.
 */
#include "morvetin/certificates/cert_results.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "morvetin/certificates/cert_common.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/link/display_text.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/instrument_config.h"
#include "platform/format.h"
#include "platform/ui.h"

// Row n's boxes as the resource numbers them.
const int rowid[kCertRows][kRowBoxes] = {
    {130, 131, 132, 133, 134}, {135, 136, 137, 138, 139}, {140, 141, 142, 143, 144}, {145, 146, 147, 148, 149},
    {150, 151, 152, 153, 154}, {155, 156, 157, 158, 159}, {160, 161, 162, 163, 164}, {165, 166, 167, 168, 169},
    {170, 171, 172, 173, 174}, {175, 176, 177, 178, 179}, {180, 181, 182, 183, 184}, {185, 186, 187, 188, 189},
    {190, 191, 192, 193, 194}, {195, 196, 197, 198, 199}, {200, 201, 202, 203, 204}, {205, 206, 207, 208, 209},
    {210, 211, 212, 213, 214}, {215, 216, 217, 218, 219}, {220, 221, 222, 223, 224}, {225, 226, 227, 228, 229},
    {230, 231, 232, 233, 234}, {235, 236, 237, 238, 239},
};

namespace {

constexpr int kRowWidth = 9;
constexpr int kPercentDecimals = 3;
constexpr int kVoltsDecimals = 4;
// An altitude unit such as `Local(ft)` needs nine characters, where the other units get a field of
// six.
constexpr int kAltitudeWidth = 9;
constexpr int kUnitWidth = 6;
constexpr ui::Colour kHighlight = 0x00FF00;
constexpr ui::Colour kPlain = 0xFFFFFF;
// The reload of a saved certificate chooses among the same three message numbers, written there as
// plain figures, so a change here has to be made there as well.
constexpr int kAppliedPressure = 358;
constexpr int kAppliedVelocity = 359;
constexpr int kAppliedAltitude = 360;
// The temperature is taken from characters 2 to 7 of the answer in `rxBuffer`, counted from 0.
constexpr std::size_t kTemperatureAt = 2;
constexpr std::size_t kTemperatureWidth = 6;
constexpr int kTemperatureDecimals = 2;
constexpr int kTemperatureShownWidth = 5;

std::string rowText(double value, int decimals) { return textfmt::real(value, decimals, kRowWidth); }

// The live bottom-line value, in volts for an RX3PRO showing mV.
double liveBottomValue() { return showsMvActual() ? g_bottomReading / 1000.0 : g_bottomReading; }

// Gives nothing when the box holds no number, which the row calculations take as a row not ready
// to be worked out.
std::optional<double> numberIn(int control) { return textfmt::scanReal(ui::textValue(certDataPanel, control)); }

void showFigures(int error, int percentFS, int mark, const RowFigures& figures)
{
    ui::setText(certDataPanel, error, figures.error);
    ui::setText(certDataPanel, percentFS, figures.percentFS);
    ui::setText(certDataPanel, mark, figures.mark);
}

// ---- row computation by case ----

void transmitterRow(int reading, int applied, int error, int percentFS, int mark)
{
    // Fills `dec_disbuf` and `dec_disbufbottom` from the present readings, so it must run before
    // the two texts are shown.
    getnoofdecplaces();
    ui::setText(certDataPanel, applied, dec_disbuf);
    ui::setText(certDataPanel, reading, dec_disbufbottom);
    // The output expected for the applied value. With an `iZeroOffset` of 4 and a `perratio` of
    // 6.25, a top reading of 50 gives 4 + 50 / 6.25 = 12; a live output of 12.5 is then an error
    // of 0.5.
    const double expected = iZeroOffset + g_topReading / perratio;
    showFigures(error, percentFS, mark,
                rowFigures(liveBottomValue() - expected, decimalsOr(lower_decPlaces, 3), certCalFull - certCalZero,
                           testInstrumentAccuracy));
}

// Works from the texts in the two boxes, so both must be filled beforehand. If either holds no
// number, the error, percentage and mark stay as they are.
void storedIndicatorRow(int reading, int applied, int error, int percentFS, int mark)
{
    const std::optional<double> typed = numberIn(reading);
    const std::optional<double> standard = numberIn(applied);
    if (!typed || !standard) {
        return;
    }
    // Takes the finer of the stored resolution and the decimals of the applied text: 2 stored
    // decimals and an applied "10.125" give an error with 3.
    const int decimals = std::max(storeddecplaces, decimalsOfText(ui::textValue(certDataPanel, applied)));
    showFigures(error, percentFS, mark,
                rowFigures(*typed - *standard, decimalsOr(decimals, 3), certCalFull, testInstrumentAccuracy));
}

// In altitude mode the standard is the bottom line of the display, otherwise the top line, and its
// decimals come from the same line. The applied box is written before the reading is checked, so
// it is filled even when the reading is not yet a number.
void liveIndicatorRow(int reading, int applied, int error, int percentFS, int mark)
{
    getnoofdecplaces();
    const bool altitude = g_altitude == 1;
    ui::setText(certDataPanel, applied, altitude ? dec_disbufbottom : dec_disbuf);
    const std::optional<double> typed = numberIn(reading);
    if (!typed) {
        return;
    }
    const double standard = altitude ? g_bottomReading : g_topReading;
    const int decimals = altitude ? decimalsOr(bottomLineDecPlaces, 0) : decimalsOr(topLineDecPlaces, 3);
    showFigures(error, percentFS, mark, rowFigures(*typed - standard, decimals, certCalFull, testInstrumentAccuracy));
}

// ---- data-panel fill ----

void openDataPanel()
{
    // A panel that already exists is only shown again and keeps its contents and its current row;
    // the setup below is for a newly loaded one.
    if (ui::panelExists(certDataPanel)) {
        ui::displayPanel(certDataPanel);
        return;
    }
    certReading = 0;
    certDataPanel = ui::loadPanel(mainPanel, kCertDataPanelResource);
    loadPan(kCertDataSelector);
    ui::displayPanel(certDataPanel);
    certDataPanelOpened = 1;
    highLightCertBox(0, 1);
}

bool isCalibrationImport() { return g_fileType == 3 && g_importFileType == 'C'; }

// Computes its figures here instead of in `rowFigures`, narrowing each step to float, so the last
// digit can differ from a calculation in double.
void storedTransmitterRow(int k)
{
    const int* box = rowid[k];
    ui::setText(certDataPanel, box[kAppliedBox], rowText(datapoints[k], decimalsOr(indicatorDecPlaces, 4)));
    ui::setText(certDataPanel, box[kReadingBox], rowText(instrumentReading[k], decimalsOr(lower_decPlaces, 4)));
    const float expected = static_cast<float>(iZeroOffset + datapoints[k] / perratio);
    const float error = static_cast<float>(expected - instrumentReading[k]);
    const float percent = static_cast<float>(std::fabs(100.0 * error / (certCalFull - certCalZero)));
    // A comparison with NaN is false, so the separate test is needed to mark a row whose
    // percentage came out as 0 / 0.
    const bool outside = std::isnan(percent) || percent > testInstrumentAccuracy;
    showFigures(box[kErrorBox], box[kPercentBox], box[kMarkBox],
                {rowText(error, decimalsOr(lower_decPlaces, 4)), rowText(percent, kPercentDecimals), outside ? "*" : " "});
}

// Only a calibration import brings the instrument's own readings along. For other data the reading
// box is left alone and no figures are made yet.
void storedIndicatorFill(int k)
{
    const int* box = rowid[k];
    if (isCalibrationImport()) {
        ui::setText(certDataPanel, box[kReadingBox], rowText(settingForCal[k], decimalsOr(indicatorDecPlaces, 4)));
    }
    ui::setText(certDataPanel, box[kAppliedBox], rowText(datapoints[k], decimalsOr(lower_decPlaces, 4)));
    if (isCalibrationImport()) {
        // Comes after both boxes are written, because the calculation for stored indicators reads
        // them back from the panel.
        getdetails(box[0], box[1], box[2], box[3], box[4]);
    }
}

void fillStoredRows()
{
    ui::setDimmed(certDataPanel, datactl::takeReading, true);
    for (int k = 0; k < numCalPoints && k < kCertRows; ++k) {
        if (transmitterAndVmVmA != 0) {
            storedTransmitterRow(k);
        } else {
            storedIndicatorFill(k);
        }
    }
    // The readings of a stored transmitter come from the record, so their boxes only display; an
    // indicator's stay open for typing.
    if (transmitterAndVmVmA != 0) {
        for (const auto& box : rowid) {
            ui::setIndicator(certDataPanel, box[kReadingBox], true);
        }
    }
    for (const int control : {datactl::liveValue, datactl::modePicture, datactl::liveUnit, datactl::liveBottomUnit,
                              datactl::temperature}) {
        ui::setDimmed(certDataPanel, control, true);
    }
    resumeTimersWhenOnline();
}

void buildLiveUnits()
{
    const bool altitude = g_altitude == 1;
    // The unit has to agree with `liveBottomValue`, which divides mV readings by 1000, so volts
    // are named here in place of the instrument's own unit.
    const std::string bottom = showsMvActual() ? std::string("V     ") : cText(g_bottomUnitText, sizeof g_bottomUnitText);
    copyText(certg_bottomUnitText, textfmt::field(bottom, altitude ? kAltitudeWidth : kUnitWidth));
    copyText(certTopUnitType, textfmt::field(cText(g_topUnitText, sizeof g_topUnitText), kUnitWidth));
}

void fillLiveRows()
{
    ui::setText(certDataPanel, datactl::liveValue, textfmt::real(g_topReading));
    // Builds the two unit texts shown just below; `setUnitHeadings` uses them again for the
    // headings.
    buildLiveUnits();
    ui::setText(certDataPanel, datactl::liveUnit, g_altitude == 1 ? certg_bottomUnitText : certTopUnitType);
    if (calCertType != kCertIndicator) {
        ui::setText(certDataPanel, datactl::liveBottomUnit, certg_bottomUnitText);
    }
    const int decimals = calCertType == kCertIndicator ? decimalsOr(indicatorDecPlaces, 3) : decimalsOr(lower_decPlaces, 3);
    for (int k = 0; k < numCalPoints && k < kCertRows; ++k) {
        ui::setText(certDataPanel, rowid[k][kReadingBox], rowText(row0[k], decimals));
    }
}

void recomputeRows()
{
    // The rows of a stored transmitter were completed while they were filled. `getdetails` would
    // send them to `transmitterRow`, which would overwrite them with the present live readings.
    if (certDataStoredReal == kCertDataStored && calCertType == kCertTransmitter) {
        return;
    }
    for (int row = 0; row < kCertRows; ++row) {
        noOfDecPoints(row);
        if (certReadingTaken[row] != 0) {
            const int* box = rowid[row];
            getdetails(box[0], box[1], box[2], box[3], box[4]);
        }
    }
}

// Handles used rows as well: they are enabled again, which matters when the number of points has
// grown since the last fill.
void blankUnusedRows()
{
    for (int row = 0; row < kCertRows; ++row) {
        const bool unused = row >= numCalPoints;
        for (const int control : rowid[row]) {
            if (unused) {
                ui::setText(certDataPanel, control, " ");
            }
            ui::setDimmed(certDataPanel, control, unused);
        }
    }
}

std::string stripped(const char* text, std::size_t size)
{
    // `striptopUnit` changes the text it is given, so it works on a copy and the held unit keeps
    // its padding.
    char buffer[16] = {};
    copyText(buffer, cText(text, size));
    striptopUnit(buffer);
    return buffer;
}

// A transmitter has two units: the applied value is in the top unit, the reading and its error in
// the bottom one. For an indicator the three columns share a single unit.
void setUnitHeadings()
{
    if (calCertType == kCertTransmitter) {
        ui::setText(certDataPanel, datactl::appliedUnitHeading, stripped(certTopUnitType, sizeof certTopUnitType));
        ui::setText(certDataPanel, datactl::readingHeading, stripped(certg_bottomUnitText, sizeof certg_bottomUnitText));
        ui::setText(certDataPanel, datactl::errorHeading, stripped(certg_bottomUnitText, sizeof certg_bottomUnitText));
        return;
    }
    const bool live = certDataStoredReal == kCertDataLive;
    // Live data follow the connected instrument's `g_` flags, other data the `f_` flags. Altitude
    // is tested before velocity and wins if both are set.
    const bool altitude = live ? g_altitude == 1 : f_altitude == 1;
    const bool velocity = live ? g_velocity != 0 : f_velocity != 0;
    const int heading = altitude ? kAppliedAltitude : velocity ? kAppliedVelocity : kAppliedPressure;
    ui::setText(certDataPanel, datactl::appliedHeading, msgs[heading]);
    const std::string unit = altitude ? stripped(certg_bottomUnitText, sizeof certg_bottomUnitText)
                                      : stripped(certTopUnitType, sizeof certTopUnitType);
    for (const int control : {datactl::readingHeading, datactl::appliedUnitHeading, datactl::errorHeading}) {
        ui::setText(certDataPanel, control, unit);
    }
}

// The old row is cleared before `certReading` changes, since afterwards its number would be lost
// and two rows would stay highlighted.
void moveHighlightTo(int row)
{
    highLightCertBox(certReading, 0);
    certReading = row;
    highLightCertBox(certReading, 1);
}

// Held at 0 when there are no points, so that stepping back from the first row does not give -1.
int lastRowInUse() { return std::max(numCalPoints - 1, 0); }

// ---- temperature after a reading ----

void showTemperature()
{
    ui::setText(certDataPanel, datactl::temperature,
                textfmt::real(g_temperature, kTemperatureDecimals, kTemperatureShownWidth));
}

// Without a temperature letter nothing is sent and the timers are not touched. Otherwise they are
// suspended for the exchange and resumed whether or not an answer came.
void readTemperature()
{
    const char letter = family::loaded().letters.temperature;
    if (letter == family::kNoLetter) {
        return;
    }
    ui::suspendTimers();
    const bool answered = sendAndGet(letter) == 0;
    // Only the answer to 'F' is parsed. In the other cases, and when the field holds no number,
    // `g_temperature` keeps its last value and that is what is shown.
    if (answered && letter == 'F') {
        const std::string field(rxBuffer + kTemperatureAt, kTemperatureWidth);
        if (const std::optional<double> temperature = textfmt::scanReal(field)) {
            g_temperature = *temperature;
        }
    }
    ui::resumeTimers();
    showTemperature();
}

}  // namespace

// An error of -0.25 over a span of 50 is 0.5 percent: an accuracy of 0.25 marks it with "*", an
// accuracy of 0.5 does not, as the limit itself still passes. A span of 0 gives infinity, or NaN
// for a zero error, and both are marked.
RowFigures rowFigures(double error, int errorDecimals, double span, double accuracy)
{
    const double percent = std::fabs(100.0 * error / span);
    const bool outside = std::isnan(percent) || percent > accuracy;
    return {rowText(error, errorDecimals), rowText(percent, kPercentDecimals), outside ? "*" : " "};
}

void getnoofdecplaces()
{
    copyText(dec_disbuf, rowText(g_topReading, decimalsOr(topLineDecPlaces, 3)));
    // A reading of 1234.5 mV is written as 1.2345 V; the four decimals keep the tenth of a
    // millivolt that three would round away.
    const std::string bottom = showsMvActual() ? rowText(liveBottomValue(), kVoltsDecimals)
                                               : rowText(g_bottomReading, decimalsOr(bottomLineDecPlaces, 3));
    copyText(dec_disbufbottom, bottom);
}

// The type is tested before the source of the data, so a transmitter row is computed from the live
// readings even when the data are stored.
void getdetails(int reading, int applied, int error, int percentFS, int mark)
{
    if (calCertType == kCertTransmitter) {
        transmitterRow(reading, applied, error, percentFS, mark);
    } else if (certDataStoredReal == kCertDataStored) {
        storedIndicatorRow(reading, applied, error, percentFS, mark);
    } else {
        liveIndicatorRow(reading, applied, error, percentFS, mark);
    }
}

// A row outside the grid is ignored, so callers can pass a row number without checking it.
// Switching on also makes the row's reading box the active control; switching off only restores
// the colour.
void highLightCertBox(int row, int on)
{
    if (row < 0 || row >= kCertRows) {
        return;
    }
    for (const int control : rowid[row]) {
        ui::setBackground(certDataPanel, control, on != 0 ? kHighlight : kPlain);
    }
    if (on != 0) {
        ui::setActiveControl(certDataPanel, rowid[row][kReadingBox]);
    }
}

void noOfDecPoints(int row)
{
    const int box = rowid[row][kReadingBox];
    const std::optional<double> typed = numberIn(box);
    if (!typed) {
        return;
    }
    ui::setText(certDataPanel, box, rowText(*typed, decimalsOr(indicatorDecPlaces, 3)));
    // With 5 points in use, row 1 leads to row 2 and row 4 back to row 0. A box without a number
    // has returned above, so the highlight stays with it.
    moveHighlightTo(row >= lastRowInUse() ? 0 : row + 1);
}

// The order matters: recomputing needs filled boxes, and it moves the highlight through
// `noOfDecPoints`, so the return to the first row comes after it.
void fillCertDataPanel()
{
    openDataPanel();
    if (certDataStoredReal == kCertDataStored) {
        fillStoredRows();
    } else {
        fillLiveRows();
    }
    recomputeRows();
    blankUnusedRows();
    setUnitHeadings();
    moveHighlightTo(0);
    certNumCalPointsChanged = 0.0;
    ui::resumeTimers();
}

// ---- callbacks ----

int certDataTakeReading(int, int, int event, int, int)
{
    // A reading can be taken only from a connected instrument and for live data; anything else
    // leaves the rows unchanged.
    if (event != ui::kEventCommit || certDataStoredReal != kCertDataLive || unitOnline == 0) {
        return 0;
    }
    const int* box = rowid[certReading];
    getdetails(box[0], box[1], box[2], box[3], box[4]);
    highLightCertBox(certReading, 0);
    if (certReading < lastRowInUse()) {
        certReadingTaken[certReading] = 1;
        ++certReading;
    } else {
        certReading = 0;
    }
    highLightCertBox(certReading, 1);
    // The marks already shown were judged against this accuracy, so it can no longer be edited
    // once a reading has been taken.
    ui::setDimmed(certPanel, certctl::accuracy, true);
    readTemperature();
    return 0;
}

int certDataNext(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        // Steps round the rows in use: after the last comes the first, and `certDataPrev` goes the
        // other way.
        moveHighlightTo(certReading >= lastRowInUse() ? 0 : certReading + 1);
    }
    return 0;
}

int certDataPrev(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        moveHighlightTo(certReading <= 0 ? lastRowInUse() : certReading - 1);
    }
    return 0;
}

void registerCertResultsCallbacks()
{
    ui::registerControlCallback("certDataTakeReading", certDataTakeReading);
    ui::registerControlCallback("certDataNext", certDataNext);
    ui::registerControlCallback("certDataPrev", certDataPrev);
    for (int row = 0; row < kCertRows; ++row) {
        // The callback names count from 1 and the rows from 0, so row 0 answers to
        // "certDataRead1". `row` is captured by value, which gives each callback its own row after
        // the loop has moved on.
        ui::registerControlCallback("certDataRead" + std::to_string(row + 1),
                                    [row](int, int, int event, int, int) {
                                        if (event == ui::kEventCommit) {
                                            // Reformats the typed number first and moves the
                                            // highlight on; the figures still go to the row typed
                                            // in, because the boxes come from `row` and not from
                                            // `certReading`.
                                            noOfDecPoints(row);
                                            const int* box = rowid[row];
                                            getdetails(box[0], box[1], box[2], box[3], box[4]);
                                        }
                                        return 0;
                                    });
    }
}
