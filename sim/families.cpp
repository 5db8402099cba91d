/*
 * Keeps one fixed table of instrument families, each row pairing a name with the function that
 * makes its instrument. A caller finds a row by name, or walks them all, and calls its function to
 * get a new instrument. The function for a daisy chain is null in rows without one, so it must be
 * tested before the call.
 */
#include "sim/families.h"

#include "sim/almo.h"
#include "sim/krt581.h"
#include "sim/rx3is.h"
#include "sim/rx3pro.h"
#include "sim/siblings.h"
#include "sim/vlm.h"

namespace sim {

namespace {

// The table holds plain function pointers, which cannot carry constructor arguments, so each
// variant of a class needs a function of its own.
std::shared_ptr<SimInstrument> makeRx3Pro() { return std::make_shared<Rx3Pro>(false); }
std::shared_ptr<SimInstrument> makeRx3Av() { return std::make_shared<Rx3Pro>(true); }
std::shared_ptr<SimInstrument> makeKorbe() { return std::make_shared<SiblingCalibrator>(kKorbeFamily); }
std::shared_ptr<SimInstrument> makeFendal() { return std::make_shared<SiblingCalibrator>(kFendalFamily); }
std::shared_ptr<SimInstrument> makeTorvik() { return std::make_shared<SiblingCalibrator>(kTorvikFamily); }
std::shared_ptr<SimInstrument> makeRx3Is() { return std::make_shared<Rx3Is>(); }
std::shared_ptr<SimInstrument> makeVlm() { return std::make_shared<Vlm>(); }
std::shared_ptr<SimInstrument> makeAlmo() { return std::make_shared<Almo>(); }
std::shared_ptr<SimInstrument> makeKrt581() { return std::make_shared<Krt581>(false); }
std::shared_ptr<SimInstrument> makeKrt581Is() { return std::make_shared<Krt581>(true); }
std::shared_ptr<SimInstrument> makeKrt581Chain(int units) { return std::make_shared<Krt581>(false, units); }
std::shared_ptr<SimInstrument> makeKrt581IsChain(int units) { return std::make_shared<Krt581>(true, units); }

constexpr Family kFamilies[] = {
    {"rx3pro", "RX3PRO calibrator, framed packets (family 1)", makeRx3Pro, nullptr},
    {"rx3av", "RX3PRO in altitude and velocity mode (reports family 6)", makeRx3Av, nullptr},
    {"vlm", "VLM indicator, framed packets (family 2)", makeVlm, nullptr},
    {"korbe", "KORBE unit, framed packets (family 3)", makeKorbe, nullptr},
    {"fendal", "FENDAL unit, framed packets (family 4)", makeFendal, nullptr},
    {"torvik", "TORVIK unit, framed packets (family 5)", makeTorvik, nullptr},
    {"almo", "ALMO pressure module, ASCII lines (family 7)", makeAlmo, nullptr},
    {"rx3is", "RX3 IS calibrator, raw command bytes (family 8)", makeRx3Is, nullptr},
    {"krt581", "KRT581 indicator, ASCII lines (family 9); daisy chain with --chain", makeKrt581, makeKrt581Chain},
    {"krt581is", "KRT581 IS indicator, ASCII lines (family 9); daisy chain with --chain", makeKrt581Is,
     makeKrt581IsChain},
};

}  // namespace

// The span, like the pointer findFamily returns, looks into the table itself, which lives as long
// as the program, so there is nothing to free.
std::span<const Family> families() { return kFamilies; }

const Family* findFamily(std::string_view name) {
    // Names must match exactly, case included.
    for (const Family& family : kFamilies)
        if (family.name == name) return &family;
    return nullptr;
}

}  // namespace sim
