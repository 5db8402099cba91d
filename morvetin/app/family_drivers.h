// Each instrument family's driver: its steps, taken from the layers that
// own them, bound for the whole program.
#pragma once

void bindFamilyDrivers();
