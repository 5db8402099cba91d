/*
 * Runs a certificate session from menu command to exit. The menu handlers pass a one-character
 * code to the password gate, and the actions bound to codes at registration do the work. Making a
 * certificate opens a type panel, whose choice sets logLeakCert; makeCertFunction1 then reads that
 * flag to lay out the certificate panel. Panel handles and their open flags are shared globals
 * that must change together, because the opening and clearing functions test the flags. Printing
 * and deleting a saved certificate need none of these panels and work on a file the user picks.
 */
#include "morvetin/certificates/cert_session.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "morvetin/certificates/cert_common.h"
#include "morvetin/certificates/leak_result.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/family.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/sessions.h"
#include "morvetin/shell/instrument_config.h"
#include "morvetin/shell/password.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/print.h"
#include "platform/ui.h"

namespace {

// Certificate-type panel controls.
constexpr int kTypeChoice = 2;
constexpr int kLeakChoice = 1;

// Guarded action codes.
constexpr char kMakeCode = '1';
constexpr char kEditCode = '2';
constexpr char kPrintCode = '3';
constexpr char kDeleteCode = '4';

// Messages.
constexpr int kDeleteCertTitle = 117;
constexpr int kNeedsCerExtension = 118;
constexpr int kPrintCertTitle = 174;
constexpr int kCertificatePrintTitle = 177;
constexpr int kCertNotPrinted = 178;
constexpr int kPrinted = 179;

// A longer file is printed as far as its first 10000 bytes.
constexpr std::size_t kPrintLimit = 10000;
constexpr std::size_t kPathLimit = 299;

// "/" and the word of the logging interval unit (seconds for any other).
std::string intervalUnitText()
{
    // A unit outside 0 to 3 falls back to 0, so the index stays within the four consecutive words
    // that start at kSecondsWord.
    const int unit = g_event_unit >= 0 && g_event_unit <= 3 ? g_event_unit : 0;
    return std::string("/") + msgs[kSecondsWord + unit];
}

// Drops the command silently while a certificate panel is open, so a second one cannot overwrite
// the certPanel handle; otherwise the password gate gets the code.
void runWhenNoPanel(char code)
{
    if (certPanelOpened != 0) {
        return;
    }
    enterPasswordGate(code);
}

// dd/mm/yyyy from the PC clock's MM-DD-YYYY.
std::string todayText()
{
    // With "03-25-2024", characters 3-4 give the day, 0-1 the month and 6-9 the year, making
    // "25/03/2024".
    const std::string date = pcClock().date;
    return date.substr(3, 2) + "/" + date.substr(0, 2) + "/" + date.substr(6, 4);
}

void fillStandard()
{
    // The accuracy comes from the connected unit, so offline the field keeps what the panel was
    // loaded with.
    if (unitOnline != 0) {
        ui::setValue(certPanel, certctl::standardAccuracy, accuracyFromCode(g_unitAccuracy));
    }
    // Families with their own accuracy get this field as an input instead of an indicator.
    if (family::loaded().ownAccuracy) {
        ui::setIndicator(certPanel, certctl::standardAccuracy, false);
    }
    endUnitNumberAtSerial();
    ui::setText(certPanel, certctl::standardSerial, standardSerialText());
}

void fillHeaderAndFooter()
{
    if (g_insertHeader != 0) {
        // The strnlen bound stops at the end of the array when the stored text fills it and has no
        // terminator.
        ui::setText(certPanel, certctl::header, std::string(g_headerText, strnlen(g_headerText, sizeof g_headerText)));
    }
    if (g_insertFooter != 0) {
        ui::setText(certPanel, certctl::footer, std::string(g_footerText, strnlen(g_footerText, sizeof g_footerText)));
    }
}

// Handle and flag are cleared along with the panel; a flag left at 1 would make makeCertFunction
// return without opening a new one.
void discardTypePanel()
{
    ui::discardPanel(certtypepanel);
    certtypepanel = 0;
    certtypepanelopen = 0;
}

}  // namespace

// ---- guarded menu commands ----

void makeCert(int, int, int) { runWhenNoPanel(kMakeCode); }
void editCert(int, int, int) { enterPasswordGate(kEditCode); }
void printCertificate(int, int, int) { enterPasswordGate(kPrintCode); }
void deleteCert(int, int, int) { enterPasswordGate(kDeleteCode); }

// ---- session ----

void makeCertFunction()
{
    // The identity reads are sent before the open-panel test, so repeating the command refreshes
    // them even when the type panel is already showing.
    for (const char letter : family::loaded().views.certificateReads) {
        sendAndGet(letter);
    }
    if (certtypepanelopen == 1) {
        return;
    }
    certtypepanel = ui::loadPanel(mainPanel, kCertTypePanelResource);
    ui::displayPanel(certtypepanel);
    certtypepanelopen = 1;
}

int selecttype(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // The choice has to be read before the type panel is discarded, since the control goes with
    // it.
    const int choice = static_cast<int>(ui::numericValue(certtypepanel, kTypeChoice));
    discardTypePanel();
    if (choice == kLeakChoice) {
        logLeakCert = 1;
        calCertType = kCertLeak;
        copyText(logEventTimeTypeText, intervalUnitText());
    } else {
        logLeakCert = 0;
    }
    // Runs after logLeakCert is settled, because the certificate panel's layout depends on it.
    makeCertFunction1();
    return 0;
}

int canceltype(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        discardTypePanel();
    }
    return 0;
}

void makeCertFunction1()
{
    certPanel = ui::loadPanel(mainPanel, kCertPanelResource);
    loadPan(kCertPanelSelector);
    ui::displayPanel(certPanel);
    certPanelOpened = 1;
    // No row counts as read at the start; takeStandardFromFile sets the same marks to 1 when data
    // comes from a file.
    std::fill(std::begin(certReadingTaken), std::end(certReadingTaken), 0);
    // A leak certificate makes the range field an input and relabels accuracy as the leak rate; a
    // calibration dims the two leak unit fields instead.
    if (logLeakCert == 1) {
        ui::setIndicator(certPanel, certctl::range, false);
        ui::setLabel(certPanel, certctl::accuracy, msgs[kLeakRateSpecLabel]);
    } else {
        ui::setDimmed(certPanel, certctl::leakUnit, true);
        ui::setDimmed(certPanel, certctl::leakTimeUnit, true);
    }
    allowAccuracyChange = 1;
    ui::setDimmed(certPanel, certctl::accuracy, false);
    transmitterAndVmVmA = 0;
    certNumCalPointsChanged = 1.0;
    // Two decimals is the starting value unless the data is already marked as coming from a stored
    // file.
    indicatorDecPlaces = certDataStoredReal == kCertDataStored ? storeddecplaces : 2;
    ui::suspendTimers();
    fillStandard();
    ui::setText(certPanel, certctl::userName, std::string(cfgCertUserName, strnlen(cfgCertUserName, sizeof cfgCertUserName)));
    copyText(monstartdate, todayText());
    ui::setText(certPanel, certctl::date, monstartdate);
    // Takes the accuracy the panel starts with, so the value is set even if the user never commits
    // that control; later commits go through instrumentAccuracy.
    testInstrumentAccuracy = ui::numericValue(certPanel, certctl::accuracy);
    fillHeaderAndFooter();
}

int instrumentAccuracy(int panel, int control, int event, int, int)
{
    if (event == ui::kEventCommit) {
        testInstrumentAccuracy = ui::numericValue(panel, control);
    }
    return 0;
}

// Can be called with none, some or all of the panels open, as the type, certificate and data
// panels are each discarded only when their flag is set.
void clearCertSession()
{
    if (certtypepanelopen != 0) {
        discardTypePanel();
    }
    doingLeakEditCert = 0;
    if (certPanelOpened != 0) {
        certPanelOpened = 0;
        ui::discardPanel(certPanel);
    }
    certPanel = 0;
    // The parameters panel is a child of certPanel and goes with it, so just its handle is cleared
    // here.
    certParamsPanel = 0;
    if (certDataPanelOpened != 0) {
        certDataPanelOpened = 0;
        ui::discardPanel(certDataPanel);
        certDataPanel = 0;
    }
    discardLeakPanel();
    certSetup = 0;
    leakCertDataStored = 0;
}

void endCertSession()
{
    // Timers stop before the panels go, so no timer callback runs against a discarded panel, and
    // resume at the end if the unit is online.
    ui::suspendTimers();
    clearCertSession();
    ui::displayPanel(mainPanel);
    resumeTimersWhenOnline();
}

int certExit(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        endCertSession();
    }
    return 0;
}

int certDataExit(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        // Leaves the data panel loaded and its flag set, so certDataStored can bring it back with
        // its rows.
        ui::displayPanel(certPanel);
    }
    return 0;
}

// ---- saved certificates ----

void printCertFunction()
{
    const std::optional<std::string> path = popups::selectFile(defaultPath, "*.txt", msgs[kPrintCertTitle], false);
    if (!path || path->empty()) {
        return;
    }
    // The file is read before the confirmation, so the text printed is the one read at that point.
    const std::optional<files::Bytes> bytes = files::readWhole(path->substr(0, kPathLimit));
    const std::size_t length = bytes ? std::min(bytes->size(), kPrintLimit) : 0;
    const std::string text = bytes ? std::string(bytes->begin(), bytes->begin() + static_cast<long>(length)) : "";
    if (popups::confirm(msgs[kCertificatePrintTitle], "  " + *path + " ") != 1) {
        return;
    }
    popups::message(msgs[kCertificatePrintTitle], print::printText(text) ? msgs[kPrinted] : msgs[kCertNotPrinted]);
}

void deleteCertFunction()
{
    const std::optional<std::string> chosen = popups::selectFile(defaultPath, "*.cer", msgs[kDeleteCertTitle], false);
    if (!chosen || chosen->empty()) {
        return;
    }
    std::string path = chosen->substr(0, kPathLimit);
    constexpr std::string_view kCerExtension = ".cer";
    if (nameExtension(path) != kCerExtension) {
        popups::message(msgs[kDeleteCertTitle], msgs[kNeedsCerExtension]);
        return;
    }
    // The question is preset to No, so a hasty key press does not delete the certificate.
    if (popups::confirm(msgs[kDeleteTitle], "  " + path + "  ", popups::Preset::No) != 1) {
        return;
    }
    if (!files::remove(path)) {
        popups::message(msgs[kDeleteTitle], msgs[kNotDeleted]);
    }
    // The text of the pair, whatever the case of its extension.
    for (const std::string& text : extensionSpellings(path.substr(0, path.size() - kCerExtension.size() + 1), "txt")) {
        files::remove(text);
    }
}

void beginCertificate(void (*begin)())
{
    if (!refuseWhileASessionRuns(SessionCommand::certificate)) {
        begin();
    }
}

void registerCertSessionCallbacks()
{
    // Making goes through beginCertificate for the session check, while printing and deleting are
    // bound directly as they start no session.
    setGuardedAction(kMakeCode, [] { beginCertificate(makeCertFunction); });
    setGuardedAction(kPrintCode, printCertFunction);
    setGuardedAction(kDeleteCode, deleteCertFunction);
    ui::registerMenuCallback("makeCert", makeCert);
    ui::registerMenuCallback("editCert", editCert);
    ui::registerMenuCallback("printCertificate", printCertificate);
    ui::registerMenuCallback("deleteCert", deleteCert);
    ui::registerControlCallback("selecttype", selecttype);
    ui::registerControlCallback("canceltype", canceltype);
    ui::registerControlCallback("instrumentAccuracy", instrumentAccuracy);
    ui::registerControlCallback("certExit", certExit);
    ui::registerControlCallback("certDataExit", certDataExit);
}
