/*
 * Runs the modem settings dialogue and the search for modems on the serial ports. SetModem fills
 * the controls from the shared settings variables; ModemUpdate reads them back, opens a newly
 * chosen port, stores the settings in the configuration image and closes the panel. ModemFind
 * probes the ports in turn and fills modem_name_list, which showModemList then presents.
 * modemPanel_Open ties these paths together: it prevents a second panel and, once cleared, ends a
 * running search.
 */
#include "morvetin/shell/modem_panel.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "morvetin/link/modem.h"
#include "morvetin/link/port_opening.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/rs232_panel.h"
#include "platform/events.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {

// ---- the panel ----
constexpr int kModemPanelResource = 38;
constexpr int kModemSelector = 28;
constexpr int kPortRing = 2;  // item index = port number - 1
constexpr int kModemNumberText = 4;
constexpr int kDiallingRing = 5;  // 0 pulse, 1 tone
constexpr int kUsageRing = 6;     // 0 direct line, 1 modem
constexpr int kResultFormRing = 7;  // 0 numeric, 1 verbal

constexpr int kQueueSize = 512;
constexpr char kNoModem[] = "No Modem Present";
constexpr std::size_t kModemNameSize = sizeof modem_name_list[0];

// The length is bounded by the field size, so a number that fills the whole field needs no
// terminating NUL.
std::string_view storedNumber()
{
    return {telephone_number, strnlen(telephone_number, cfg::kTelephoneNumberSize)};
}

// The first line of the number box, at most 40 characters.
void takeTelephoneNumber()
{
    const std::string text = ui::textValue(modemPanel, kModemNumberText);
    // Without a line feed, find returns npos and substr keeps the whole text.
    const std::string_view firstLine = std::string_view(text).substr(0, text.find('\n'));
    // Cleared first because copy adds no NUL and would leave the tail of a longer earlier number
    // behind the new one.
    std::memset(telephone_number, 0, sizeof telephone_number);
    firstLine.copy(telephone_number, cfg::kTelephoneNumberSize);
}

// Turns ring positions back into stored values, the reverse of what SetModem does. For example,
// port ring index 2 becomes comsport 3, and dialling index 0 becomes 'P'.
void takeSettings()
{
    takeTelephoneNumber();
    modem_status = static_cast<char>(ui::ringIndex(modemPanel, kUsageRing));
    modem_pulse_tone = ui::ringIndex(modemPanel, kDiallingRing) == 0 ? 'P' : 'T';
    comsport = ui::ringIndex(modemPanel, kPortRing) + 1;
    modem_result_mode = static_cast<char>(ui::ringIndex(modemPanel, kResultFormRing));
}

// A newly chosen port is opened at once.
void openChosenPort()
{
    const int selected = ui::ringIndex(modemPanel, kPortRing);
    // The ring index serves directly as the item index, while comsport is one higher: index 0
    // stands for port 1.
    setComsName(ui::ringItems(modemPanel, kPortRing)[static_cast<std::size_t>(selected)].label);
    const serial::Settings settings{baudrate, parity, databits, stopbits, kQueueSize, kQueueSize};
    if (serial::open(comsport, settings) != 0) {
        const std::string failure = serial::openFailureText(comsport);
        popups::message(msgs[kCommsTitle], failure.empty() ? std::string(msgs[kFailed]) : failure);
    }
    oldcomsport = comsport;
}

// All fields are set inside one patchConfigImage call, whose single result decides whether a
// failure is reported. An empty number clears its field instead of being written as text.
void storeModemSettings()
{
    const bool stored = patchConfigImage([] {
        setCfgByte(cfg::kComPort, comsport);
        setCfgBytes(cfg::kComName, comsname, 4);
        if (storedNumber().empty()) {
            clearCfgBytes(cfg::kTelephoneNumber, cfg::kTelephoneNumberSize);
        } else {
            setCfgText(cfg::kTelephoneNumber, cfg::kTelephoneNumberSize, storedNumber());
        }
        setCfgByte(cfg::kModemInUse, modem_status);
        setCfgByte(cfg::kDialLetter, modem_pulse_tone);
        setCfgByte(cfg::kModemResultMode, modem_result_mode);
    });
    if (!stored) {
        reportConfigNotStored();
    }
}

// May be called when the panel is already closed, since the handle is discarded only while the
// flag is set. Clearing the flag is also what searchStopped looks for.
void closeModemPanel()
{
    if (modemPanel_Open != 0) {
        ui::discardPanel(modemPanel);
        modemPanel = 0;
    }
    modemPanel_Open = 0;
}

// Takes a port number counted from 1. The entry is zeroed and then filled with at most
// kModemNameSize characters; a name of that length leaves no NUL, so readers must bound their scan
// as shownName does.
void nameModem(int com, std::string_view name)
{
    char* entry = modem_name_list[com - 1];
    std::memset(entry, 0, kModemNameSize);
    name.copy(entry, kModemNameSize);
}

// An entry as a person reads it: its printable characters, each run of
// others (line ends, the unused buffer) shown as one blank.
std::string shownName(const char* entry)
{
    std::string shown;
    bool gap = false;
    for (const char c : std::string_view(entry, strnlen(entry, kModemNameSize))) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            gap = true;
            continue;
        }
        // A blank is added only when a printable character follows a gap and something has already
        // been shown, so leading and trailing gaps vanish. For example, "\r\nABC\r\nOK\r\n"
        // becomes "ABC OK".
        if (gap && !shown.empty()) {
            shown += ' ';
        }
        shown += c;
        gap = false;
    }
    return shown;
}

// Builds one line per port, with line feeds between the lines but none after the last.
void showModemList()
{
    std::string list;
    for (int com = serial::kFirstPort; com <= serial::kLastPort; ++com) {
        list += std::string(comsnames[static_cast<std::size_t>(com - 1)]) + ": " + shownName(modem_name_list[com - 1]);
        if (com < serial::kLastPort) {
            list += '\n';
        }
    }
    popups::message("Modem Search", list);
}

// Closing the settings panel (which its Cancel and close box do inside the
// reply test) or a wait that is to end stops the search, with no list.
bool searchStopped() { return modemPanel_Open == 0 || events::waitEnding(); }

// Opens the port with the settings in use and 1 stop bit and asks for a
// modem there.
bool modemOn(int com)
{
    const serial::Settings settings{baudrate, parity, databits, 1, kQueueSize, kQueueSize};
    // The probe runs only if the port opened; a port that fails to open counts as having no modem.
    return serial::open(com, settings) == 0 && probeModem(com) == 1;
}

}  // namespace

void SetModem(int, int, int)
{
    if (unitOnline != 0) {
        popups::message("Set Modem", "Please go OFFLINE to change modem Settings");
        return;
    }
    // A second call while the panel is open would overwrite modemPanel and lose the handle of the
    // first panel.
    if (modemPanel_Open != 0) {
        return;
    }
    modemPanel = ui::loadPanel(mainPanel, kModemPanelResource);
    loadPan(kModemSelector);
    ui::displayPanel(modemPanel);
    modemPanel_Open = 1;
    ui::setDimmed(modemPanel, kModemNumberText, false);
    ui::setDimmed(modemPanel, kResultFormRing, false);
    ui::setText(modemPanel, kModemNumberText, storedNumber());
    ui::setRingIndex(modemPanel, kUsageRing, modem_status);
    // Any letter other than 'P' is shown as tone.
    ui::setRingIndex(modemPanel, kDiallingRing, modem_pulse_tone == 'P' ? 0 : 1);
    ui::setRingIndex(modemPanel, kResultFormRing, modem_result_mode);
    ui::setRingIndex(modemPanel, kPortRing, comsport - 1);
}

int ModemUpdate(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    events::setBusy(true);
    pumpModemEvents();
    takeSettings();
    // takeSettings has just changed comsport, while oldcomsport still holds the earlier port, so
    // the port is opened only when the choice differs.
    if (comsport != oldcomsport) {
        openChosenPort();
    }
    events::setBusy(true);
    // Stored after openChosenPort, because that step passes the new port's label to setComsName
    // and comsname is among the stored fields.
    storeModemSettings();
    events::setBusy(false);
    pumpModemEvents();
    closeModemPanel();
    return 0;
}

int modemExit(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        closeModemPanel();
    }
    return 0;
}

int ModemFind(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    popups::message("Modem Search", "Morvetin will now search system for Available Modems");
    events::setBusy(true);
    for (int com = serial::kFirstPort; com <= serial::kLastPort; ++com) {
        const bool found = modemOn(com);
        // Tested after the probe and before the entry is written, so a stopped search leaves this
        // port's entry and those of later ports as they were. Entries already written for earlier
        // ports keep their new contents.
        if (searchStopped()) {
            events::setBusy(false);
            return 0;
        }
        if (found) {
            // Takes a fixed number of bytes from rxBuffer, whatever the length of the reply;
            // shownName later reduces line ends and unused bytes to blanks.
            nameModem(com, std::string_view(rxBuffer, kModemNameSize));
        } else {
            // sizeof counts the terminating NUL, so 17 characters are passed for the 16 visible
            // ones; the entry is zero-filled anyway and shownName drops the NUL.
            nameModem(com, std::string_view(kNoModem, sizeof kNoModem));
        }
    }
    events::setBusy(false);
    showModemList();
    return 0;
}

int updateModemPressed(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // The set-up commands go out on the instrument's port: opened here when
    // a hang-up (or a failed start-up) left it closed.
    if (modem_status != 0 && !serial::isOpen(comsport)) {
        Check_Coms_Port();
    }
    update_modem(1, 1);
    return 0;
}

void registerModemCallbacks()
{
    ui::registerMenuCallback("SetModem", SetModem);
    ui::registerControlCallback("ModemUpdate", ModemUpdate);
    ui::registerControlCallback("modemExit", modemExit);
    ui::registerControlCallback("ModemFind", ModemFind);
    // The resource name update_modem is bound to updateModemPressed, which filters the event and
    // checks the port before it calls the function update_modem.
    ui::registerControlCallback("update_modem", updateModemPressed);
    ui::registerControlCallback("disconnect", disconnect);
}
