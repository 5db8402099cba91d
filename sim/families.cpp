#include "sim/families.h"

#include "sim/rx3pro.h"

namespace sim {

namespace {

std::shared_ptr<SimInstrument> makeRx3Pro() { return std::make_shared<Rx3Pro>(false); }
std::shared_ptr<SimInstrument> makeRx3Av() { return std::make_shared<Rx3Pro>(true); }

constexpr Family kFamilies[] = {
    {"rx3pro", "RX3PRO calibrator, framed packets (family 1)", makeRx3Pro},
    {"rx3av", "RX3PRO in altitude and velocity mode (reports family 6)", makeRx3Av},
};

}  // namespace

std::span<const Family> families() { return kFamilies; }

const Family* findFamily(std::string_view name) {
    for (const Family& family : kFamilies)
        if (family.name == name) return &family;
    return nullptr;
}

}  // namespace sim
