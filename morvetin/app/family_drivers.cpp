#include "morvetin/app/family_drivers.h"

#include <array>

#include "morvetin/app/going_online.h"
#include "morvetin/app/instrument_settings.h"
#include "morvetin/app/scan.h"
#include "morvetin/app/shutdown.h"
#include "morvetin/app/startup.h"
#include "morvetin/link/decoders.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/shell/gauge.h"

namespace {

using family::Driver;

// A step the family does not take.
void noOnlineStep() {}

// The families that keep no settings of their own in their configuration
// file and show the gauge as it is once their settings are read.
constexpr family::OnlineSteps plainOnline(family::Step<bool()> readSettings)
{
    return {
        .applyStoredSettings = noOnlineStep,
        .finishStart = noOnlineStep,
        .readSettings = readSettings,
        .afterRebuild = noOnlineStep,
        .showSettings = upDateGauge,
        .showOnline = noOnlineStep,
        .whenConnected = noOnlineStep,
        .whenDisconnected = noOnlineStep,
        .atQuit = noOnlineStep,
    };
}

constexpr family::OnlineSteps kVlmOnline{
    .applyStoredSettings = applyVlmSettings,
    .finishStart = noOnlineStep,
    .readSettings = readVlmSettings,
    .afterRebuild = noOnlineStep,
    .showSettings = showVlmSettings,
    .showOnline = noOnlineStep,
    .whenConnected = noOnlineStep,
    .whenDisconnected = noOnlineStep,
    .atQuit = noOnlineStep,
};

// The rebuilt interface read the overload history anew: the module that
// reported takes its slot in it again.
constexpr family::OnlineSteps kAlmoOnline{
    .applyStoredSettings = applyAlmoSettings,
    .finishStart = noOnlineStep,
    .readSettings = readAlmoSettings,
    .afterRebuild = chooseOverloadSlot,
    .showSettings = showAlmoSettings,
    .showOnline = noOnlineStep,
    .whenConnected = restartAlmoTemperature,
    .whenDisconnected = clearAlmoTare,
    .atQuit = storeOverloadHistory,
};

// The KRT581 sets its own panel once online, after the port is flushed.
constexpr family::OnlineSteps kKrt581Online{
    .applyStoredSettings = applyKrt581Settings,
    .finishStart = showKrt581Mode,
    .readSettings = readKrt581Settings,
    .afterRebuild = noOnlineStep,
    .showSettings = noOnlineStep,
    .showOnline = showKrt581Online,
    .whenConnected = noOnlineStep,
    .whenDisconnected = noOnlineStep,
    .atQuit = noOnlineStep,
};

// The families that show no reading of their own: the PC's start panel,
// KORBE, FENDAL, TORVIK and an RX3PRO in AV mode.
constexpr Driver withoutReading(std::uint8_t id, family::Step<bool()> readSettings)
{
    return {
        .id = id,
        .scan = {.tick = noScan},
        .online = plainOnline(readSettings),
    };
}

constexpr Driver kRx3pro{
    .id = families::rx3pro,
    .scan = {.tick = scanRx3pro},
    .online = plainOnline(readRx3proSettings),
};
constexpr Driver kVlm{
    .id = families::vlm,
    .scan = {.tick = scanVlm},
    .online = kVlmOnline,
};
constexpr Driver kAlmo{
    .id = families::almo,
    .scan = {.tick = scanAlmo},
    .online = kAlmoOnline,
};
constexpr Driver kRx3is{
    .id = families::rx3is,
    .scan = {.tick = scanRx3is},
    .online = plainOnline(readRx3isSettings),
};
constexpr Driver kKrt581{
    .id = families::krt581,
    .scan = {.tick = scanKrt581},
    .online = kKrt581Online,
};

// The RX3 AV answers the settings read as an RX3PRO does.
constexpr std::array<Driver, kFamilyCount> kDrivers = {
    withoutReading(0, readPlainSettings), kRx3pro, kVlm,
    withoutReading(3, readPlainSettings), withoutReading(4, readPlainSettings),
    withoutReading(5, readPlainSettings), withoutReading(6, readRx3proSettings),
    kAlmo, kRx3is, kKrt581,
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
