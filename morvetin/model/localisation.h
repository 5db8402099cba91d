// Panel localisation: puts the captions of the current language on a panel
// or menu bar that has just been loaded. Each selector names one panel or
// menu bar and the handle variable it is loaded into; the main menu bar
// (selector 0), the main panel (1) and the instrument configuration panel
// (14) differ per instrument family. What each selector sets is a table of
// texts, read by one routine.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int kSelectorCount = 30;
inline constexpr int kMenuBarSelector = 0;
inline constexpr int kMainPanelSelector = 1;
inline constexpr int kConfigurationSelector = 14;

// What a text is put on, one user-interface operation each.
enum class TextTarget {
    MenuName,   // a menu on the bar
    ItemName,   // a menu item (or a submenu)
    Title,      // the panel's title
    Label,      // a control's label
    TextValue,  // the value of a text message or string control
    TextBox,    // the whole contents of a text box
    RingItem,   // one item of a ring, replaced in place
};

// Where the text comes from.
enum class TextSource {
    Caption,   // `pMsg[caption]` of the current row
    Fixed,     // the same text in every language
    UnitName,  // the name of user-defined unit `caption` (`unittext`)
};

struct PanelText {
    TextTarget target;
    int id;         // control or menu identifier; unused for a title
    TextSource source;
    int caption;    // caption index, or unit number for a unit name
    const char* fixed;
    int ringItem;   // for a ring item: its index and the value it gets
    int ringValue;
};

// The texts of one selector for one family, and the handle variable of the
// panel or menu bar they go on. A null handle means the selector sets
// nothing.
struct Localisation {
    const std::int32_t* handle;
    std::span<const PanelText> texts;
};

// What `loadPan(selector)` sets with `family` loaded.
Localisation localisationOf(int selector, int family);

// Puts the texts of `selector` on the panel or menu bar its handle variable
// holds, in the current language (`whichLanguage`) and for the loaded
// family (`g_morvefor`). A selector outside 0..29 sets nothing; a control
// or item the loaded resource lacks is skipped.
void loadPan(int selector);
