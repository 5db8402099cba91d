/*
 * Scales the gauge and both meters from the range held in the instrument state, converted to the
 * display unit. The meters take their decimals from `topLineDecPlaces`, so the top line's format
 * has to be set before `upDateGauge` runs.
 */
#include "morvetin/shell/gauge.h"

#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "platform/ui.h"

namespace {

constexpr int kKnotsUnit = 14;
constexpr double kVelocitySpan = 600.0;

}  // namespace

void setMeters(double minimum, double maximum, int precision)
{
    for (const int role : {mainrole::maxMeter, mainrole::minMeter}) {
        ui::setRange(mainPanel, roleControl(role), minimum, maximum);
        ui::setPrecision(mainPanel, roleControl(role), precision);
    }
}

void upDateGauge()
{
    const family::Panels& panels = family::loaded().panels;
    if (!panels.scalesGauge) {
        return;
    }
    g_precision = topLineDecPlaces;
    // Judged on the unconverted range: 20 gives 0 decimals, exactly 10 gives 1, and exactly 1
    // gives 2.
    const int gaugePrecision = g_higherPrRange > 10.0 ? 0 : g_higherPrRange > 1.0 ? 1 : 2;
    ui::setPrecision(mainPanel, roleControl(mainrole::gauge), gaugePrecision);
    // In this mode the scale is fixed at -600 to 600 and ignores the pressure range.
    const bool velocity = family::runsInAvMode() && g_uomSelected == kKnotsUnit;
    // The scale reaches up to the overload pressure, but down only to the lower range limit.
    const double maximum = velocity ? kVelocitySpan : g_conversionFactor * g_overLoadPr;
    const double minimum = velocity ? -kVelocitySpan : g_conversionFactor * g_lowerPrRange;
    ui::setRange(mainPanel, roleControl(mainrole::gauge), minimum, maximum);
    ui::setLabel(mainPanel, roleControl(mainrole::gauge), velocity ? "Velocity" : "Pressure");
    setMeters(minimum, maximum, g_precision);
}
