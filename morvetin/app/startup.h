// Start-up: the program's entry chooses the instrument family loaded when
// the program last ended (own.cfg), and `startitoff` builds the whole user
// interface for a family from its configuration file. Going online runs
// `startitoff` again when it finds an instrument of another family.
#pragma once

#include <array>

#include "morvetin/model/link_state.h"

inline constexpr char kOwnCfgPath[] = "c:\\morvetin\\own.cfg";

// The Connect/Disconnect button's callback, by which the program knows the
// button: each family's main panel has it under its own number.
inline constexpr char kConnectCallback[] = "RX3_Connection";

// Going online from a Connect press runs: Connect is dimmed until it ends,
// on the main panel and on one built meanwhile for another family.
void showConnecting(bool connecting);
// A modem's dial, which a Connect press ends, shows Connect live meanwhile.
void showDialling(bool dialling);
// No Connect going online.
void resetConnecting();

// Makes the data folder when missing, owner-only, and finishes or undoes
// the saves a crash or kill cut short; the folders outside the root that
// notes name are settled while start-up goes on.
void prepareDataFolder();
// Takes what became of those folders (waiting at most a few seconds from
// the start for one that does not answer), then tells the person, in one
// message, what that start kept for them beside their files and left where
// it was; nothing when it did neither.
void tellWhatStartKept();

// Sets `g_morvefor` from own.cfg. A missing file gives family 1 and is
// created holding it (a failed write is reported); a first byte that is
// not a family digit gives family 1 too.
void loadRememberedFamily();

// Builds the user interface of the family `g_morvefor` holds. `first` is 1
// at program start (serial settings from the file, port opened) and 0 on a
// family change (the serial and modem settings in use are written into the
// new family's file, the port stays as it is).
void startitoff(int first);

// The families' own steps of start-up, bound in their drivers: the
// settings a VLM, ALMO or KRT581 keeps in its configuration file, and the
// KRT581's mode (normal or daisy chain) and model shown last.
void applyVlmSettings();
void applyAlmoSettings();
void applyKrt581Settings();
void showKrt581Mode();
