#include "morvetin/app/going_online.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "morvetin/app/startup.h"
#include "morvetin/certificates/cert_session.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/link/modem.h"
#include "morvetin/link/online_requests.h"
#include "morvetin/link/port.h"
#include "morvetin/link/port_opening.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/formats.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/session_file.h"
#include "morvetin/records/web_bridge.h"
#include "morvetin/shell/gauge.h"
#include "morvetin/shell/keypad.h"
#include "morvetin/shell/krt581_panel.h"
#include "platform/events.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

// ---- messages ----
constexpr int kRs232StatusOff = 7;

// What a Connect press dropped hears.
constexpr char kDroppedGoingOnline[] = "going online was running: this Connect press was dropped";

// ---- the family change ----

// What the instrument reported that the rebuild would reset.
struct ReportedState {
    double higherRange;
    double lowerRange;
    std::int32_t autoLogStatus;
    std::int32_t logStatus;
    std::int32_t rs232Status;
    std::int32_t unit;
};

ReportedState keepReportedState()
{
    return {g_higherPrRange, g_lowerPrRange, g_autoLogStatus, g_logStatus, g_rs232Status, g_uomSelected};
}

void restoreReportedState(const ReportedState& reported)
{
    g_higherPrRange = reported.higherRange;
    g_lowerPrRange = reported.lowerRange;
    g_autoLogStatus = reported.autoLogStatus;
    g_logStatus = reported.logStatus;
    g_rs232Status = reported.rs232Status;
    // An instrument that reports its own unit code keeps it: the defaults
    // of a new configuration file would otherwise replace it with mbar.
    if (family::loaded().start.keepsReportedUnit) {
        g_uomSelected = reported.unit;
    }
    family::loadedDriver().online.afterRebuild();
}

void changeFamily()
{
    if (g_int_Status != 0) {
        DeactivateServer();
    }
    const ReportedState reported = keepReportedState();
    // The certificate's panels go with the main panel: its session ends
    // with them, so that Certificate > New opens a new one.
    clearCertSession();
    const int replaced = mainPanel;
    ui::discardPanel(mainPanel);
    startitoff(0);
    events::panelReplaced(replaced, mainPanel);
    restoreReportedState(reported);
}

// ---- after the instrument is online ----

void checkRange()
{
    if (g_higherPrRange == 0.0 || g_higherPrRange > 1000.0 || std::isnan(g_higherPrRange)) {
        g_higherPrRange = 20.0;
        g_lowerPrRange = -1.0;
        g_overLoadPr = 22.0;
        g_conversionFactor = 1.0;
    }
    g_precision = g_higherPrRange > 10.0 ? 0 : 2;
}

void convertToSelectedUnit()
{
    if (isPressureUnit(g_uomSelected)) {
        g_conversionFactor = unittextConv[g_uomSelected];
        g_selectedPM = static_cast<std::int8_t>(g_uomSelected);
    }
}

void useBottomUnitText()
{
    g_display2ndGraph = 1;
    if (isBottomSelection(g_bottomUnit)) {
        std::memcpy(g_bottomUnitText, bottomUnitText[g_bottomUnit], sizeof bottomUnitText[0]);
    }
}

void armUploadTimer()
{
    ui::setEnabled(mainPanel, roleControl(mainrole::uploadTimer), true);
    ui::setInterval(mainPanel, roleControl(mainrole::uploadTimer), g_int_DataUpRate);
}

void becomeOnline()
{
    unitOnline = 1;
    ui::setValue(mainPanel, roleControl(mainrole::onlineLed), 1);
    std::strcpy(g_resetinternet, "RESETNO");
    if (unitMode == 1) {
        setRX3buttons(0);
    }
    checkRange();
    const family::OnlineSteps& steps = family::loadedDriver().online;
    steps.showSettings();
    events::setBusy(false);
    port::flushInput();
    if (g_int_Status != 0) {
        armUploadTimer();
    }
    steps.showOnline();
    ui::resumeTimers();
}

// ---- the Connect/Disconnect button ----

void connect()
{
    retry_comms = 1;
    checkUnitState(1);
    if (unitOnline == 0) {
        ui::setValue(mainPanel, roleControl(mainrole::onlineLed), 0);
        if (modem_status != 0 && modem_status_panel_open == 1) {
            hangup_Modem();
        }
        return;
    }
    if (g_rs232Status != 0) {
        popups::message(msgs[kRs232StatusTitle], msgs[kRs232StatusOff]);
    }
    family::loadedDriver().online.whenConnected();
    // Shown while publishing runs: the setting is on and tellux runs.
    if (g_int_Status != 0 && g_ddeOn == 1) {
        ui::setVisible(mainPanel, roleControl(mainrole::webStatus), true);
        ui::setText(mainPanel, roleControl(mainrole::webStatus), pMsg[kInternetActive]);
    }
    ui::resumeTimers();
}

// A Connect pressed meanwhile (a double click, an impatient second press)
// is dropped: run afterwards, it would take the instrument straight
// offline again.
void goOnline()
{
    showConnecting(true);
    connect();
    events::takeConnectPresses(kDroppedGoingOnline);
    showConnecting(false);
}

void disconnect()
{
    unitOnline = 0;
    retry_comms = 0;
    ui::suspendTimers();
    putBackReplacedFile();
    if (modem_status != 0) {
        hangup_Modem();
    }
    family::loadedDriver().online.whenDisconnected();
    if (g_int_Status != 0) {
        ui::setVisible(mainPanel, roleControl(mainrole::webStatus), false);
    }
    ui::setValue(mainPanel, roleControl(mainrole::onlineLed), 0);
}

void showOffline()
{
    setUnitMode(0);
    setDisplayMode(0);
    ui::setMenuDimmed(mainMenuBar, kLogMenuOrNewItem, false);
    if (family::loaded().readout == family::Readout::display) {
        ui::setText(mainPanel, roleControl(mainrole::modeText), msgs[kMonitorText]);
        setRX3buttons(1);
    }
}

}  // namespace

// ---- the families' own steps ----

void showVlmSettings()
{
    convertToSelectedUnit();
    upDateGauge();
}

void showAlmoSettings()
{
    convertToSelectedUnit();
    useBottomUnitText();
    upDateGauge();
}

void showKrt581Online()
{
    redrawKrt581Panel();
    formatkrtdis();
    setMeters(g_conversionFactor * g_lowerPrRange, g_conversionFactor * g_higherPrRange, topLineDecPlaces);
    useBottomUnitText();
    sendAndGet('t');
    for (int segment = 0; segment < kBarSegments; ++segment) {
        ui::setVisible(mainPanel, kFirstBarSegment + segment, false);
    }
    if (krt581isa_is == 1) {
        ui::setText(mainPanel, roleControl(mainrole::modelTitle), "Halvo KRT IS");
    }
}

void restartAlmoTemperature() { g_firstAlmoTempReading = 0; }

void clearAlmoTare()
{
    g_almoTareBar = 0.0;
    g_tare = 0.0;
    ui::setValue(mainPanel, roleControl(mainrole::tare), 0.0);
    g_firstAlmoTempReading = 0;
}

int RX3_Connection(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    if (unitOnline == 0) {
        goOnline();
    } else {
        disconnect();
    }
    if (unitOnline == 0) {
        showOffline();
    }
    return 0;
}

void checkUnitState(int modemStart)
{
    g_Symbols1 = ' ';
    g_Symbols2 = ' ';
    unitOnline = 0;
    comsStatus = 0;
    g_tare = 0.0;
    ui::suspendTimers();
    // A port that did not open has said why; there is nothing to ask.
    if (!openPortWhenNeeded()) {
        ui::setValue(mainPanel, roleControl(mainrole::onlineLed), 0);
        return;
    }
    port::flushInput();
    const std::uint8_t entryFamily = g_morvefor;
    ui::setValue(mainPanel, roleControl(mainrole::onlineLed), 0);
    events::setBusy(true);
    // A modem that does not connect has shown its own message. Connect
    // ends the dial as its Disconnect Modem does, so it is not dimmed
    // meanwhile.
    if (modem_status == 1 && modemStart != 0) {
        showDialling(true);
        const int dialled = startup_Modem1();
        showDialling(false);
        if (dialled == 0) {
            return;
        }
        discardModemStatusPanel();
    }

    // Stopping leaves the program offline with the interface it shows.
    const auto stop = [entryFamily] {
        g_morvefor = entryFamily;
        ui::setValue(mainPanel, roleControl(mainrole::onlineLed), 0);
        events::setBusy(false);
    };
    if (sendAndGet('0') != 0 || g_talkingto >= kFamilyCount) {
        popups::message(msgs[kCommsTitle], msgs[kFailed]);
        stop();
        return;
    }
    g_morvefor = g_talkingto;
    if (!family::loadedDriver().online.readSettings()) {
        stop();
        return;
    }
    if (g_morvefor != entryFamily) {
        changeFamily();
    }
    becomeOnline();
}

void goOffline()
{
    disconnect();
    showOffline();
}

void registerGoingOnlineCallbacks()
{
    ui::registerControlCallback("RX3_Connection", RX3_Connection);
    online::setRequests(checkUnitState, goOffline);
}
