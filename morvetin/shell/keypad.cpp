/*
 * Sends single key letters to the connected instrument and switches the program between monitor
 * mode (0) and control mode (1). The six button callbacks share pressKey, which acts on a commit
 * while unitOnline is set. The mode callbacks first pass checkOnline, then set the mode, the
 * buttons and the mode text. Whether the buttons are live follows from the mode, the online state
 * and the two flags of a running import.
 */
#include "morvetin/shell/keypad.h"

#include "morvetin/link/framed.h"
#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/family.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/ui.h"

namespace {

// A key press is answered by a short acknowledgement (nothing on the RX3 IS).
constexpr int kKeyReplyLength = 2;

constexpr int kMonitorModeTitle = 4;
constexpr int kControlModeTitle = 5;

// The order in which the keypad roles are set.
constexpr int kKeypadRoles[] = {12, 13, 16, 17, 14, 15};

// Presses the instrument's key `letter`; a refused key is not reported,
// the next scan shows the display as it is.
int pressKey(int event, char letter)
{
    if (event == ui::kEventCommit && unitOnline != 0) {
        txCommand(letter, kKeyReplyLength);
    }
    return 0;
}

}  // namespace

// The callbacks differ just in the letter they pass; Enter's is lower case, unlike the other five.
int Menu_Press(int, int, int event, int, int) { return pressKey(event, 'M'); }
int Enter_Press(int, int, int event, int, int) { return pressKey(event, 'e'); }
int UpLeft_Press(int, int, int event, int, int) { return pressKey(event, 'U'); }
int DownRight_Press(int, int, int event, int, int) { return pressKey(event, 'D'); }
int Print_Press(int, int, int event, int, int) { return pressKey(event, 'P'); }
int On_Off_Pressed(int, int, int event, int, int) { return pressKey(event, 'Q'); }

void setRX3buttons(std::int8_t dim)
{
    // Both flags must be set to count as an import, and they outrank the argument:
    // setRX3buttons(0) during an import leaves the six buttons dimmed.
    const bool importRuns = importFile != 0 && loggingOn != 0;
    for (const int role : kKeypadRoles) {
        ui::setDimmed(mainPanel, roleControl(role), dim != 0 || importRuns);
    }
}

void showKeypadForMode()
{
    if (family::loaded().readout == family::Readout::display) {
        // Control mode alone is not enough: with unitMode 1 but no instrument online the argument
        // is 1 and the buttons go dim.
        setRX3buttons(unitMode == 1 && unitOnline != 0 ? 0 : 1);
    }
}

void MonitorMode(int, int, int)
{
    // A nonzero result leaves the mode, the buttons and the menu as they were.
    if (checkOnline(msgs[kMonitorModeTitle]) != 0) {
        return;
    }
    setUnitMode(0);
    if (family::loaded().readout == family::Readout::display) {
        setRX3buttons(1);
        ui::setText(mainPanel, roleControl(mainrole::modeText), msgs[kMonitorText]);
        ui::setMenuDimmed(mainMenuBar, kImportOrConvertItem, false);
    }
}

void ControlMode(int, int, int)
{
    if (checkOnline(msgs[kControlModeTitle]) != 0) {
        return;
    }
    if (family::loaded().readout == family::Readout::display) {
        setRX3buttons(0);
        setUnitMode(1);
        ui::setText(mainPanel, roleControl(mainrole::modeText), msgs[kControlText]);
    }
    ui::setMenuDimmed(mainMenuBar, kLogMenuOrNewItem, true);
}
