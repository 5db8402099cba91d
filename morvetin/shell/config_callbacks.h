// The callbacks of the instrument configuration panels, the user-defined
// units, the system password and zero and span adjustment, bound by name
// from the resource file.
#pragma once

// Registers them. Called before the resource is loaded.
void registerConfigCallbacks();
