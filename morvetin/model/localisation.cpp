#include "morvetin/model/localisation.h"

#include <array>
#include <string_view>

#include "morvetin/model/link_state.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/ui.h"

namespace {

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

// ---- selector 0: the main menu bars ----

constexpr PanelText kRx3ProMenuBar[] = {
    menu(2, 0), item(3, 1), item(5, 2), item(11, 2), item(6, 3), item(12, 3), item(7, 4),
    menu(8, 5), item(9, 6), item(13, 15), item(22, 15), item(14, 8), item(15, 9), item(21, 9), item(16, 10),
    menu(17, 11), menu(18, 12), item(19, 13), item(47, 13), item(20, 14), item(48, 14),
    menu(23, 16), item(24, 17), item(25, 18), item(26, 335),
    menu(27, 21), item(28, 20), item(29, 21), item(31, 22), item(32, 23), item(35, 321), item(34, 25), item(36, 26), item(37, 27),
    menu(46, 28), item(38, 29), item(40, 295), item(41, 297), item(42, 298), item(43, 299), item(44, 300),
};

constexpr PanelText kKorbeMenuBar[] = {
    menu(2, 0), item(3, 1), item(5, 2), item(11, 2), item(6, 3), item(12, 3), item(7, 4),
    menu(8, 5), item(9, 6), item(13, 15), item(22, 15), item(14, 8), item(15, 9), item(21, 9), item(16, 10),
    menu(17, 11), menu(18, 12), item(19, 13), item(46, 13), item(20, 14), item(47, 14),
    menu(23, 16), item(24, 17), item(25, 18),
    menu(27, 21), item(28, 20), item(29, 21), item(31, 22), item(32, 23), item(35, 321), item(34, 25), item(36, 26), item(37, 27),
    menu(45, 28), item(38, 29), item(40, 295), item(41, 297), item(42, 298), item(43, 299), item(44, 300),
};

constexpr PanelText kRx3IsMenuBar[] = {
    menu(2, 0), item(3, 1), item(5, 2), item(11, 2), item(6, 3), item(12, 3), item(7, 4),
    menu(8, 5), item(9, 6), item(13, 15), item(22, 15), item(14, 8), item(15, 9), item(21, 9), item(16, 10),
    menu(17, 11), menu(18, 12), item(19, 13), item(20, 14),
    menu(23, 16), item(24, 17), item(25, 18), item(26, 335),
    item(28, 20), item(32, 23), item(35, 321), item(34, 25), item(36, 26), item(37, 27),
    item(38, 29), item(40, 295), item(41, 297), item(42, 298), item(43, 299), item(44, 300),
    menu(27, 357), item(29, 357), item(31, 358),
};

constexpr PanelText kVlmMenuBar[] = {
    menu(2, 0), item(3, 1), item(5, 2), item(10, 2), item(6, 3), item(11, 3),
    menu(7, 5), item(8, 6), item(12, 15), item(20, 15), item(13, 9), item(19, 9), item(14, 10),
    menu(15, 11), menu(16, 12), item(17, 13), item(18, 14),
    menu(21, 16), item(22, 17), item(23, 18), item(24, 335),
    item(26, 20), item(35, 321), item(37, 25), item(39, 26), item(40, 27),
    item(43, 295), item(44, 297), item(45, 298), item(46, 299), item(47, 300),
    menu(25, 315), item(27, 315), item(29, 316), item(30, 302), item(32, 303), item(34, 305),
    item(66, 33), item(67, 34), unitNameItem(63, 12), unitNameItem(64, 13),
};

constexpr PanelText kAlmoMenuBar[] = {
    menu(2, 0), item(3, 1), item(5, 2), item(10, 2), item(6, 3), item(11, 3),
    menu(7, 5), item(8, 6), item(12, 15), item(20, 15), item(13, 9), item(19, 9), item(14, 10),
    menu(15, 11), menu(16, 12), item(17, 13), item(18, 14),
    menu(21, 16), item(22, 17), item(23, 18), item(24, 335),
    item(26, 20), item(37, 25), item(39, 26), item(40, 27),
    item(43, 295), item(44, 297), item(45, 298), item(46, 299), item(47, 300),
    item(30, 302), item(32, 303), item(34, 305), unitNameItem(63, 12), unitNameItem(64, 13),
    menu(25, 344), item(27, 344), item(29, 345),
};

// The KRT581 bar keeps its set-up names in every language and takes no
// names for its language items.
constexpr PanelText kKrt581MenuBar[] = {
    menu(2, 0), item(3, 1), item(5, 2), item(10, 2), item(6, 3), item(11, 3),
    menu(7, 5), item(8, 6), item(12, 15), item(20, 15), item(13, 9), item(19, 9), item(14, 10),
    menu(15, 11), menu(16, 12), item(17, 13), item(18, 14),
    menu(21, 16), item(22, 17), item(23, 18), item(24, 335),
    item(26, 20), item(30, 23), item(38, 321), item(37, 25), item(39, 26), item(40, 27),
    fixedMenu(25, "KRT581 Set Up"), fixedItem(27, "KRT581 Setup"), fixedItem(29, "KRT581 Configuration"),
};

// ---- selector 1: the main panels ----

constexpr PanelText kRx3ProMainPanel[] = {
    title(31), label(11, 32), label(9, 33), label(10, 34), label(13, 35), label(12, 36), label(14, 37),
};

constexpr PanelText kRx3IsMainPanel[] = {
    title(347), label(11, 32), label(9, 33), label(10, 34), label(13, 35), label(12, 36), label(14, 37),
};

constexpr PanelText kVlmMainPanel[] = {
    title(31), label(5, 32), label(3, 33), label(4, 34), label(6, 36), label(7, 37), label(10, 307), label(9, 308),
};

constexpr PanelText kKrt581MainPanel[] = {
    title(31), label(2, 33), label(3, 34), label(5, 36), label(6, 37),
};

// ---- selector 14: the instrument configuration panels ----

constexpr PanelText kRx3ProConfiguration[] = {
    title(173), label(3, 174), label(16, 175), label(7, 176), label(8, 177), label(9, 178), label(10, 179),
    label(4, 180), label(11, 181), label(14, 182), label(6, 184), label(5, 185), label(12, 186), label(13, 187),
    label(2, 188), textValue(17, 183),
};

constexpr PanelText kVlmConfiguration[] = {
    title(316), fixedLabel(3, "VLM S/No:"), label(9, 182), label(5, 184), label(4, 185), label(7, 186),
    label(8, 187), label(2, 94), label(23, 310), textValue(29, 183),
};

// The KORBE family's configuration command retitles the main panel.
constexpr PanelText kKorbeConfiguration[] = {
    title(312), label(11, 32), label(9, 33), label(10, 34), label(13, 35), label(12, 36), label(14, 37),
};

constexpr PanelText kAlmoConfiguration[] = {
    title(345), fixedLabel(3, "ALMO S/No:"), label(6, 184), label(7, 185), label(2, 94),
};

constexpr PanelText kKrt581Configuration[] = {
    fixedTitle("KRT Configuration"), fixedLabel(3, "KRT581 S/No:"), label(6, 184), label(7, 185), label(2, 94),
};

// ---- the other selectors ----

constexpr PanelText kCalibrationProcedure[] = {
    title(38), label(5, 39), label(6, 41), label(7, 42), label(16, 43), label(11, 44), label(13, 45),
    label(17, 47), label(21, 48), label(8, 53), label(9, 54), label(10, 55), label(26, 56), label(4, 57),
    label(3, 58), label(2, 94), textValue(27, 40), textValue(34, 46), textValue(28, 49), textValue(29, 50),
    textValue(30, 51), textValue(31, 52),
};

constexpr PanelText kCertificateLayout[] = {title(70), label(2, 71), label(4, 72), label(3, 73)};

constexpr PanelText kLogTextView[] = {
    title(74), label(3, 76), label(21, 77), label(22, 78), label(6, 79), label(7, 80), label(12, 81),
    label(20, 82), label(14, 80), label(16, 81), label(5, 83), label(4, 84), label(19, 85), label(10, 86),
    label(9, 87), label(8, 88), label(2, 89), textValue(23, 75),
};

constexpr PanelText kOfficeExport[] = {title(90), label(2, 91), label(3, 92), label(4, 93), label(5, 94)};

constexpr PanelText kLeakTextView[] = {
    title(95), label(10, 96), label(2, 97), label(6, 98), label(11, 99), label(9, 100), label(3, 101),
    label(7, 102), label(5, 103), label(4, 94),
};

constexpr PanelText kLogGraphView[] = {
    title(105), label(16, 106), label(17, 107), label(15, 108), label(3, 109), label(4, 110), label(12, 111),
    label(11, 112), label(10, 113), label(6, 94),
};

constexpr PanelText kCertificateNumber[] = {title(115), label(3, 115), label(4, 117), label(2, 118)};

constexpr PanelText kCertificateParameters[] = {
    title(119), label(14, 120), label(20, 128), label(13, 135), label(12, 94), textValue(30, 123),
    textValue(29, 124), textValue(21, 125), textValue(33, 125), textValue(25, 126), textValue(22, 126),
    textValue(23, 127), textValue(26, 129), textValue(24, 130), textValue(27, 131), textValue(28, 132),
    textValue(31, 133), textValue(32, 134), ringItem(14, 0, 121), ringItem(14, 1, 122),
};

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

constexpr PanelText kModemSettings[] = {
    title(335), label(4, 331), label(6, 337), label(5, 340), label(3, 171), label(8, 336),
    ringItem(6, 0, 339), ringItem(6, 1, 338), ringItem(5, 1, 341), ringItem(5, 0, 342),
};

constexpr PanelText kWebPublishing[] = {
    title(348), label(3, 349), label(4, 350), label(5, 351), label(8, 352), label(11, 353), label(6, 354),
    label(7, 355),
};

constexpr Localisation kNothing{nullptr, {}};

using PerFamily = std::array<Localisation, kFamilyCount>;

// Families 0 PC, 4 FENDAL, 5 TORVIK and 6 RX3 AV keep the resource's texts.
constexpr PerFamily kMenuBars = {
    kNothing, Localisation{&mainMenuBar, kRx3ProMenuBar}, Localisation{&mainMenuBar, kVlmMenuBar},
    Localisation{&mainMenuBar, kKorbeMenuBar}, kNothing, kNothing, kNothing,
    Localisation{&mainMenuBar, kAlmoMenuBar}, Localisation{&mainMenuBar, kRx3IsMenuBar},
    Localisation{&mainMenuBar, kKrt581MenuBar},
};

constexpr PerFamily kMainPanels = {
    kNothing, Localisation{&mainPanel, kRx3ProMainPanel}, Localisation{&mainPanel, kVlmMainPanel},
    Localisation{&mainPanel, kRx3ProMainPanel}, kNothing, kNothing, kNothing,
    Localisation{&mainPanel, kVlmMainPanel}, Localisation{&mainPanel, kRx3IsMainPanel},
    Localisation{&mainPanel, kKrt581MainPanel},
};

// The RX3 IS configuration panel sets its own texts.
constexpr PerFamily kConfigurationPanels = {
    kNothing, Localisation{&unit_handle, kRx3ProConfiguration}, Localisation{&unit_handle, kVlmConfiguration},
    Localisation{&mainPanel, kKorbeConfiguration}, kNothing, kNothing, kNothing,
    Localisation{&unit_handle, kAlmoConfiguration}, kNothing,
    Localisation{&unit_handle, kKrt581Configuration},
};

// Selectors 2..29 but 14, which depends on the family; 3 is not used.
constexpr std::array<Localisation, kSelectorCount> kPanels = {
    kNothing,
    kNothing,
    Localisation{&calPanel, kCalibrationProcedure},
    kNothing,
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
    kNothing,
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

Localisation ofFamily(const PerFamily& table, int family)
{
    return family >= 0 && family < kFamilyCount ? table[family] : kNothing;
}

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
    return {};
}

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
        ui::replaceRingItem(handle, text.id, text.ringItem, words, text.ringValue);
        break;
    }
}

}  // namespace

Localisation localisationOf(int selector, int family)
{
    switch (selector) {
    case kMenuBarSelector:
        return ofFamily(kMenuBars, family);
    case kMainPanelSelector:
        return ofFamily(kMainPanels, family);
    case kConfigurationSelector:
        return ofFamily(kConfigurationPanels, family);
    default:
        return selector >= 0 && selector < kSelectorCount ? kPanels[selector] : kNothing;
    }
}

void loadPan(int selector)
{
    const Localisation localisation = localisationOf(selector, g_morvefor);
    if (localisation.handle == nullptr) {
        return;
    }
    for (const PanelText& text : localisation.texts) {
        put(*localisation.handle, text);
    }
}
