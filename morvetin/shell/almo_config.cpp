/*
 * Checks the ALMO's alarm limits and logging times as typed, stores them with the resolution, and
 * fills the instrument's history panel. The entries are first gathered into one AlmoSettings,
 * which applySettings then takes into the globals and the configuration image during the patch.
 * Limits are typed and shown in the display unit but kept in bar; `g_conversionFactor` is the
 * number of display units in one bar.
 */
#include "morvetin/shell/almo_config.h"

#include "morvetin/model/config_image.h"
#include "morvetin/model/formats.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/almo_config_controls.h"
#include "morvetin/shell/instrument_config.h"
#include "morvetin/shell/units.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kAlmoHistoryPanel = 25;

// Controls of the history panel.
namespace history {
constexpr int overloads = 5, serial = 6;
}

constexpr int kResolutionBase = 5;
// Each overload is counted twice.
constexpr double kCountsPerOverload = 2.0;

// The settings of the panel, the alarms in bar.
struct AlmoSettings {
    double lowAlarm = 0.0;
    double highAlarm = 0.0;
    LoggingSettings logging;
};

std::int32_t count(int control) { return static_cast<std::int32_t>(ui::numericValue(unit_handle, control)); }
std::int32_t ring(int control) { return ui::ringIndex(unit_handle, control); }

// A limit typed in the display unit, in bar as single precision keeps it.
double limitInBar(int control)
{
    // With a factor of 1000, a typed 2500 becomes 2.5 bar. Narrowing to float here makes the limit
    // in use the same number that setCfgFloat32 writes. The factor must not be zero.
    return static_cast<float>(ui::numericValue(unit_handle, control) / g_conversionFactor);
}

AlmoSettings settingsOfPanel()
{
    return AlmoSettings{limitInBar(almoctl::lowAlarm), limitInBar(almoctl::highAlarm),
                        LoggingSettings{ring(almoctl::autoLog), count(almoctl::interval), ring(almoctl::intervalUnit),
                                        count(almoctl::leakDuration), ring(almoctl::leakUnit)}};
}

std::int64_t seconds(std::int32_t countOfUnits, std::int32_t unit)
{
    // The unit is checked before it indexes `timearray`; anything else counts as 0 seconds.
    // Widening before the multiplication keeps a large count from overflowing 32 bits.
    return isTimeUnit(unit) ? static_cast<std::int64_t>(countOfUnits) * timearray[unit] : 0;
}

// Takes the settings into use and into the image.
void applySettings(const AlmoSettings& s)
{
    g_lowerAlarmLimit = s.lowAlarm;
    g_highAlarmLimit = s.highAlarm;
    setCfgFloat32(cfg::kLowAlarm, static_cast<float>(g_lowerAlarmLimit));
    setCfgFloat32(cfg::kHighAlarm, static_cast<float>(g_highAlarmLimit));
    setCfgDigit(cfg::kResolution, g_resolution);
    useLoggingSettings(s.logging);
}

double overloadCount()
{
    // An index outside the slots shows 0 instead of reading beyond the table. A stored count of 6
    // is shown as 3.
    return g_almoIndex >= 0 && g_almoIndex < kAlmoOverloadSlots ? g_almoOverLoads[g_almoIndex].count / kCountsPerOverload
                                                                : 0.0;
}

}  // namespace

int updateAlmoConfig(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // Equal limits are refused too. Both are still in the display unit here, so no conversion is
    // needed to compare them.
    if (ui::numericValue(unit_handle, almoctl::lowAlarm) >= ui::numericValue(unit_handle, almoctl::highAlarm)) {
        popups::message(msgs[kLowAlarmTitle], msgs[kAlarmsCrossed]);
        // Puts back the low limit in use, converted from bar; the high limit stays as typed.
        ui::setValue(unit_handle, almoctl::lowAlarm, g_lowerAlarmLimit * g_conversionFactor);
        return 1;
    }
    const AlmoSettings settings = settingsOfPanel();
    const LoggingSettings& logging = settings.logging;
    // Compared in seconds because the two may use different units: an interval of 2 in a 60-second
    // unit is 120 and exceeds a duration of 90 single seconds. Equal times pass.
    if (seconds(logging.interval, logging.intervalUnit) > seconds(logging.leakDuration, logging.leakUnit)) {
        popups::message(msgs[kNewConfigurationTitle], msgs[kIntervalTooLong]);
        return 1;
    }
    // Ring position 0 means resolution 5, position 2 means 7. It must be set before the patch,
    // because applySettings writes `g_resolution` and not a field of `settings`.
    g_resolution = ring(almoctl::resolution) + kResolutionBase;
    set_Almoformat(static_cast<float>(g_overLoadPr * g_conversionFactor), g_almoformat);
    if (!patchConfigImage([&settings] { applySettings(settings); })) {
        popups::message(msgs[kOpenFileTitle], withFailureReason(msgs[kOpenFileError]));
        return 1;
    }
    popups::message(msgs[kNewConfigurationTitle], msgs[kDone]);
    return 0;
}

void almohistory(int, int, int)
{
    // The boxes are filled only when openHistoryPanel reports true; otherwise nothing is written
    // to the panel.
    if (openHistoryPanel(ihistoryP, ihistoryPOpen, kAlmoHistoryPanel)) {
        ui::setValue(ihistoryP, history::overloads, overloadCount());
        ui::setValue(ihistoryP, history::serial, g_presentAlmoSerialNo);
    }
}

int exitHistoryalmo(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        ui::discardPanel(ihistoryP);
        // Cleared together with the discard, as openHistoryPanel is given this flag at the next
        // opening.
        ihistoryPOpen = 0;
    }
    return 0;
}
