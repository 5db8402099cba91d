#include "morvetin/app/family_drivers.h"

#include <array>

#include "morvetin/app/scan.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/records/monitor_graph.h"
#include "morvetin/records/publish_record.h"

namespace {

using family::Driver;

// The families that show no reading of their own: the PC's start panel,
// KORBE, FENDAL, TORVIK and an RX3PRO in AV mode.
constexpr Driver withoutReading(std::uint8_t id)
{
    return {
        .id = id,
        .scan = {.tick = noScan},
        .live = {.monitorFlags = showNoMonitorFlags, .webReading = readNothingForWeb, .webPart = noWebPart},
    };
}

constexpr Driver kRx3pro{
    .id = families::rx3pro,
    .scan = {.tick = scanRx3},
    .live = {.monitorFlags = showRx3MonitorFlags, .webReading = readDisplayForWeb, .webPart = rx3proWebPart},
};
constexpr Driver kVlm{
    .id = families::vlm,
    .scan = {.tick = scanVlm},
    .live = {.monitorFlags = showNoMonitorFlags, .webReading = readNothingForWeb, .webPart = noWebPart},
};
constexpr Driver kAlmo{
    .id = families::almo,
    .scan = {.tick = scanAlmo},
    .live = {.monitorFlags = showAlmoMonitorFlags, .webReading = readAlmoForWeb, .webPart = almoWebPart},
};
constexpr Driver kRx3is{
    .id = families::rx3is,
    .scan = {.tick = scanRx3},
    .live = {.monitorFlags = showRx3MonitorFlags, .webReading = readDisplayForWeb, .webPart = rx3isWebPart},
};
constexpr Driver kKrt581{
    .id = families::krt581,
    .scan = {.tick = scanKrt581},
    .live = {.monitorFlags = showKrt581MonitorFlags, .webReading = readKrt581ForWeb, .webPart = krt581WebPart},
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
