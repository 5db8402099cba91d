// The panels of the certificates whose close drops what a person typed.
#pragma once

// Whether closing `panel` would drop entries a person made: the certificate
// once anything on it, on its data or its parameters was changed or a
// reading taken (its close ends the whole session), and a calibration
// procedure, the header and footer, the user names or the certificate
// number once changed.
bool closeDropsEntries(int panel);
