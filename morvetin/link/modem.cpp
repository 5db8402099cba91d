#include "morvetin/link/modem.h"

#include <cstring>

#include "morvetin/link/link_state.h"
#include "morvetin/link/port.h"
#include "morvetin/shell/texts.h"
#include "platform/events.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {

// Escape to command mode and hang up, sent at once with no pause.
constexpr char kHangUp[] = "+++ATH\r";

}  // namespace

void hangup_Modem()
{
    const int length = static_cast<int>(std::strlen(kHangUp));
    std::memcpy(packetBuffer, kHangUp, static_cast<std::size_t>(length));
    port::writeBytes(packetBuffer, length);
    events::setBusy(false);
    serial::close(comsport);
    port_open = 0;
    events::processEvents();
    popups::message(msgs[347], msgs[348]);
    if (modem_status_panel_open != 0) {
        ui::discardPanel(modemStatusPanel);
        modem_status_panel_open = 0;
    }
}
