/*
 * Puts the texts of the current language into a panel or menu bar chosen by a selector number.
 * Constant tables pair each control with a text number, and kPanels pairs each table with the
 * address of the variable that holds its panel's handle. loadPan asks localisationOf for the pair,
 * taking family-dependent screens from the family's own texts, and put then writes the entries one
 * by one with the words textOf finds. The handle variable must be filled before loadPan is called,
 * because it is read at that moment.
 */
#include "morvetin/model/localisation.h"

#include <array>
#include <string_view>

#include "morvetin/model/family.h"
#include "morvetin/model/family_texts.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/ui.h"

namespace {

using namespace paneltext;

// ---- the panels every family shares ----

constexpr PanelText kCalibrationProcedure[] = {
    title(38), label(5, 39), label(6, 41), label(7, 42), label(16, 43), label(11, 44), label(13, 45),
    label(17, 47), label(21, 48), label(8, 53), label(9, 54), label(10, 55), label(26, 56), label(4, 57),
    label(3, 58), label(2, 94), textValue(27, 40), textValue(34, 46), textValue(28, 49), textValue(29, 50),
    textValue(30, 51), textValue(31, 52),
};

// An entry names the control first and the text second: label(2, 71) gives control 2 the words of
// pMsg[71]. A title has no control number, as it belongs to the panel itself.
constexpr PanelText kCertificateLayout[] = {title(70), label(2, 71), label(4, 72), label(3, 73)};

// Texts 80 and 81 each serve two controls (7 and 14, 12 and 16), so rewording one of them changes
// both places.
constexpr PanelText kLogTextView[] = {
    title(74), label(3, 76), label(21, 77), label(22, 78), label(6, 79), label(7, 80), label(12, 81),
    label(20, 82), label(14, 80), label(16, 81), label(5, 83), label(4, 84), label(19, 85), label(10, 86),
    label(9, 87), label(8, 88), label(2, 89), textValue(23, 75),
};

// Text 94 is shared by many of these tables, so a new wording for it has to suit every panel that
// uses it, not just this one.
constexpr PanelText kOfficeExport[] = {title(90), label(2, 91), label(3, 92), label(4, 93), label(5, 94)};

constexpr PanelText kLeakTextView[] = {
    title(95), label(10, 96), label(2, 97), label(6, 98), label(11, 99), label(9, 100), label(3, 101),
    label(7, 102), label(5, 103), label(4, 94),
};

constexpr PanelText kLogGraphView[] = {
    title(105), label(16, 106), label(17, 107), label(15, 108), label(3, 109), label(4, 110), label(12, 111),
    label(11, 112), label(10, 113), label(6, 94),
};

// Text 115 is both the panel's title and the words of control 3.
constexpr PanelText kCertificateNumber[] = {title(115), label(3, 115), label(4, 117), label(2, 118)};

// The ring items come on top of the ring's own label: control 14 is labelled with text 120, while
// its items 0 and 1 take texts 121 and 122.
constexpr PanelText kCertificateParameters[] = {
    title(119), label(14, 120), label(20, 128), label(13, 135), label(12, 94), textValue(30, 123),
    textValue(29, 124), textValue(21, 125), textValue(33, 125), textValue(25, 126), textValue(22, 126),
    textValue(23, 127), textValue(26, 129), textValue(24, 130), textValue(27, 131), textValue(28, 132),
    textValue(31, 133), textValue(32, 134), ringItem(14, 0, 121), ringItem(14, 1, 122),
};

// This table and kRecordGraphView are written through the same handle variable, viewFileHandle,
// under selectors 11 and 24. The selector has to match the panel that is loaded, since the same
// control numbers take different texts: control 3 gets text 138 here and 278 there.
constexpr PanelText kRecordTableView[] = {
    title(137), label(3, 138), label(19, 139), label(20, 140), label(8, 141), label(9, 142), label(16, 143),
    label(21, 144), label(10, 145), label(11, 146), label(17, 148), label(7, 149), label(4, 150),
    label(5, 151), label(6, 152), label(2, 153), label(22, 329),
};

constexpr PanelText kLogSetup[] = {
    title(154), label(10, 155), label(6, 156), label(3, 157), label(7, 162), label(9, 163), label(4, 164),
    label(5, 165), label(2, 166), ringItem(6, 0, 158), ringItem(6, 1, 159), ringItem(3, 0, 160),
    ringItem(3, 1, 161),
};

constexpr PanelText kRs232Settings[] = {
    title(167), label(3, 168), label(2, 169), label(4, 170), label(7, 171), label(6, 172),
};

constexpr PanelText kCertificateUserNames[] = {
    title(189), label(13, 192), label(14, 193), label(3, 194), textBox(15, 190), textBox(16, 191),
};

constexpr PanelText kMonitorGraph[] = {
    title(195), label(10, 196), label(11, 197), label(19, 198), label(12, 196), label(13, 197),
    label(20, 199), label(3, 200), label(4, 201), label(14, 202), label(16, 203), label(15, 204), label(6, 94),
};

constexpr PanelText kCertificateData[] = {
    title(206), label(91, 212), label(96, 213), label(97, 214), label(103, 215), label(95, 216),
    label(94, 217), label(92, 218), label(99, 219), label(90, 220), textValue(124, 207), textValue(125, 208),
    textValue(126, 209), textValue(127, 210), textValue(128, 211),
};

constexpr PanelText kChangePassword[] = {
    title(221), label(4, 222), label(5, 223), label(6, 224), label(3, 225), label(2, 226), label(7, 327),
};

// Text 228 serves as title and as label 2, and text 226 is shared with kChangePassword.
constexpr PanelText kPasswordEntry[] = {title(228), label(2, 228), label(3, 226)};

constexpr PanelText kLeakResult[] = {
    title(230), label(5, 232), label(14, 235), label(9, 236), label(7, 237), label(13, 238), label(12, 239),
    label(11, 240), textValue(17, 231), textValue(18, 233), textValue(2, 234),
};

constexpr PanelText kCertificate[] = {
    title(241), label(2, 243), label(3, 244), label(4, 245), label(5, 246), label(6, 247), label(7, 248),
    label(11, 243), label(12, 248), label(14, 245), label(15, 250), label(17, 252), label(18, 253),
    label(20, 254), label(21, 255), label(13, 256), label(16, 257), label(19, 258), label(22, 94),
    textValue(23, 242), textValue(24, 249), textValue(25, 251),
};

constexpr PanelText kCertificatePreview[] = {title(260), label(3, 94)};

constexpr PanelText kOfficePaths[] = {
    title(262), label(2, 263), label(6, 264), label(5, 265), label(7, 266), label(4, 267), label(3, 268),
};

constexpr PanelText kRecordGraphView[] = {
    title(269), label(12, 270), label(25, 271), label(26, 272), label(24, 273), label(6, 274), label(7, 275),
    label(9, 274), label(10, 275), label(23, 276), label(14, 277), label(3, 278), label(4, 279), label(5, 280),
    label(22, 281), label(11, 94),
};

constexpr PanelText kLeakGraphView[] = {
    title(283), label(8, 284), label(7, 286), label(3, 288), label(4, 289), label(9, 290), label(11, 291),
    label(18, 292), label(5, 94), textValue(21, 285), textValue(22, 287),
};

constexpr PanelText kCertificateHeaderFooter[] = {
    title(321), label(2, 322), label(5, 324), label(3, 323), label(6, 325), label(7, 326), label(4, 94),
};

constexpr PanelText kModemStatus[] = {title(330), label(3, 331), label(2, 333), label(4, 334)};

// The entries of ring 5 are listed with item 1 first; the item number decides the place, not the
// order in the table, so item 0 gets text 342 and item 1 text 341.
constexpr PanelText kModemSettings[] = {
    title(335), label(4, 331), label(6, 337), label(5, 340), label(3, 171), label(8, 336),
    ringItem(6, 0, 339), ringItem(6, 1, 338), ringItem(5, 1, 341), ringItem(5, 0, 342),
};

constexpr PanelText kWebPublishing[] = {
    title(348), label(3, 349), label(4, 350), label(5, 351), label(8, 352), label(11, 353), label(6, 354),
    label(7, 355),
};

// Selectors 2..29 but 14, which depends on the family; 3 is not used.
constexpr std::array<Localisation, kSelectorCount> kPanels = {
    kNoTexts,
    kNoTexts,
    Localisation{&calPanel, kCalibrationProcedure},
    kNoTexts,
    Localisation{&certLayoutPanel, kCertificateLayout},
    Localisation{&logViewHandle, kLogTextView},
    Localisation{&msFileConvertPanel, kOfficeExport},
    Localisation{&leakTextHandle, kLeakTextView},
    Localisation{&logGraphHandle, kLogGraphView},
    Localisation{&rx3CertificateNumberPanel, kCertificateNumber},
    Localisation{&certParamsPanel, kCertificateParameters},
    Localisation{&viewFileHandle, kRecordTableView},
    Localisation{&logPanel, kLogSetup},
    Localisation{&config_rs232, kRs232Settings},
    kNoTexts,
    Localisation{&certUserNamePanel, kCertificateUserNames},
    Localisation{&monitorgraph_handle, kMonitorGraph},
    Localisation{&certDataPanel, kCertificateData},
    Localisation{&passwordPanel, kChangePassword},
    Localisation{&passwordEnterPanel, kPasswordEntry},
    Localisation{&leakResultPanel, kLeakResult},
    Localisation{&certPanel, kCertificate},
    Localisation{&certViewPanel, kCertificatePreview},
    Localisation{&msPathPanel, kOfficePaths},
    Localisation{&viewFileHandle, kRecordGraphView},
    Localisation{&leakGraphHandle, kLeakGraphView},
    Localisation{&certHFP, kCertificateHeaderFooter},
    Localisation{&modemStatusPanel, kModemStatus},
    Localisation{&modemPanel, kModemSettings},
    Localisation{&webP, kWebPublishing},
};

// The caption number is an index into pMsg or unittext, depending on the source, so a table entry
// must stay within the table it refers to. Fixed words are returned as they stand and need no
// number.
std::string_view textOf(const PanelText& text)
{
    switch (text.source) {
    case TextSource::Caption:
        return pMsg[text.caption];
    case TextSource::Fixed:
        return text.fixed;
    case TextSource::UnitName:
        return unittext[text.caption];
    }
    // Reached only by a source outside the listed ones, which then yields an empty text.
    return {};
}

// Several targets share one call: menus and their items are both renamed by setMenuName, and text
// values and text boxes are both filled by setText. A new kind of target needs its own case here,
// or its entries are passed over silently.
void put(int handle, const PanelText& text)
{
    const std::string_view words = textOf(text);
    switch (text.target) {
    case TextTarget::MenuName:
    case TextTarget::ItemName:
        ui::setMenuName(handle, text.id, words);
        break;
    case TextTarget::Title:
        ui::setPanelTitle(handle, words);
        break;
    case TextTarget::Label:
        ui::setLabel(handle, text.id, words);
        break;
    case TextTarget::TextValue:
    case TextTarget::TextBox:
        ui::setText(handle, text.id, words);
        break;
    case TextTarget::RingItem:
        // A ring item is replaced as a whole, so its value is passed along with the new words; a
        // wrong ringValue in the table would change what the ring reports for that item.
        ui::replaceRingItem(handle, text.id, text.ringItem, words, text.ringValue);
        break;
    }
}

}  // namespace

// The three named selectors are answered from the given family's texts before kPanels is looked
// at, because their controls differ between families. The others are plain indexes into kPanels.
Localisation localisationOf(int selector, int family)
{
    switch (selector) {
    case kMenuBarSelector:
        return family::of(family).screens.texts->menuBar;
    case kMainPanelSelector:
        return family::of(family).screens.texts->mainPanel;
    case kConfigurationSelector:
        return family::of(family).screens.texts->configurationPanel;
    default:
        // The range is tested before indexing, so a selector such as -1 gives kNoTexts instead of
        // reading outside the array.
        return selector >= 0 && selector < kSelectorCount ? kPanels[selector] : kNoTexts;
    }
}

// For example, selector 6 finds msFileConvertPanel with kOfficeExport: the title becomes pMsg[90],
// then controls 2 to 5 take texts 91 to 94. Calling it again simply writes the texts anew.
void loadPan(int selector)
{
    const Localisation localisation = localisationOf(selector, g_morvefor);
    // A selector without texts has no handle variable to read, so nothing may be dereferenced
    // below.
    if (localisation.handle == nullptr) {
        return;
    }
    // Entries are applied in table order, so if two addressed the same text of one control the
    // later would win.
    for (const PanelText& text : localisation.texts) {
        put(*localisation.handle, text);
    }
}
