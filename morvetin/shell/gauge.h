// The main panel's gauge and its maximum and minimum meters, scaled to
// the instrument's range in the display unit.
#pragma once

// Scales the gauge and the maximum and minimum meters of the main panel to
// the range in the display unit (nothing for a family whose panel keeps its
// own scale, the KRT581).
void upDateGauge();

// Sets the range and precision of the maximum and minimum meters.
void setMeters(double minimum, double maximum, int precision);
