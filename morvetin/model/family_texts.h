// The texts each family puts on its own screens when they are loaded: its
// main menu bar, its main panel and its instrument configuration panel, in
// the loaded language. A family's row points at its set.
#pragma once

#include "morvetin/model/panel_text.h"

namespace family {

struct ScreenTexts {
    Localisation menuBar;
    Localisation mainPanel;
    Localisation configurationPanel;
};

// The resources' own texts, in every language: the PC, FENDAL, TORVIK and
// RX3 AV.
extern const ScreenTexts kResourceTexts;
extern const ScreenTexts kRx3proTexts;
extern const ScreenTexts kVlmTexts;
extern const ScreenTexts kKorbeTexts;
extern const ScreenTexts kAlmoTexts;
extern const ScreenTexts kRx3isTexts;
extern const ScreenTexts kKrt581Texts;

}  // namespace family
