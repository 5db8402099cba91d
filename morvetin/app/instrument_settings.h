// The settings each family reads from an identified instrument before it
// counts as online, one read per family (bound in its driver). Each read
// is a run of exchanges in a fixed order; the first that fails ends it,
// and the instrument stays offline.
#pragma once

// The PC, KORBE, FENDAL and TORVIK, which show no live reading.
bool readPlainSettings();
// The RX3PRO, and the RX3 AV, which answers as one.
bool readRx3proSettings();
// The VLM and the ALMO also put an instrument that shows a user-defined
// unit to bar at high resolution: the program converts.
bool readVlmSettings();
bool readAlmoSettings();
bool readRx3isSettings();
// The KRT581 reads its set-up items too.
bool readKrt581Settings();
