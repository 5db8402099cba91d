/*
 * Turns the parameters panel into the ranges and calibration points of a certificate. Control
 * callbacks record changes in certNumCalPointsChanged; OK then runs processParams, which checks
 * the ranges, reads the counts, writes the range texts and, for live data, generates the points
 * into row0 before filling the data panel. The points come from up to four runs, joined so that
 * neighbouring runs share their meeting point. The steps pass their results on through globals, so
 * their order matters.
 */
#include "morvetin/certificates/cert_params.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "morvetin/certificates/cert_common.h"
#include "morvetin/certificates/cert_results.h"
#include "morvetin/certificates/point_messages.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kNoCalPoints = 181;
constexpr int kParamsTooManyPoints = 182;

constexpr double kVacuumZero = -0.1;
constexpr int kBlankSecondRange = 30;
constexpr int kVoltsPrecision = 4;

// The limit itself counts as vacuum: -0.1 does, -0.05 does not.
bool hasVacuum(double zero) { return zero <= kVacuumZero; }

void markChanged() { certNumCalPointsChanged = 1.0; }

double valueOf(int control) { return ui::numericValue(certParamsPanel, control); }
int countOf(int control) { return static_cast<int>(valueOf(control)); }

// Hidden while the data panel exists (its Parameters button shows it again),
// otherwise discarded.
void putParamsPanelAway()
{
    // Hiding keeps the handle and the entered values for certDataParams. After a discard the
    // handle is cleared so that it cannot be used again.
    if (ui::panelExists(certDataPanel)) {
        ui::hidePanel(certParamsPanel);
    } else {
        ui::discardPanel(certParamsPanel);
        certParamsPanel = 0;
    }
}

// ---- point generation ----

enum class Step { Single, Double };

struct Run {
    bool holds;
    int count;
    // Holds the whole span of the run; addRun divides it by count - 1.
    double step;  // before rounding
    Step kind;
    double origin;
    double sign;           // +1: origin + i x step, -1: origin - i x step
    bool alwaysFromZero;   // the vacuum-up run does not leave its first point out
    int title;
};

// Single passes the step through a float, and the points carry that rounding: 11 points from 0 to
// 1 have a step of about 0.1000000015, so the last one is slightly above 1.
double rounded(double step, Step kind) { return kind == Step::Single ? static_cast<double>(static_cast<float>(step)) : step; }

// Adds the points of one run; false (with the message set) when the run
// cannot be made.
bool addRun(const Run& run, CalPoints& out)
{
    if (!run.holds) {
        return true;
    }
    // A single point has no step, and dividing by count - 1 would divide by zero.
    if (run.count <= 1) {
        out.failureTitle = run.title;
        out.failureText = kMoreThanOnePoint;
        return false;
    }
    const double step = rounded(run.step / (run.count - 1), run.kind);
    // A run starts where the one before it ended, so its first point is left out if points already
    // exist. With full 100 and 5 points each way, up gives 0, 25, 50, 75, 100 and down adds only
    // 75, 50, 25, 0.
    const int first = !run.alwaysFromZero && !out.points.empty() ? 1 : 0;
    for (int i = first; i < run.count; ++i) {
        // Checked before each point, so the list never exceeds kCertRows. The points already added
        // stay in the list.
        if (static_cast<int>(out.points.size()) == kCertRows) {
            out.failureTitle = kCalPointsTitle;
            out.failureText = kParamsTooManyPoints;
            return false;
        }
        out.points.push_back(run.origin + run.sign * i * step);
    }
    return true;
}

std::vector<Run> runsOf(const CalRuns& r)
{
    // Vacuum runs exist only for indicators. A transmitter's runs start at its zero instead of at
    // 0: a range of 4 to 20 with 5 points gives 4, 8, 12, 16, 20.
    const bool vacuum = !r.transmitter && hasVacuum(r.zero);
    const double span = r.transmitter ? r.full - r.zero : r.full;
    const double base = r.transmitter ? r.zero : 0.0;
    // The order matters because each run must begin where the last one ended: from vacuum to 0, up
    // to full, down again, then back into vacuum. A vacuum step is negative, so the signs look
    // reversed. With zero -100 and 3 points the step is -50: vacuum up gives -100, -50, 0 and
    // vacuum down runs 0, -50, -100.
    return {
        {vacuum && r.vacuumUp != 0, r.vacuumUp, r.zero, Step::Double, r.zero, -1.0, true, kVacuumUpTitle},
        {r.up != 0 && r.full != 0, r.up, span, Step::Single, base, 1.0, false, kPointsUpTitle},
        {r.down != 0 && r.full != 0, r.down, span, Step::Single, r.full, -1.0, false, kPointsDownTitle},
        {vacuum && r.vacuumDown != 0, r.vacuumDown, r.zero, Step::Single, 0.0, 1.0, false, kVacuumDownTitle},
    };
}

// ---- OK processing ----

std::string withDigit(double zero, double full, int decimals, const std::string& unit)
{
    return textfmt::join(textfmt::real(zero, decimals), " to ", textfmt::real(full, decimals), " ", unit, " ");
}

std::string indicatorUnit()
{
    // Stored data is labelled with the units kept with it, and other data with the instrument's
    // current ones. An altitude is on the bottom line and gets a wider field.
    if (certDataStoredReal == kCertDataStored) {
        return f_altitude == 1 ? textfmt::field(cText(certg_bottomUnitText, sizeof certg_bottomUnitText), 9)
                               : textfmt::field(cText(topunits, sizeof topunits), 7);
    }
    return g_altitude == 1 ? textfmt::field(cText(g_bottomUnitText, sizeof g_bottomUnitText), 9)
                           : textfmt::field(cText(g_topUnitText, sizeof g_topUnitText), 7);
}

// Needs readCounts to have run, since the text uses the decimals read there.
void indicatorRange()
{
    certCalZero = valueOf(paramsctl::calZero);
    certCalFull = valueOf(paramsctl::calFull);
    ui::setText(certPanel, certctl::range,
                withDigit(certCalZero, certCalFull, decimalsOr(indicatorDecPlaces, 4), indicatorUnit()));
}

// Besides returning the unit, this sets lower_decPlaces for data that is not stored, so it must be
// called before that value is used.
std::string outputUnit()
{
    if (certDataStoredReal == kCertDataStored) {
        return textfmt::field(cText(bottomunits, sizeof bottomunits), 7);
    }
    if (showsMvActual()) {
        lower_decPlaces = kVoltsPrecision;
        return textfmt::field("V      ", 7);
    }
    lower_decPlaces = bottomLineDecPlaces;
    return textfmt::field(cText(g_bottomUnitText, sizeof g_bottomUnitText), 7);
}

// False when a transmitter range is refused (the message has been shown).
// A range whose ends are equal has no span to scale by. Checked before
// anything is taken, so a refusal keeps the certificate as it was.
bool transmitterRangesValid()
{
    const double outZero = valueOf(paramsctl::outputZero);
    const double outFull = valueOf(paramsctl::outputFull);
    const double prZero = valueOf(paramsctl::pressureZero);
    const double prFull = valueOf(paramsctl::pressureFull);
    // The full value must be positive and differ from the zero, but it may be the smaller one: 20
    // to 4 passes.
    if (outFull <= 0 || outFull == outZero) {
        popups::message(msgs[kTransmitterRangeTitle], msgs[kTransmitterRangeText]);
        return false;
    }
    if (prFull <= 0 || prFull == prZero) {
        popups::message(msgs[kInstrumentRangeTitle], msgs[kInstrumentRangeText]);
        return false;
    }
    return true;
}

void transmitterRange()
{
    const double outZero = valueOf(paramsctl::outputZero);
    const double outFull = valueOf(paramsctl::outputFull);
    const double prZero = valueOf(paramsctl::pressureZero);
    const double prFull = valueOf(paramsctl::pressureFull);
    iFullRange = outFull - outZero;
    // The output that the line through both range ends gives at a pressure of 0, which is not
    // always the output zero. Output 4 to 20 over 0 to 100 gives 20 - 100 x 16/100 = 4; over 20 to
    // 100 it gives 20 - 100 x 16/80 = 0.
    iZeroOffset = outFull - prFull * (iFullRange / (prFull - prZero));
    const bool stored = certDataStoredReal == kCertDataStored;
    const std::string topUnit = textfmt::field(stored ? cText(topunits, sizeof topunits) : cText(g_topUnitText, sizeof g_topUnitText), 7);
    const int pressureDigits = stored ? decimalsOr(indicatorDecPlaces, 4) : textfmt::kDefaultDecimals;
    ui::setText(certPanel, certctl::range, withDigit(prZero, prFull, pressureDigits, topUnit));
    // Fetched in its own statement because it sets the decimals used on the next line; inside that
    // call the order of evaluation would not be fixed.
    const std::string unit = outputUnit();
    ui::setText(certPanel, certctl::secondRange, withDigit(outZero, outFull, decimalsOr(lower_decPlaces, 4), unit));
    // From here the calibration range is the output range, so a transmitter's points are generated
    // in output units. This replaces the zero taken in readCounts.
    certCalZero = outZero;
    certCalFull = outFull;
    // Pressure per unit of output: 0 to 100 over 4 to 20 gives 6.25.
    perratio = (prFull - prZero) / (outFull - outZero);
}

bool fullRangeAccepted()
{
    // Live and stored data pass whatever the full value is. For another source, a full value of
    // zero or less needs an altitude or a vacuum range.
    return certCalFull > 0 || f_altitude != 0 || certDataStoredReal == kCertDataLive ||
           certDataStoredReal == kCertDataStored || g_altitude != 0 || hasVacuum(certCalZero);
}

// False when the counts are refused (the message has been shown).
bool readCounts()
{
    // Cleared first, so vacuum counts from an earlier OK do not survive when the new zero is no
    // longer a vacuum.
    numCalPointsUp = numCalPointsDown = numCalVacPointsUp = numCalVacPointsDown = 0;
    numCalPoints = 0;
    // Blanked for both certificate types; transmitterRange writes the text afterwards, so it has
    // to run later than this.
    ui::setText(certPanel, certctl::secondRange, std::string(kBlankSecondRange, ' '));
    numCalPointsUp = countOf(paramsctl::pointsUp);
    numCalPointsDown = countOf(paramsctl::pointsDown);
    certCalZero = valueOf(paramsctl::calZero);
    indicatorDecPlaces = countOf(paramsctl::decimals);
    if (hasVacuum(certCalZero)) {
        numCalVacPointsUp = countOf(paramsctl::vacuumUp);
        numCalVacPointsDown = countOf(paramsctl::vacuumDown);
    }
    numCalPoints = totalCalPoints(numCalPointsUp, numCalPointsDown, numCalVacPointsUp, numCalVacPointsDown);
    if (numCalPoints == 0) {
        popups::message(msgs[kCalPointsTitle], msgs[kNoCalPoints]);
        return false;
    }
    if (numCalPoints > kCertRows) {
        popups::message(msgs[kCalPointsTitle], msgs[kParamsTooManyPoints]);
        return false;
    }
    return true;
}

// False when a run is refused (the message has been shown).
bool generateLivePoints()
{
    // Gives the first row a start value in case no point is made; otherwise the copy below
    // overwrites it.
    row0[0] = calCertType == kCertIndicator ? 0.0 : certCalZero;
    const CalPoints made = generateCalPoints({calCertType != kCertIndicator, certCalZero, certCalFull, numCalPointsUp,
                                              numCalPointsDown, numCalVacPointsUp, numCalVacPointsDown});
    // Copied before the failure test, so the points of the runs before a refused one also reach
    // row0.
    std::copy(made.points.begin(), made.points.end(), row0);
    if (made.failureTitle != 0) {
        popups::message(msgs[made.failureTitle], msgs[made.failureText]);
        return false;
    }
    // The number of points made replaces the total worked out from the counts, so it matches the
    // rows filled in row0.
    numCalPoints = static_cast<int>(made.points.size());
    return true;
}

void processParams()
{
    // With no change recorded, OK only puts the panel away and the certificate keeps its ranges
    // and points.
    if (certNumCalPointsChanged == 0.0) {
        putParamsPanelAway();
        return;
    }
    const bool transmitter = calCertType != kCertIndicator;
    // The ranges are checked before readCounts, which already clears counts and text. An indicator
    // skips the range check.
    if ((transmitter && !transmitterRangesValid()) || !readCounts()) {
        return;
    }
    if (transmitter) {
        transmitterRange();
    } else {
        indicatorRange();
    }
    if (!fullRangeAccepted()) {
        popups::message(msgs[kFullRangeTitle], msgs[kFullRangeText]);
        return;
    }
    // Only live data gets generated points; with another source the values already in the rows are
    // kept.
    if (certDataStoredReal == kCertDataLive && !generateLivePoints()) {
        return;
    }
    ui::hidePanel(certParamsPanel);
    fillCertDataPanel();
}

void showTransmitterFields(int panel, bool transmitter)
{
    setDimmedAll(panel, kTransmitterFields, !transmitter);
    setDimmedAll(panel, kIndicatorFields, transmitter);
}

}  // namespace

void setDimmedAll(int panel, const int* controls, int count, bool dimmed)
{
    for (int i = 0; i < count; ++i) {
        ui::setDimmed(panel, controls[i], dimmed);
    }
}

int totalCalPoints(int up, int down, int vacuumUp, int vacuumDown)
{
    // Each run that follows another loses the point where they meet. Up 5, down 5 and vacuum 3 and
    // 3 make 16 - 3 = 13, the same number generateCalPoints makes.
    const int shared = (down != 0 ? 1 : 0) + (vacuumUp != 0 ? 1 : 0) + (vacuumDown != 0 ? 1 : 0);
    return up + down + vacuumUp + vacuumDown - shared;
}

CalPoints generateCalPoints(const CalRuns& runs)
{
    CalPoints out;
    // Stops at the first refused run and returns the points made so far, so callers must look at
    // failureTitle before they rely on the list.
    for (const Run& run : runsOf(runs)) {
        if (!addRun(run, out)) {
            break;
        }
    }
    return out;
}

// ---- callbacks ----

int markParamsChanged(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        markChanged();
    }
    return 0;
}

int CertVacPoints(int panel, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    certCalZero = ui::numericValue(panel, paramsctl::calZero);
    // The vacuum counts can be entered only while the zero is a vacuum, the same test that
    // readCounts uses to decide whether to read them.
    const bool vacuum = hasVacuum(certCalZero);
    ui::setDimmed(panel, paramsctl::vacuumUp, !vacuum);
    ui::setDimmed(panel, paramsctl::vacuumDown, !vacuum);
    markChanged();
    return 0;
}

int certIndicatorRes(int panel, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    indicatorDecPlaces = static_cast<int>(ui::numericValue(panel, paramsctl::decimals));
    // Stored readings cannot show more decimals than they were stored with: asking for 4 when 2
    // were stored sets the control back to 2.
    if (certDataStoredReal == kCertDataStored && indicatorDecPlaces > storeddecplaces) {
        indicatorDecPlaces = storeddecplaces;
        ui::setValue(panel, paramsctl::decimals, indicatorDecPlaces);
    }
    ui::setPrecision(panel, paramsctl::calZero, indicatorDecPlaces);
    ui::setPrecision(panel, paramsctl::calFull, indicatorDecPlaces);
    markChanged();
    return 0;
}

int certTransmitteIndicator(int panel, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    calCertType = ui::ringIndex(panel, paramsctl::certType);
    if (calCertType == kCertTransmitter) {
        const bool electrical = g_BottomLineDisplay == '6' || g_BottomLineDisplay == '7' || g_BottomLineDisplay == '8';
        // A transmitter certificate needs one of these three bottom-line displays. Otherwise the
        // choice goes back to indicator, and nothing is marked as changed.
        if (!electrical) {
            calCertType = kCertIndicator;
            ui::setRingIndex(panel, paramsctl::certType, 0);
            return 1;
        }
        if (g_BottomLineDisplay == '6') {
            ui::setText(panel, paramsctl::outputUnit, "V ");
            ui::setText(panel, paramsctl::outputFullUnit, "V ");
            ui::setPrecision(panel, paramsctl::outputZero, kVoltsPrecision);
            ui::setPrecision(panel, paramsctl::outputFull, kVoltsPrecision);
        }
        showTransmitterFields(panel, true);
    } else {
        showTransmitterFields(panel, false);
    }
    markChanged();
    return 0;
}

int calParamsOk(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        processParams();
    }
    return 0;
}

int certParamAbort(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        // Nothing is read from the panel, so the certificate keeps its earlier ranges and points.
        putParamsPanelAway();
    }
    return 0;
}

int certDataParams(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // For these sources the number of points comes with the data, so the counts and decimals are
    // dimmed before the panel is shown.
    const bool fixedCounts = certDataStoredReal == kCertDataLoaded ||
                             (certDataStoredReal == kCertDataStored && calCertType == kCertTransmitter);
    if (fixedCounts) {
        for (const int control : {paramsctl::decimals, paramsctl::pointsUp, paramsctl::pointsDown, paramsctl::vacuumUp,
                                  paramsctl::vacuumDown}) {
            ui::setDimmed(certParamsPanel, control, true);
        }
    }
    ui::displayPanel(certParamsPanel);
    return 0;
}

void registerCertParamsCallbacks()
{
    // These controls need no handling beyond the change mark, so they share one callback. A
    // control left out of such marking could be edited without OK taking the new value.
    for (const char* name : {"calPointsUp", "calPointsDown", "iVacUpChange", "iVacDownChange", "iCalZeroChange",
                             "iCalFullChanged", "cCalZeroChange", "cCalFullChange", "indicatorFullPressureChange"}) {
        ui::registerControlCallback(name, markParamsChanged);
    }
    ui::registerControlCallback("CertVacPoints", CertVacPoints);
    ui::registerControlCallback("certIndicatorRes", certIndicatorRes);
    ui::registerControlCallback("certTransmitteIndicator", certTransmitteIndicator);
    ui::registerControlCallback("calParamsOk", calParamsOk);
    ui::registerControlCallback("certParamAbort", certParamAbort);
    ui::registerControlCallback("certDataParams", certDataParams);
}
