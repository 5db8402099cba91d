/*
 * Builds the leak certificate as two images in one pass, a printable text and a fixed-width
 * record. `leakCertDetails` loads and fills the certificate panel, `printsave` lays out its fields
 * with the held leak results, and `saveLeakcert` writes both images to a chosen pair of files. The
 * body's put calls advance running offsets, so their order is the layout. In `putField` the second
 * argument is the width in the text and the third the width in the record; zero leaves the field
 * out of that image.
 */
#include "morvetin/certificates/leak_document.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "morvetin/certificates/cert_common.h"
#include "morvetin/certificates/cert_document.h"
#include "morvetin/certificates/leak_result.h"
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
#include "morvetin/records/monitor.h"
#include "morvetin/records/record_header.h"
#include "platform/format.h"
#include "platform/ui.h"

namespace {

std::string heldText(const char* text) { return std::string(text); }

// A held time or date: the text at its length, and its array's bytes at the
// record field's full width.
template <std::size_t N>
void putHeldText(const char (&held)[N], int width)
{
    // The second call below reads `width` bytes whatever the text's length, so the array must hold
    // the widest field, the ten bytes of a date.
    static_assert(N >= 10, "held times and dates fill their record fields");
    putField(held, width, 0);
    putField(std::string_view(held, static_cast<std::size_t>(width)), 0, width);
}

// The printed unit has no slash: "/Min" gives "Min", while empty text or text without a slash
// comes back unchanged. The record keeps the slash.
std::string timeUnitWord()
{
    const std::string unit = logEventTimeTypeText;
    return unit.empty() || unit[0] != '/' ? unit : unit.substr(1);
}

int pressureLineMessage()
{
    if (leakAltitudeMode()) {
        return 352;
    }
    return leakVelocityMode() ? 353 : 290;
}

// The permissible rate's 30-byte text field: the value, then from its ninth
// byte the unit and the rate's time unit.
void putPermissibleRate()
{
    // The value is padded to 30 text bytes first. Stepping back to byte 8 then writes the unit
    // over that padding, and the last line sets the field's end whatever the unit's length.
    const int fieldStart = printoffset;
    putField(leakFormatted(ui::numericValue(certPanel, certctl::accuracy)), 30, 20);
    printoffset = fieldStart + 8;
    putText(heldText(leakPressureUnit) + leakRateTimeUnit());
    printoffset = fieldStart + 30;
}

// The record widths, taken in call order, must add up to the `leakrec` offsets: the start time at
// 827 plus 8 gives the end time at 835, plus 8 gives the elapsed time at 843, and so on to the
// footer at 955. A changed width or order shifts the fields after it.
void putResults()
{
    const std::string unit = leakPressureUnit;
    const int unitLength = static_cast<int>(unit.size());
    putLabel(280, 18);
    putLabel(287, 66);
    putLabel(288, 19);
    putBlanks(1);
    putHeldText(timestarted, leakrec::timeWidth);
    putBlanks(6);
    putHeldText(timefinished, leakrec::timeWidth);
    putBlanks(6);
    putField(textfmt::integer(leakTimeChange), 8, 8);
    putBlanks(3);
    putField(timeUnitWord(), 8, 0);
    putField(logEventTimeTypeText, 0, 8);
    putLabel(289, 19);
    putBlanks(1);
    putHeldText(datestarted, leakrec::dateWidth);
    putBlanks(4);
    putHeldText(datefinished, leakrec::dateWidth);
    putBlanks(4);
    putField("", 10, 10);
    putLabel(pressureLineMessage(), 19);
    putBlanks(1);
    putField(leakFormatted(leakStartPressure), 8, 8);
    putBlanks(6);
    putField(leakFormatted(leakEndPressure), 8, 8);
    putBlanks(6);
    putField(leakFormatted(leakPressureChange), 8, 8);
    putBlanks(3);
    putField(unit, unitLength, 8);
    putLabel(291, 19);
    putBlanks(1);
    putField(leakFormatted(std::fabs(leakRate)), 8, 8);
    putField(unit, unitLength, 8);
    putField(leakRateTimeUnit(), 8, 8);
    putLabel(292, 19);
    putField(leakVerdict(), 10, 10);
}

// The text prints no NUL: each one before the end becomes a blank.
void endLeakText()
{
    for (int i = kCertBodyStart; i < printoffset; ++i) {
        if (printBuffer[i] == '\0') {
            printBuffer[i] = ' ';
        }
    }
    putBlanks(1);
    // The explicit length of one is needed: a view built from the literal alone would be empty and
    // add no terminator.
    putText(std::string_view("\0", 1));
}

// These are fixed offsets, independent of the running one: the kind at 57, the type in 58 to 61,
// the user name from 62 and the version from 92, copied without a terminator.
void putLeakParameterBlock()
{
    putParameter(leakrec::kind, textfmt::integer(logLeakCert), 1);
    putParameter(leakrec::type, textfmt::integer(calCertType), leakrec::typeWidth);
    putUserNameParameter(leakrec::userName);
    const std::string_view version = versionEntry();
    std::memcpy(certBuf + leakrec::version, version.data(), version.size());
}

// Today as dd-mm-yyyy from the PC's MM-DD-YYYY date.
std::string issueDate()
{
    // Positions 3 and 4 hold the day, 0 and 1 the month, and the tail from 5 brings its own hyphen
    // before the year. A date shorter than ten characters is returned unchanged.
    const std::string date = pcClock().date;
    return date.size() < 10 ? date : date.substr(3, 2) + "-" + date.substr(0, 2) + date.substr(5);
}

void fillLeakCertificatePanel()
{
    if (unitOnline != 0) {
        ui::setValue(certPanel, certctl::standardAccuracy, accuracyFromCode(g_unitAccuracy));
    }
    endUnitNumberAtSerial();
    ui::setText(certPanel, certctl::standardSerial, g_pmUnitNumber);
    ui::setDimmed(certPanel, certctl::standardSerial, false);
    ui::setDimmed(certPanel, certctl::standardAccuracy, false);
    ui::setText(certPanel, certctl::userName, certUserName());
    ui::setText(certPanel, certctl::date, issueDate());
    ui::setPrecision(certPanel, certctl::accuracy, topLineDecPlaces);
    ui::setRange(certPanel, certctl::accuracy, -1.0 * g_conversionFactor, 1000.0 * g_conversionFactor);
    testInstrumentAccuracy = ui::numericValue(certPanel, certctl::accuracy);
    ui::setLabel(certPanel, certctl::accuracy, msgs[kLeakRateSpecLabel]);
    ui::setDimmed(certPanel, certctl::storedData, true);
    ui::setText(certPanel, certctl::leakTimeUnit, leakRateTimeUnit());
    ui::setText(certPanel, certctl::leakUnit, leakPressureUnit);
    ui::setIndicator(certPanel, certctl::range, false);
}

}  // namespace

void printsave(int mode)
{
    startCertificateImages();
    putTestInstrumentDetails();
    putLabel(286, 16);
    putPermissibleRate();
    putStandardDetailsAndNotes();
    putResults();
    putLineFeeds(14);
    putBlanks(3);
    putLineArea(ui::textValue(certPanel, certctl::footer), 4, 200);
    putText("\n   Calibrated By  : ");
    putField(firstLine(certPanel, certctl::userName), 30, 30);
    putLabel(284, 16);
    putLabel(369, 0);
    putText(versionEntry());
    endLeakText();
    if (mode == kBuildForSave) {
        putLeakParameterBlock();
    }
    endRecordImage();
}

int saveLeakcert(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    calCertType = kCertLeak;
    const std::optional<CertificateFiles> pair = chooseCertificateFiles(45);
    if (!pair) {
        return 0;
    }
    f_fileName = pair->text;
    // The timers stop only once files are chosen, so a cancelled choice returns with nothing to
    // resume.
    ui::suspendTimers();
    printsave(kBuildForSave);
    writeCertificatePair(*pair, 171, kCertImageSize);
    ui::resumeTimers();
    return 0;
}

int leakCertDetails(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // A panel already loaded is just shown again, which skips the fill and does not suspend the
    // timers a second time.
    if (certPanelOpened != 0) {
        ui::displayPanel(certPanel);
        return 0;
    }
    certPanel = ui::loadPanel(mainPanel, kCertPanelResource);
    loadPan(kCertPanelSelector);
    ui::displayPanel(certPanel);
    certPanelOpened = 1;
    allowAccuracyChange = 1;
    ui::setDimmed(certPanel, certctl::accuracy, false);
    ui::suspendTimers();
    fillLeakCertificatePanel();
    return 0;
}

int leakResultExit(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    if (doingLeakEditCert == 1) {
        ui::displayPanel(certPanel);
    }
    if (leakResultPanelOpen != 0) {
        // Hidden, not discarded: the handle and open flag stay set until `discardLeakPanel` runs.
        ui::hidePanel(leakResultPanel);
    }
    if (leakGraphPanelOpen != 0) {
        ui::displayPanel(leakGraphHandle);
    }
    return 0;
}

int exitLeakcert(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        discardLeakPanel();
    }
    return 0;
}
