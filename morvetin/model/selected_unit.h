// The step that takes the selected pressure unit into use.
#pragma once

// Takes the text and factor of the selected unit (`g_uomSelected`) into
// `g_topUnitText` and `g_conversionFactor`; a selection outside the unit
// table changes nothing.
void applySelectedUnit();
