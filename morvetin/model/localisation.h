// Panel localisation: puts the captions of the current language on a panel
// or menu bar that has just been loaded. Each selector names one panel or
// menu bar and the handle variable it is loaded into; the main menu bar
// (selector 0), the main panel (1) and the instrument configuration panel
// (14) take the texts of the family's row (family_texts.h). What each
// selector sets is a table of texts, read by one routine.
#pragma once

#include "morvetin/model/panel_text.h"

inline constexpr int kSelectorCount = 30;
inline constexpr int kMenuBarSelector = 0;
inline constexpr int kMainPanelSelector = 1;
inline constexpr int kConfigurationSelector = 14;

// What `loadPan(selector)` sets with `family` loaded.
Localisation localisationOf(int selector, int family);

// Puts the texts of `selector` on the panel or menu bar its handle variable
// holds, in the current language (`whichLanguage`) and for the loaded
// family (`g_morvefor`). A selector outside 0..29 sets nothing; a control
// or item the loaded resource lacks is skipped.
void loadPan(int selector);
