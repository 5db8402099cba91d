#include "morvetin/app/family_drivers.h"

#include <array>

#include "morvetin/app/scan.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/shell/display_mirror.h"
#include "morvetin/shell/instrument_config.h"
#include "morvetin/shell/units.h"
#include "morvetin/shell/vlm_config.h"

namespace {

using family::Driver;
using family::ShellSteps;

// The panels' steps: how each family's configuration panel is shown and
// filled, and who keeps the tare, the maximum and minimum, the unit and the
// bottom line: the instrument, but the program for the ALMO; a KRT581
// keeps its own unit.
constexpr ShellSteps kHeldShell{
    .showConfiguration = showHeldConfiguration,
    .tare = tareOnInstrument,
    .resetMaxMin = resetMaxMinOnInstrument,
    .changeUnit = changeUnitOnInstrument,
    .selectBottomLine = selectBottomLineOnInstrument,
    .statusIcon1 = rx3proStatusIcon1,
};
constexpr ShellSteps kRx3proShell{
    .showConfiguration = showRx3Configuration,
    .tare = tareOnInstrument,
    .resetMaxMin = resetMaxMinOnInstrument,
    .changeUnit = changeUnitOnInstrument,
    .selectBottomLine = selectBottomLineOnInstrument,
    .statusIcon1 = rx3proStatusIcon1,
};
constexpr ShellSteps kRx3isShell{
    .showConfiguration = showRx3Configuration,
    .tare = tareOnInstrument,
    .resetMaxMin = resetMaxMinOnInstrument,
    .changeUnit = changeUnitOnInstrument,
    .selectBottomLine = selectBottomLineOnInstrument,
    .statusIcon1 = rx3isStatusIcon1,
};
constexpr ShellSteps kVlmShell{
    .showConfiguration = showVlmConfiguration,
    .tare = tareOnInstrument,
    .resetMaxMin = resetMaxMinOnInstrument,
    .changeUnit = changeUnitOnInstrument,
    .selectBottomLine = selectBottomLineOnInstrument,
    .statusIcon1 = rx3proStatusIcon1,
};
constexpr ShellSteps kAlmoShell{
    .showConfiguration = showAlmoConfiguration,
    .tare = tareInProgram,
    .resetMaxMin = resetMaxMinInProgram,
    .changeUnit = changeUnitInProgram,
    .selectBottomLine = selectBottomLineInProgram,
    .statusIcon1 = rx3proStatusIcon1,
};
constexpr ShellSteps kKrt581Shell{
    .showConfiguration = showKrt581Configuration,
    .tare = tareOnInstrument,
    .resetMaxMin = resetMaxMinOnInstrument,
    .changeUnit = changeUnitInFileOnly,
    .selectBottomLine = selectBottomLineOnInstrument,
    .statusIcon1 = rx3proStatusIcon1,
};

// The families that show no reading of their own: the PC's start panel,
// KORBE, FENDAL, TORVIK and an RX3PRO in AV mode.
constexpr Driver withoutReading(std::uint8_t id)
{
    return {
        .id = id,
        .scan = {.tick = noScan},
        .shell = kHeldShell,
    };
}

constexpr Driver kRx3pro{
    .id = families::rx3pro,
    .scan = {.tick = scanRx3},
    .shell = kRx3proShell,
};
constexpr Driver kVlm{
    .id = families::vlm,
    .scan = {.tick = scanVlm},
    .shell = kVlmShell,
};
constexpr Driver kAlmo{
    .id = families::almo,
    .scan = {.tick = scanAlmo},
    .shell = kAlmoShell,
};
constexpr Driver kRx3is{
    .id = families::rx3is,
    .scan = {.tick = scanRx3},
    .shell = kRx3isShell,
};
constexpr Driver kKrt581{
    .id = families::krt581,
    .scan = {.tick = scanKrt581},
    .shell = kKrt581Shell,
};

constexpr std::array<Driver, kFamilyCount> kDrivers = {
    withoutReading(0), kRx3pro, kVlm, withoutReading(3), withoutReading(4),
    withoutReading(5), withoutReading(6), kAlmo, kRx3is, kKrt581,
};

constexpr bool driversInOrder()
{
    for (std::size_t id = 0; id < kDrivers.size(); ++id) {
        if (kDrivers[id].id != id) {
            return false;
        }
    }
    return true;
}
static_assert(driversInOrder(), "each family's driver stands at its number");

}  // namespace

void bindFamilyDrivers() { family::bindDrivers(kDrivers); }
