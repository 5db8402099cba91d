// The KRT581's callbacks by name: its panel, configuration and daisy
// chain.
#pragma once

// Binds the unit, bottom-line, configuration and daisy-chain callbacks of
// the KRT581 to their names.
void registerKrt581Callbacks();
