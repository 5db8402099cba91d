// What a localised text is and where it goes: one text of a panel or menu
// bar, and the texts of one panel or menu bar with the handle variable it
// is loaded into. The builders below write one text each.
#pragma once

#include <cstdint>
#include <span>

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

// The texts of one panel or menu bar, and the handle variable it is loaded
// into. A null handle means nothing is set.
struct Localisation {
    const std::int32_t* handle;
    std::span<const PanelText> texts;
};

inline constexpr Localisation kNoTexts{nullptr, {}};

namespace paneltext {

constexpr PanelText menu(int id, int caption) { return {TextTarget::MenuName, id, TextSource::Caption, caption, nullptr, 0, 0}; }
constexpr PanelText fixedMenu(int id, const char* text) { return {TextTarget::MenuName, id, TextSource::Fixed, 0, text, 0, 0}; }
constexpr PanelText item(int id, int caption) { return {TextTarget::ItemName, id, TextSource::Caption, caption, nullptr, 0, 0}; }
constexpr PanelText fixedItem(int id, const char* text) { return {TextTarget::ItemName, id, TextSource::Fixed, 0, text, 0, 0}; }
constexpr PanelText unitNameItem(int id, int unit) { return {TextTarget::ItemName, id, TextSource::UnitName, unit, nullptr, 0, 0}; }
constexpr PanelText title(int caption) { return {TextTarget::Title, 0, TextSource::Caption, caption, nullptr, 0, 0}; }
constexpr PanelText fixedTitle(const char* text) { return {TextTarget::Title, 0, TextSource::Fixed, 0, text, 0, 0}; }
constexpr PanelText label(int control, int caption) { return {TextTarget::Label, control, TextSource::Caption, caption, nullptr, 0, 0}; }
constexpr PanelText fixedLabel(int control, const char* text) { return {TextTarget::Label, control, TextSource::Fixed, 0, text, 0, 0}; }
constexpr PanelText textValue(int control, int caption) { return {TextTarget::TextValue, control, TextSource::Caption, caption, nullptr, 0, 0}; }
constexpr PanelText textBox(int control, int caption) { return {TextTarget::TextBox, control, TextSource::Caption, caption, nullptr, 0, 0}; }
// A ring item whose value is its index, so that every item can be chosen
// by its value.
constexpr PanelText ringItem(int ring, int index, int caption) { return {TextTarget::RingItem, ring, TextSource::Caption, caption, nullptr, index, index}; }

}  // namespace paneltext
