/*
 * Copies the selected unit's row into the live factor and text, once the guard accepts the
 * selection as an index.
 */
#include "morvetin/model/selected_unit.h"

#include <cstring>

#include "morvetin/model/link_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/unit_tables.h"

void applySelectedUnit()
{
    if (!isPressureUnit(g_uomSelected)) {
        return;
    }
    g_conversionFactor = unittextConv[g_uomSelected];
    std::memcpy(g_topUnitText, unittext[g_uomSelected], kUnitTextLength);
    // The copy brings no terminator of its own, so one is set here.
    g_topUnitText[kUnitTextLength] = '\0';
}
