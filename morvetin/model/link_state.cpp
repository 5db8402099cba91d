#include "morvetin/model/link_state.h"

#include <algorithm>

namespace {

// The top line's maximum and minimum, written only here.
struct TopExtremes {
    double maximum = 0.0;
    double minimum = 0.0;
};

TopExtremes extremes;

}  // namespace

const double& g_topMax = extremes.maximum;
const double& g_topMin = extremes.minimum;

void resetLinkState()
{
    linkState = LinkState{};
    extremes = TopExtremes{};
}

void resetMaxMin(double value) { extremes.maximum = extremes.minimum = value; }

void keepMaxMin(double reading)
{
    extremes.maximum = std::max(extremes.maximum, reading);
    extremes.minimum = std::min(extremes.minimum, reading);
}

void setMaximum(double value) { extremes.maximum = value; }

void setMinimum(double value) { extremes.minimum = value; }
