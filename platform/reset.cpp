#include "platform/reset.h"

#include "platform/automation.h"
#include "platform/clock.h"
#include "platform/dde.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/print.h"
#include "platform/process.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "platform/waits.h"

namespace platform {

// The channel first (it installed a popup answerer), the panels before the
// input that waits for them.
void resetPlatform()
{
    automation::resetAutomation();
    dde::resetDde();
    process::resetProcesses();
    serial::resetSerial();
    waits::resetWaits();
    popups::resetPopups();
    print::resetPrint();
    clk::resetClock();
    files::resetFiles();
    ui::reset();
    events::resetEvents();
}

}  // namespace platform
