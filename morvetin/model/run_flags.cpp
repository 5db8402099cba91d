/*
 * Keeps the run flags in one file-local object, which other files read through const references
 * and change through the functions below.
 */
#include "morvetin/model/run_flags.h"

namespace {

RunFlags flags;

}  // namespace

const std::int32_t& unitMode = flags.unitMode;
const std::int8_t& loggingOn = flags.loggingOn;
const std::int32_t& displayMode = flags.displayMode;
const std::int32_t& retriesForFail = flags.retriesForFail;

// Assigns into the same object, so the references above stay bound and show the start values.
void resetRunFlags() { flags = RunFlags{}; }

void startLogging() { flags.loggingOn = 1; }

void stopLogging() { flags.loggingOn = 0; }

void setDisplayMode(std::int32_t mode) { flags.displayMode = mode; }

void setUnitMode(std::int32_t mode) { flags.unitMode = mode; }

void countFailedScan() { ++flags.retriesForFail; }

void clearFailedScans() { flags.retriesForFail = 0; }
