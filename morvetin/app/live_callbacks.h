// The callbacks of the live operation, bound by name from the resource file.
#pragma once

// Registers the scan, keypad, mode, unit and bottom-line callbacks and the
// PC logging timers. Called before the resource is loaded.
void registerLiveCallbacks();
