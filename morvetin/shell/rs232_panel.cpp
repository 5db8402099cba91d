/*
 * Edits and searches the PC port settings, which live in shared globals such as `comsport`,
 * `baudrate`, `stopbits` and `cts`. Opening the panel fills its controls from them and keeps a
 * second set, the `old...` values; OK reads the controls back, opens the port and compares the two
 * sets, so the filling must come first. The search writes each candidate into the same globals and
 * puts the earlier values back when nothing answers. Both ways out of the panel clear
 * `rs232panelopen` and, when online, resume the timers.
 */
#include "morvetin/shell/rs232_panel.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/online_requests.h"
#include "morvetin/link/port.h"
#include "morvetin/link/port_opening.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {

// ---- the panel ----
constexpr int kRs232PanelResource = 48;
constexpr int kRs232Selector = 13;
constexpr int kPortRing = 2;
constexpr int kBaudRing = 3;  // item index = baud index of the configuration image
constexpr int kStopBitsRing = 4;
constexpr int kCtsRing = 5;
constexpr int kDeviceList = 11;

constexpr int kQueueSize = 512;
constexpr double kPanelTimeout = 1.0;
constexpr double kSettleWait = 1.0;

// ---- messages ----
constexpr int kCommunicationFailure = 330;

// The values the four rings are set to: the port number and the baud rate itself, not item
// positions.
struct Preset {
    int port;
    int baud;
    int stopBits;
    int cts;
};

// The two presets differ only in the rate: COM1, 1 stop bit and CTS mode 0 are common to both.
constexpr Preset kKrt581Preset{1, 9600, 1, 0};
constexpr Preset kAlmoPreset{1, 19200, 1, 0};

// The rates the search tries on each port, fastest first.
constexpr std::int32_t kSearchRates[] = {38400, 19200, 9600, 4800, 2400};

constexpr char kNoLinkTestText[] = "No link test for this instrument";

// The two reports of where the instrument answers: after a search, and
// when the port in use answered at once. They differ in their spacing.
struct PortReport {
    const char* port;
    const char* name;
    const char* baud;
    const char* stopBits;
    const char* parity;
};

constexpr PortReport kFoundReport{
    "Port     : ", " \nName      : ", " \nBaudrate : ", " \nStopbits : ", "\nParity    : "};
constexpr PortReport kInUseReport{
    "Port      : ", " \nName      : ", " \nBaudrate  : ", " \nStopbits  :", "\nParity    :"};

std::string portReport(const PortReport& report)
{
    using textfmt::integer;
    return textfmt::join(report.port, integer(comsport), report.name, comsname, report.baud, integer(baudrate),
                         report.stopBits, integer(stopbits), report.parity, integer(parity), " ");
}

// The port settings in memory that a search changes.
struct PortInUse {
    std::int32_t port;
    std::string name;
    std::int32_t baud;
    std::int32_t stopBits;
};

// Leaves out `cts`, `xon`, `parity` and `databits`, because the search does not change them.
PortInUse portInUse() { return {comsport, comsname, baudrate, stopbits}; }

// A search that found nothing leaves the port as it was in memory, closed,
// and the program offline, so the next Connect opens it again.
void afterFailedSearch(const PortInUse& before)
{
    // `port_open` is cleared before going offline, as the search has already closed each port it
    // tried.
    comsport = before.port;
    setComsName(before.name);
    baudrate = before.baud;
    stopbits = before.stopBits;
    port_open = 0;
    if (unitOnline != 0) {
        online::goOffline();
    }
}

// Each COM number with the device that stands for it.
void showPortDevices()
{
    std::string lines;
    for (int com = serial::kFirstPort; com <= serial::kLastPort; ++com) {
        const std::string device = serial::deviceFor(com);
        // COM numbers start at 1 and the name table at 0, so COM1 takes entry 0. The last port
        // number must not exceed the table's 8 entries.
        lines += textfmt::join(comsnames[static_cast<std::size_t>(com - 1)], ": ",
                               device.empty() ? "no device" : device, "\n");
    }
    ui::setText(config_rs232, kDeviceList, lines);
}

// Only the port and the stop bits are parameters; rate, parity and data bits come from the
// globals, so `baudrate` must be set before the call. Returns 0 when the port opened.
int openPort(int com, int stopBits)
{
    return serial::open(com, serial::Settings{baudrate, parity, databits, stopBits, kQueueSize, kQueueSize});
}

void discardRs232Panel()
{
    ui::discardPanel(config_rs232);
    // The handle is zeroed along with the panel, so nothing may use its controls after this call.
    config_rs232 = 0;
}

bool settingsUnchanged()
{
    // Compares with the values kept by Set_RS232_Config. `xon` has no control read by
    // Get_RS232_Config, so it differs only if it was changed elsewhere while the panel was open.
    return comsport == oldcomsport && baudrate == oldbaudrate && stopbits == oldstopbits && cts == oldcts &&
           xon == oldxon;
}

// The port opened with the panel's settings: the panel's time-out and
// handshakes, then the identification (not through a modem).
void useReopenedPort()
{
    serial::setTimeout(comsport, kPanelTimeout);
    serial::setXonXoff(comsport, xon != 0);
    serial::setCts(comsport, cts != 0);
    // Bytes received before the identification are dropped, so they cannot be taken for its reply.
    port::flushInput();
    // Opening the panel while offline sets this to 0; the identification below is to have its
    // retries.
    retry_comms = 1;
    events::setBusy(true);
    if (modem_status == 0) {
        sendAndGet('0');
    }
    events::setBusy(false);
}

void storeSerialSettings()
{
    // The configuration image holds the position of the rate in the ring, not the rate, so the
    // panel must still be loaded here.
    const int baudIndex = ui::ringIndex(config_rs232, kBaudRing);
    if (!patchConfigImage([baudIndex] { setCfgPortSettings(baudIndex); })) {
        reportConfigNotStored();
    }
}

// Changed settings: stored, and the program goes online with them.
void storeAndGoOnline()
{
    events::setBusy(true);
    // Storing comes before the panel is discarded because it reads the baud ring.
    storeSerialSettings();
    if (modem_status == 0) {
        clk::sleep(kSettleWait);
    }
    Check_Coms_Port();
    discardRs232Panel();
    if (modem_status == 0) {
        online::checkUnitState(1);
    }
    events::setBusy(false);
}

// Writes only the controls; the globals follow when OK reads them.
void applyPreset(int panel, const Preset& preset)
{
    ui::setValue(panel, kPortRing, preset.port);
    ui::setValue(panel, kBaudRing, preset.baud);
    ui::setValue(panel, kStopBitsRing, preset.stopBits);
    ui::setValue(panel, kCtsRing, preset.cts);
}

// Tries every port at every search rate; 1 when the instrument answered.
int searchPorts(int show)
{
    // Remembers the last port that could be opened, so the closing message can tell "no port at
    // all" (0) from "a port, but no answer".
    int lastOpened = 0;
    for (int com = serial::kFirstPort; com <= serial::kLastPort; ++com) {
        // All five rates are tried on one port before the next: COM1 at 38400, 19200 and so on to
        // 2400, then COM2 at 38400.
        for (const std::int32_t rate : kSearchRates) {
            // The globals are set before opening and asking, since openPort takes the rate from
            // them and the report prints them.
            comsport = com;
            baudrate = rate;
            stopbits = 1;
            setComsName(comsnames[static_cast<std::size_t>(com - 1)]);
            if (openPort(com, stopbits) == 0) {
                lastOpened = com;
            }
            if (sendAndGet('0') == 0) {
                if (show == 1) {
                    popups::message("RS232 Status", portReport(kFoundReport));
                }
                // Leaves before the close below, so the port that answered stays open with its
                // settings in memory.
                return 1;
            }
            // Closed after each silent try, because the next rate opens the same port again.
            serial::close(com);
        }
    }
    if (show == 1 && lastOpened == 0) {
        popups::message(msgs[kRs232StatusTitle], msgs[kCommunicationFailure]);
    } else if (show == 1) {
        popups::message(msgs[kRs232StatusTitle],
                        textfmt::join(" Port ", textfmt::integer(lastOpened), " connected but no response "));
    }
    return 0;
}

}  // namespace

void setComsName(std::string_view name)
{
    // Clearing first and copying at most one character less than the array holds keeps the text
    // terminated and leaves nothing of a longer earlier name.
    std::memset(comsname, 0, sizeof comsname);
    name.copy(comsname, sizeof comsname - 1);
}

void RS232Config(int, int, int)
{
    if (rs232panelopen == 1) {
        return;
    }
    rs232panelopen = 1;
    // The panel must be loaded before it is filled, and it is filled before it is displayed.
    config_rs232 = ui::loadPanel(mainPanel, kRs232PanelResource);
    loadPan(kRs232Selector);
    Set_RS232_Config();
    showPortDevices();
    ui::displayPanel(config_rs232);
    if (unitOnline == 0) {
        retry_comms = 0;
    } else {
        ui::suspendTimers();
    }
}

void Set_RS232_Config()
{
    ui::setValue(config_rs232, kPortRing, comsport);
    ui::setValue(config_rs232, kBaudRing, baudrate);
    ui::setValue(config_rs232, kStopBitsRing, stopbits);
    ui::setValue(config_rs232, kCtsRing, cts);
    // The baseline for settingsUnchanged: what is in use now, before the user edits anything.
    oldcomsport = comsport;
    oldbaudrate = baudrate;
    oldstopbits = stopbits;
    oldcts = cts;
    oldxon = xon;
}

void Get_RS232_Config()
{
    comsport = static_cast<std::int32_t>(ui::numericValue(config_rs232, kPortRing));
    const int selected = ui::ringIndex(config_rs232, kPortRing);
    // A negative index means no item is selected; cast to an unsigned subscript it would point far
    // outside the list, so the name then stays as it was.
    if (selected >= 0) {
        setComsName(ui::ringItems(config_rs232, kPortRing)[static_cast<std::size_t>(selected)].label);
    }
    baudrate = static_cast<std::int32_t>(ui::numericValue(config_rs232, kBaudRing));
    stopbits = static_cast<std::int32_t>(ui::numericValue(config_rs232, kStopBitsRing));
    // Read as an item position but written by Set_RS232_Config as a value, so the ring's values
    // must equal their positions.
    cts = ui::ringIndex(config_rs232, kCtsRing);
}

int ExitRs232(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // The controls are read first, because opening and comparing both work on the globals.
    Get_RS232_Config();
    comsStatus = openPort(comsport, stopbits);
    if (comsStatus == 0) {
        useReopenedPort();
    } else {
        popups::message("RS232 Status ", "Port not open ");
    }
    if (settingsUnchanged()) {
        discardRs232Panel();
    } else {
        storeAndGoOnline();
    }
    // Tested after storeAndGoOnline, so it sees the online state that call leaves behind.
    if (unitOnline != 0) {
        ui::resumeTimers();
    }
    rs232panelopen = 0;
    return 0;
}

int RS232_Cancel(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // The controls are never read here, so edits and presets disappear with the panel.
    rs232panelopen = 0;
    if (unitOnline != 0) {
        ui::resumeTimers();
    }
    discardRs232Panel();
    return 0;
}

int setRS2323forkrt581(int panel, int, int, int, int)
{
    applyPreset(panel, kKrt581Preset);
    return 0;
}

int setrs232foralmopressure(int panel, int, int, int, int)
{
    applyPreset(panel, kAlmoPreset);
    return 0;
}

int autodetectcoms(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        autodetectserialport(1);
    }
    return 0;
}

int autodetectserialport(int show)
{
    // Each identification is a whole one, with its retries, so that a
    // KRT581 is asked for too: also while the settings panel has retries
    // off.
    const char retries = retry_comms;
    // The caller's setting is put back at the end, whatever the outcome.
    retry_comms = 1;
    int found = 0;
    // The port in use is asked before anything is closed, so a working link is left untouched and
    // `found` stays 0.
    if (sendAndGet('0') == 0) {
        if (show == 1) {
            popups::message("RS232 Status", portReport(kInUseReport));
        }
    } else {
        events::setBusy(true);
        // Taken before the search overwrites the globals. The port is then closed because the
        // search opens it again among the others.
        const PortInUse before = portInUse();
        serial::close(comsport);
        found = searchPorts(show);
        if (found == 0) {
            afterFailedSearch(before);
        }
    }
    events::setBusy(false);
    retry_comms = retries;
    return found;
}

// The timers rest during the test so that their requests do not mix with it. A family without a
// test letter gets a message and nothing is sent.
void RS232Test(int, int, int)
{
    if (unitOnline != 0) {
        ui::suspendTimers();
    }
    const char letter = family::loaded().letters.linkTest;
    if (letter == family::kNoLetter) {
        popups::message(msgs[kCommsTitle], kNoLinkTestText);
    } else {
        popups::message(msgs[kCommsTitle], sendAndGet(letter) == 0 ? "OK" : msgs[kNoCommunication]);
    }
    if (unitOnline != 0) {
        ui::resumeTimers();
    }
}

void registerRs232Callbacks()
{
    // Each string must match the name in the resource file letter for letter, odd spellings
    // included.
    ui::registerMenuCallback("RS232Config", RS232Config);
    ui::registerMenuCallback("RS232Test", RS232Test);
    ui::registerControlCallback("ExitRs232", ExitRs232);
    ui::registerControlCallback("RS232_Cancel", RS232_Cancel);
    ui::registerControlCallback("setRS2323forkrt581", setRS2323forkrt581);
    ui::registerControlCallback("setrs232foralmopressure", setrs232foralmopressure);
    ui::registerControlCallback("autodetectcoms", autodetectcoms);
}
