/*
 * Holds the top line's extremes and the reading's flags in file-local structs and publishes them
 * as const references, so other code can read them but has to change them through the setters
 * here. A reset assigns fresh values into the same storage, which keeps those references valid.
 */
#include "morvetin/model/link_state.h"

#include <algorithm>

namespace {

// The top line's maximum and minimum, written only here.
struct TopExtremes {
    double maximum = 0.0;
    double minimum = 0.0;
};

TopExtremes extremes;

// The reading's flags, written only here.
struct ReadingFlags {
    char limit[2] = {' ', 0};
    char range[2] = {' ', 0};
    char lowerLineAlarm[2] = {' ', 0};
};

ReadingFlags flags;

void setFlag(char (&flag)[2], char value)
{
    flag[0] = value;
    flag[1] = '\0';
}

}  // namespace

const double& g_topMax = extremes.maximum;
const double& g_topMin = extremes.minimum;
const char (&limitFlag)[2] = flags.limit;
const char (&rangeFlag)[2] = flags.range;
const char (&g_lowerLineAlarm)[2] = flags.lowerLineAlarm;

void resetLinkState()
{
    linkState = LinkState{};
    extremes = TopExtremes{};
    flags = ReadingFlags{};
}

void resetMaxMin(double value) { extremes.maximum = extremes.minimum = value; }

// Only ever widens, so resetMaxMin must start the run: from the start values 0 and 0, readings 5
// and 7 would leave the minimum at 0.
void keepMaxMin(double reading)
{
    extremes.maximum = std::max(extremes.maximum, reading);
    extremes.minimum = std::min(extremes.minimum, reading);
}

void setMaximum(double value) { extremes.maximum = value; }

void setMinimum(double value) { extremes.minimum = value; }

void setLiveLimitFlag(char flag) { setFlag(flags.limit, flag); }

void setLiveRangeFlag(char flag) { setFlag(flags.range, flag); }

void setLowerLineAlarm(char flag) { setFlag(flags.lowerLineAlarm, flag); }
