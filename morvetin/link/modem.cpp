#include "morvetin/link/modem.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "morvetin/link/port.h"
#include "morvetin/link/port_opening.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {

// ---- the status panel ----
constexpr int kStatusPanelResource = 42;
constexpr int kStatusSelector = 27;
constexpr int kStatusText = 2;
constexpr int kNumberText = 3;
constexpr int kDisconnectButton = 4;

// ---- the settings panel ----
constexpr int kSettingsCancel = 3;

// ---- messages ----
constexpr int kConnecting = 339;
constexpr int kConnected = 340;
constexpr int kDialTitle = 342;
constexpr int kModemTitle = 347;
constexpr int kDisconnected = 348;
constexpr int kModemNotFound = 349;
constexpr int kSettingsUpdated = 350;
constexpr int kUpdating = 351;
// What a Connect press that ended the dial hears.
constexpr char kDialEnded[] = "the modem was dialling: this Connect press ended the dial";

// ---- reading the modem ----
constexpr double kModemTimeout = 1.0;
constexpr double kConnectedWait = 2.0;
constexpr int kDialReads = 30;
constexpr int kReplyReads = 10;
constexpr int kReadLength = 14;
constexpr int kFilledLength = 100;
// Also the terminator of the reads: no modem sends it, so a read ends at
// its count or its time-out.
constexpr std::uint8_t kFillByte = 0xFF;

constexpr char kCr = '\r';
constexpr char kHangUp[] = "+++ATH\r";
constexpr char kIdentify[] = "ATI2\r";
constexpr int kTelephoneNumberLength = 40;

// The result texts of a verbal modem; each is recognised by its leading
// bytes.
constexpr char NO_CARRIER[] = "\r\nNO CARRIER\r\n";
constexpr char CONNECT[] = "\r\nCONNECT\r\n";
constexpr char ERROR[] = "\r\nERROR\r\n";
constexpr char NO_DIAL_TONE[] = "\r\nNO DIALTONE\r\n";
constexpr char BUSY[] = "\r\nBUSY\r\n";
constexpr char NO_ANSWER[] = "\r\nNO ANSWER\r\n";

// A dial's result: the leading bytes of each form it may take ('?' stands
// for any byte) and what it means.
struct ResultRule {
    std::array<std::string_view, 7> forms;
    bool connected;
    int message;
};

// In the order they are tried; the first that matches wins.
constexpr ResultRule kDialResults[] = {
    {{std::string_view(NO_CARRIER, 10), "3\r"}, false, 341},
    {{std::string_view(CONNECT, 7), "1\r", "5\r"}, true, kConnected},
    {{std::string_view(ERROR, 5), "4\r"}, false, 343},
    {{std::string_view(NO_DIAL_TONE, 11), "6\r"}, false, 344},
    {{std::string_view(BUSY, 4), "7\r"}, false, 345},
    {{std::string_view(NO_ANSWER, 9), "8\r"}, false, 346},
    {{"1?\r", "2?\r", "4?\r", "5?\r", "6?\r", "7?\r", "8?\r"}, true, kConnected},
    {{"\r\n+M"}, true, kConnected},
};

ModemEventPump pumpEvents = events::processEvents;

// True when the receive buffer begins with `form`.
bool bufferBeginsWith(std::string_view form)
{
    if (form.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] != '?' && rxBuffer[i] != form[i]) {
            return false;
        }
    }
    return true;
}

const ResultRule* classifyDialResult()
{
    for (const ResultRule& rule : kDialResults) {
        for (const std::string_view form : rule.forms) {
            if (bufferBeginsWith(form)) {
                return &rule;
            }
        }
    }
    return nullptr;
}

// One read of at most 14 bytes into a receive buffer filled with 0xFF.
void readModem(int com)
{
    std::memset(rxBuffer, kFillByte, kFilledLength);
    bytesRead = serial::readTerminated(com, reinterpret_cast<std::uint8_t*>(rxBuffer), kReadLength, kFillByte);
    comsStatus = serial::lastError();
}

void writeTo(int com, const char* bytes, int count)
{
    serial::writeBytes(com, reinterpret_cast<const std::uint8_t*>(bytes), count);
}

// Puts an AT string into `packetBuffer` and sends it from there.
void sendCommand(std::string_view command)
{
    std::memcpy(packetBuffer, command.data(), command.size());
    packetBuffer[command.size()] = 0;
    transmit(packetBuffer, static_cast<std::int8_t>(command.size()));
}

std::string telephoneNumber() { return {telephone_number, strnlen(telephone_number, kTelephoneNumberLength)}; }

char resultModeDigit() { return static_cast<char>('0' + modem_result_mode); }

std::string dialCommand()
{
    return std::string("ATV") + resultModeDigit() + " Q0 E0 X4 L1 M1 D" + modem_pulse_tone + telephoneNumber() + kCr;
}

void showStatus(const char* text)
{
    ui::setText(modemStatusPanel, kStatusText, text);
}

bool isCommitOrClose(const events::Input& input, int panel, int button)
{
    return input.panel == panel &&
           ((input.kind == events::InputKind::commit && input.control == button) ||
            input.kind == events::InputKind::close);
}

// Disconnect Modem and the close box of the status panel, which hang up.
bool statusPanelInput(const events::Input& input)
{
    return modem_status_panel_open != 0 && isCommitOrClose(input, modemStatusPanel, kDisconnectButton);
}

// Cancel and the close box of the settings panel, which close it.
bool settingsPanelInput(const events::Input& input)
{
    return modemPanel_Open != 0 && isCommitOrClose(input, modemPanel, kSettingsCancel);
}

bool replyTestInput(const events::Input& input) { return statusPanelInput(input) || settingsPanelInput(input); }

// The person has ended the dial: Disconnect or the status panel's close
// box has hung up; a Connect (a second press of the button that dials),
// QUIT or the program's end hangs up as Disconnect does, and that Connect
// dials no more.
bool dialStopped()
{
    if (modem_status_panel_open == 0) {
        return true;
    }
    if (!events::waitEnding()) {
        return false;
    }
    events::takeConnectPresses(kDialEnded);
    hangup_Modem();
    return true;
}

int dialConnected()
{
    clk::sleep(kConnectedWait);
    events::setBusy(false);
    showStatus(msgs[kConnected]);
    pumpEvents();
    return dialStopped() ? 0 : 1;
}

// A dial that the person ended meanwhile has no popup of its own.
int dialFailed(const char* message)
{
    showStatus(message);
    events::setBusy(false);
    pumpEvents();
    if (!dialStopped()) {
        popups::message(msgs[kDialTitle], message);
    }
    return 0;
}

// The reply test ends when its status panel closes (Disconnect has hung up
// the line it reads), when neither panel is left open, or when a wait is
// to end.
bool replyTestStopped(bool statusPanelShown)
{
    const bool statusPanelClosed = statusPanelShown && modem_status_panel_open == 0;
    const bool noPanel = modem_status_panel_open == 0 && modemPanel_Open == 0;
    return statusPanelClosed || noPanel || events::waitEnding();
}

// The modem on `com` acknowledged the command `sent`: a numeric or verbal
// OK, or either of them after the echo of the command.
int acknowledgedOn(int com, const char* sent)
{
    const std::string command(sent, strnlen(sent, 4));
    const std::string verbalEcho = command + "\r\r\nOK\r\n";
    const std::string numericEcho = command + "\r0\r";
    const bool statusPanelShown = modem_status_panel_open != 0;
    const events::OwnInput own(replyTestInput);
    for (int read = 0; read < kReplyReads; ++read) {
        readModem(com);
        const bool acknowledged = bufferBeginsWith("0\r") || bufferBeginsWith("\r\nOK\r\n") ||
                                  bufferBeginsWith(verbalEcho) || bufferBeginsWith(numericEcho);
        pumpEvents();
        if (replyTestStopped(statusPanelShown)) {
            return 0;
        }
        if (acknowledged) {
            return 1;
        }
    }
    events::setBusy(false);
    pumpEvents();
    popups::message(msgs[kModemTitle], msgs[kModemNotFound]);
    discardModemStatusPanel();
    return 0;
}

}  // namespace

int startup_Modem1()
{
    openPortWhenNeeded();
    update_modem_panel();
    showStatus(msgs[kConnecting]);
    serial::setTimeout(comsport, kModemTimeout);
    port::flushInput();
    sendCommand(dialCommand());
    const events::OwnInput own(statusPanelInput);
    for (int read = 0; read < kDialReads; ++read) {
        readModem(comsport);
        if (const ResultRule* result = classifyDialResult()) {
            return result->connected ? dialConnected() : dialFailed(msgs[result->message]);
        }
        pumpEvents();
        if (dialStopped()) {
            return 0;
        }
    }
    return dialFailed(msgs[kModemNotFound]);
}

void hangup_Modem()
{
    sendCommand(kHangUp);
    events::setBusy(false);
    serial::close(comsport);
    port_open = 0;
    pumpEvents();
    popups::message(msgs[kModemTitle], msgs[kDisconnected]);
    discardModemStatusPanel();
}

int disconnect(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        hangup_Modem();
    }
    return 0;
}

void update_modem_panel()
{
    if (modem_status_panel_open == 1) {
        return;
    }
    modemStatusPanel = ui::loadPanel(mainPanel, kStatusPanelResource);
    loadPan(kStatusSelector);
    ui::displayPanel(modemStatusPanel);
    modem_status_panel_open = 1;
    ui::setText(modemStatusPanel, kNumberText, telephoneNumber());
    ui::setDimmed(modemStatusPanel, kNumberText, true);
}

void discardModemStatusPanel()
{
    if (modem_status_panel_open != 0) {
        ui::discardPanel(modemStatusPanel);
        modemStatusPanel = 0;
        modem_status_panel_open = 0;
    }
}

void transmit(const char* bytes, std::int8_t count) { writeTo(comsport, bytes, count); }

int test_modem_response(const char* sent) { return acknowledgedOn(comsport, sent); }

int update_modem(int report, int statusPanel)
{
    if (modem_status == 0) {
        return 0;
    }
    if (statusPanel != 0) {
        update_modem_panel();
        showStatus(msgs[kUpdating]);
    }
    serial::setTimeout(comsport, kModemTimeout);
    const std::string initialisation[] = {
        std::string("ATV") + resultModeDigit() + kCr, "ATQ0\r", "ATE0\r", "ATX4\r", "ATL1\r", "ATM1\r",
    };
    for (const std::string& command : initialisation) {
        sendCommand(command);
        if (test_modem_response(packetBuffer) == 0) {
            events::setBusy(false);
            pumpEvents();
            discardModemStatusPanel();
            return 1;
        }
    }
    if (report != 0) {
        events::setBusy(false);
        pumpEvents();
        popups::message(msgs[kModemTitle], msgs[kSettingsUpdated]);
    }
    events::setBusy(false);
    pumpEvents();
    return 0;
}

int probeModem(int com)
{
    writeTo(com, kIdentify, static_cast<int>(std::strlen(kIdentify)));
    return acknowledgedOn(com, kIdentify);
}

void setModemEventPump(ModemEventPump pump) { pumpEvents = pump != nullptr ? pump : events::processEvents; }

void resetModemEventPump() { pumpEvents = events::processEvents; }

void pumpModemEvents() { pumpEvents(); }
