// The instrument families the simulator can play, by the name used on the
// command line. A new family is one more row of the table.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "sim/instrument.h"

namespace sim {

struct Family {
    std::string_view name;
    std::string_view description;
    std::shared_ptr<SimInstrument> (*make)();
    // A daisy chain of that many units on one line; null for a family
    // without one.
    std::shared_ptr<SimInstrument> (*makeChain)(int units);
};

std::span<const Family> families();
// The family of that name, or null.
const Family* findFamily(std::string_view name);

}  // namespace sim
