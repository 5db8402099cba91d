// The modem's answers to the AT dialogue: dialling and its result codes,
// the initialisation commands, and the identification the modem search
// asks for, each read from the fuzz line. The status panel may close at
// any event pump, as the person's Disconnect would close it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/harness.h"
#include "fuzz/wire.h"
#include "morvetin/link/modem.h"
#include "morvetin/model/link_state.h"

namespace {

enum Dialogue { kDial, kInitialise, kIdentify, kDialogues };

int pumpsBeforeClosing = 0;

void closeStatusPanelWhenDue()
{
    if (pumpsBeforeClosing > 0 && --pumpsBeforeClosing == 0) {
        discardModemStatusPanel();
    }
}

void setTelephoneNumber(std::string_view number)
{
    std::memset(telephone_number, 0, sizeof telephone_number);
    std::memcpy(telephone_number, number.data(), std::min(number.size(), sizeof telephone_number - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (fuzzing::setUpProgram(), setModemEventPump(closeStatusPanelWhenDue), true);
    (void)ready;
    fuzzing::Input in(data, size);
    fuzzing::resetProgram();
    const int dialogue = in.choose(kDialogues);
    const std::uint8_t flags = in.byte();
    modem_status = 1;
    modem_result_mode = static_cast<char>(flags & 1);
    modem_pulse_tone = (flags & 2) != 0 ? 'P' : 'T';
    modemPanel_Open = (flags & 4) != 0 ? 1 : 0;
    pumpsBeforeClosing = in.byte();
    setTelephoneNumber(in.untilNul());
    fuzzing::attachFuzzLine(in);
    switch (dialogue) {
    case kDial: startup_Modem1(); break;
    case kInitialise: update_modem((flags & 8) != 0, (flags & 16) != 0); break;
    default: probeModem(comsport); break;
    }
    fuzzing::detachFuzzLine();
    return 0;
}
