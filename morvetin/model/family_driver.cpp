/*
 * Holds one pointer to the bound driver table, which every lookup by number goes through; a lookup
 * made while the pointer is null aborts the program.
 */
#include "morvetin/model/family_driver.h"

#include <cstdio>
#include <cstdlib>

#include "morvetin/model/shell_state.h"

namespace family {
namespace {

// Borrowed, not copied: the bound array must outlive its use.
const Driver* g_drivers = nullptr;

}  // namespace

void bindDrivers(std::span<const Driver, kFamilyCount> drivers) { g_drivers = drivers.data(); }

void resetDrivers() { g_drivers = nullptr; }

const Driver& driver(int id)
{
    if (g_drivers == nullptr) {
        std::fputs("morvetin: a family's step was asked for before the drivers were bound\n", stderr);
        std::abort();
    }
    return g_drivers[id >= 0 && id < kFamilyCount ? id : 0];
}

const Driver& loadedDriver() { return driver(g_morvefor); }

}  // namespace family
