// The documents whose close drops what a person typed: a certificate and a
// calibration procedure. (The panels of settings beside them, the header
// and footer, the user names and the certificate number, are closed as
// their Cancel closes them.)
#pragma once

// Whether closing `panel` would drop entries a person made: the certificate
// once anything on it, on its data or its parameters was changed or a
// reading taken (its close ends the whole session), its parameters and a
// calibration procedure once changed.
bool closeDropsEntries(int panel);
