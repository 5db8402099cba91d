/*
 * Two constant tables pair callback names with their functions, one for panel controls and timers,
 * one for menu items, and a single call hands both to the name registry. The strings are what the
 * binding goes by, so a function can be renamed freely but its string cannot.
 */
#include "morvetin/app/live_callbacks.h"

#include "morvetin/app/scan.h"
#include "morvetin/shell/keypad.h"
#include "morvetin/shell/named_callbacks.h"
#include "morvetin/shell/readers.h"
#include "morvetin/shell/units.h"
#include "platform/ui.h"

namespace {

// `ScanRX3`, `eventTimer` and `krt581Event` are timer callbacks; program.cpp looks up these same
// three strings to let a running session's ticks through popups, so a change here must be made
// there too.
const NamedControl kControls[] = {
    {"ScanRX3", ScanRX3},           {"ResetMaxMin", ResetMaxMin},         {"Menu_Press", Menu_Press},
    {"Enter_Press", Enter_Press},   {"UpLeft_Press", UpLeft_Press},       {"DownRight_Press", DownRight_Press},
    {"Print_Press", Print_Press},   {"On_Off_Pressed", On_Off_Pressed},   {"eventTimer", eventTimer},
    {"krt581Event", krt581Event},
};

const NamedMenuItem kMenuItems[] = {
    {"MonitorMode", MonitorMode},         {"ControlMode", ControlMode},       {"settobar", settobar},
    {"settombar", settombar},             {"settompa", settompa},             {"settokpa", settokpa},
    {"settoibin2", settoibin2},           {"settokgcm2", settokgcm2},         {"settoatm", settoatm},
    {"settoinh2o", settoinh2o},           {"settomh2o", settomh2o},           {"settommh20", settommh20},
    {"settoinhg", settoinhg},             {"settmmhg", settmmhg},             {"settounit1", settounit1},
    {"settounit2", settounit2},           {"setBottomToMax", setBottomToMax}, {"setBottomToMin", setBottomToMin},
    {"setBottomToTare", setBottomToTare}, {"setBottomToPect", setBottomToPect}, {"setBottomTemp", setBottomTemp},
};

}  // namespace

void registerLiveCallbacks()
{
    registerNamedCallbacks(kControls, kMenuItems);
}
