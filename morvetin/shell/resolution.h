// The VLM's display resolution command, which going online and the unit
// change use to put the VLM at high resolution for a user-defined unit.
#pragma once

// Sends the resolution packet 'S' with the index of ring 12 of the VLM
// configuration panel (`fromPanel` not 0) or with `index` (0 low, 1 normal,
// 2 high), then re-reads the configuration. Does nothing for a family
// without the command (the ALMO).
// Returns 0, or 1 after the popup "Setting Resolution" / "FAILED".
int setNewRes(char fromPanel, char index);
