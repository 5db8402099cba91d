/*
 * Holds the one pump that an adjustment's waits run on and the test for giving such a wait up; a
 * pump set here stays until it is replaced or reset.
 */
#include "morvetin/shell/zero_span_shared.h"

#include <utility>

#include "morvetin/model/link_state.h"
#include "platform/events.h"

namespace {

constexpr double kPumpStep = 0.05;
std::function<void()> adjustmentPump;

}  // namespace

void setAdjustmentPump(std::function<void()> pump) { adjustmentPump = std::move(pump); }

void resetAdjustmentPump() { adjustmentPump = nullptr; }

void pumpAdjustmentEvents()
{
    // With no pump set, the event loop serves for 0.05 s.
    if (adjustmentPump) {
        adjustmentPump();
    } else {
        events::delayServing(kPumpStep);
    }
}

bool adjustmentEnding() { return events::waitEnding() || unitOnline == 0; }

std::tm today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
