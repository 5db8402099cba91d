/*
 * Opens `comsport` with the shared line settings and turns the status of a serial call into a
 * popup. `openPortWhenNeeded` decides whether to open, `Check_Coms_Port` leaves the outcome in
 * `comsStatus`, and `DisplayRS232Error` reads it there, so the status must be stored before the
 * popup is asked for.
 */
#include "morvetin/link/port_opening.h"

#include <string>

#include "morvetin/model/link_state.h"
#include "morvetin/model/texts.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/serial.h"

namespace {

constexpr int kInputQueue = 500;
constexpr int kOutputQueue = 512;
constexpr double kOnlineTimeout = 0.6;
constexpr int kRs232MessageTitle = 95;

}  // namespace

void Check_Coms_Port()
{
    const serial::Settings settings{baudrate, parity, databits, stopbits, kInputQueue, kOutputQueue};
    comsStatus = serial::open(comsport, settings);
    if (comsStatus != 0) {
        DisplayRS232Error();
        return;
    }
    port_open = 1;
    serial::setTimeout(comsport, kOnlineTimeout);
}

bool openPortWhenNeeded()
{
    if (port_open == 0 || serial::needsReopen(comsport)) {
        Check_Coms_Port();
    }
    // Asks the serial layer and not `port_open`, which a failed open leaves as it was.
    return serial::isOpen(comsport);
}

void DisplayRS232Error()
{
    struct StatusText {
        int status;
        int message;
    };
    constexpr StatusText kTexts[] = {
        {0, 96}, {serial::kErrInvalidPort, 97}, {serial::kErrNotOpen, 98}, {serial::kErrTimeout, 99}};
    if (comsStatus > 0) {
        return;
    }
    // The port's own failure text wins over the table; status 0 skips it and ends at message 96.
    if (const std::string failure = serial::openFailureText(comsport); comsStatus != 0 && !failure.empty()) {
        popups::message(msgs[kRs232MessageTitle], failure);
        return;
    }
    for (const StatusText& text : kTexts) {
        if (text.status == comsStatus) {
            popups::message(msgs[kRs232MessageTitle], msgs[text.message]);
            return;
        }
    }
    popups::message(msgs[kRs232MessageTitle], textfmt::join("RS232 error number ", textfmt::integer(comsStatus)));
}
