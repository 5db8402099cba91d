/*
 * Ties the KRT581's callback functions to text names through two tables and hands both to
 * registerNamedCallbacks in one call. Menu commands and control callbacks sit in separate tables
 * because their functions take different arguments.
 */
#include "morvetin/shell/krt581_callbacks.h"

#include "morvetin/shell/daisy_chain.h"
#include "morvetin/shell/krt581_config.h"
#include "morvetin/shell/krt581_panel.h"
#include "morvetin/shell/named_callbacks.h"

namespace {

// The string is what gets registered, and the compiler does not check it against the function
// beside it. An odd spelling such as setKTRUnitTomH20 therefore has to stay the same wherever the
// name is used as text.
const NamedMenuItem kMenuItems[] = {
    {"setKRTUnitTombar", setKRTUnitTombar},
    {"setKRTUnitsToBar", setKRTUnitsToBar},
    {"setKRT581UnitsToKpa", setKRT581UnitsToKpa},
    {"setKRTUnitsToMPa", setKRTUnitsToMPa},
    {"setKRT581UnitsTokgcm2", setKRT581UnitsTokgcm2},
    {"setKRT581UnitsTommHg", setKRT581UnitsTommHg},
    {"setKRT581UnitsTommh2o", setKRT581UnitsTommh2o},
    {"setKTRUnitTomH20", setKTRUnitTomH20},
    {"setKRT581UnitsTopsi", setKRT581UnitsTopsi},
    {"setKRT581UnitsToinhg", setKRT581UnitsToinhg},
    {"setKRT581UnitsToinh2o", setKRT581UnitsToinh2o},
    {"setKRTbottomtomax", setKRTbottomtomax},
    {"setbottomtomin", setbottomtomin},
    {"setKRTBottomtopect", setKRTBottomtopect},
    {"setKRTBottomSwitch", setKRTBottomSwitch},
    {"selectKRTtoTalkTo", selectKRTtoTalkTo},
    {"setKRTDaisyAdddress", setKRTDaisyAdddress},
    {"abortdaisychain", abortdaisychain},
};

const NamedControl kControls[] = {
    {"updatekrtConfig", updatekrtConfig},
    {"krt581voltageonoff", krt581voltageonoff},
    {"krt581alarmonoff", krt581alarmonoff},
    {"setSelectedKRT581Add", setSelectedKRT581Add},
    {"exitKRT581Add", exitKRT581Add},
    {"setAddress", setAddress},
    {"setAddressAuto", setAddressAuto},
    {"exitSetAddress", exitSetAddress},
};

}  // namespace

void registerKrt581Callbacks()
{
    registerNamedCallbacks(kControls, kMenuItems);
}
