/*
 * Evens out the label columns of two graphs by giving the shorter maximum more decimals.
 */
#include "morvetin/records/graph_labels.h"

#include <algorithm>

#include "platform/format.h"
#include "platform/ui.h"

namespace {

constexpr int kLabelDecimals = 3;

// The length of "%s<%f[p3]" of `value`.
int labelLength(double value) { return static_cast<int>(textfmt::real(value, kLabelDecimals).size()); }

}  // namespace

void alignYLabels(int panel, int upperGraph, int lowerGraph, double upperMaximum, double lowerMaximum)
{
    const int upper = labelLength(upperMaximum);
    const int lower = labelLength(lowerMaximum);
    // Maxima 1000 and 10 give "1000.000" and "10.000", 8 and 6 characters, so the lower graph gets
    // 5 decimals.
    ui::setAxisPrecision(panel, upperGraph, ui::Axis::Y, kLabelDecimals + std::max(0, lower - upper));
    ui::setAxisPrecision(panel, lowerGraph, ui::Axis::Y, kLabelDecimals + std::max(0, upper - lower));
}
