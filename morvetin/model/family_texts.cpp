/*
 * Pairs the entry numbers of each family's menu bar and panels with text numbers, in constant
 * tables that the sets at the end gather by family. A set names each panel by the address of its
 * handle variable, which a constant can hold, and not by the handle's value. Entry numbers belong
 * to one family's screen, so the same number can stand for different entries in two tables, while
 * a text number means the same text throughout and may serve several entries. The fixed entries
 * carry their text itself in place of a number.
 */
#include "morvetin/model/family_texts.h"

#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"

namespace family {
namespace {

using namespace paneltext;

// ---- the main menu bars ----

constexpr PanelText kRx3ProMenuBar[] = {
    menu(2, 0), item(3, 1), item(5, 2), item(11, 2), item(6, 3), item(12, 3), item(7, 4),
    menu(8, 5), item(9, 6), item(13, 15), item(22, 15), item(14, 8), item(15, 9), item(21, 9), item(16, 10),
    menu(17, 11), menu(18, 12), item(19, 13), item(47, 13), item(20, 14), item(48, 14),
    menu(23, 16), item(24, 17), item(25, 18), item(26, 335),
    menu(27, 21), item(28, 20), item(29, 21), item(31, 22), item(32, 23), item(35, 321), item(34, 25), item(36, 26), item(37, 27),
    menu(46, 28), item(38, 29), item(40, 295), item(41, 297), item(42, 298), item(43, 299), item(44, 300),
};

// Close to the RX3 PRO bar, but without entry 26, and the numbers from 45 up lie one lower: text
// 28 names menu 45 here and menu 46 there, while 46 is here an item with text 13. Copying a row
// between the two bars would therefore name the wrong entry.
constexpr PanelText kKorbeMenuBar[] = {
    menu(2, 0), item(3, 1), item(5, 2), item(11, 2), item(6, 3), item(12, 3), item(7, 4),
    menu(8, 5), item(9, 6), item(13, 15), item(22, 15), item(14, 8), item(15, 9), item(21, 9), item(16, 10),
    menu(17, 11), menu(18, 12), item(19, 13), item(46, 13), item(20, 14), item(47, 14),
    menu(23, 16), item(24, 17), item(25, 18),
    menu(27, 21), item(28, 20), item(29, 21), item(31, 22), item(32, 23), item(35, 321), item(34, 25), item(36, 26), item(37, 27),
    menu(45, 28), item(38, 29), item(40, 295), item(41, 297), item(42, 298), item(43, 299), item(44, 300),
};

// Menu 27 and its items 29 and 31 take texts 357 and 358 here, where the RX3 PRO bar gives them 21
// and 22. Texts 13 and 14 go to one item each, and text 28 is not used.
constexpr PanelText kRx3IsMenuBar[] = {
    menu(2, 0), item(3, 1), item(5, 2), item(11, 2), item(6, 3), item(12, 3), item(7, 4),
    menu(8, 5), item(9, 6), item(13, 15), item(22, 15), item(14, 8), item(15, 9), item(21, 9), item(16, 10),
    menu(17, 11), menu(18, 12), item(19, 13), item(20, 14),
    menu(23, 16), item(24, 17), item(25, 18), item(26, 335),
    item(28, 20), item(32, 23), item(35, 321), item(34, 25), item(36, 26), item(37, 27),
    item(38, 29), item(40, 295), item(41, 297), item(42, 298), item(43, 299), item(44, 300),
    menu(27, 357), item(29, 357), item(31, 358),
};

// Numbered apart from the RX3 bars from early on: text 5 names menu 7 here and menu 8 there, and
// texts 4 and 8 have no entry.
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

// The VLM bar's numbering without items 35, 66 and 67; menu 25 and items 27 and 29 take texts 344
// and 345 instead of 315 and 316.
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

// ---- the main panels ----

constexpr PanelText kRx3ProMainPanel[] = {
    title(31), label(11, 32), label(9, 33), label(10, 34), label(13, 35), label(12, 36), label(14, 37),
};

// Differs from the RX3 PRO panel in its title alone; a label changed in one usually needs the same
// change in the other.
constexpr PanelText kRx3IsMainPanel[] = {
    title(347), label(11, 32), label(9, 33), label(10, 34), label(13, 35), label(12, 36), label(14, 37),
};

// Also the ALMO family's main panel, so an edit here changes both.
constexpr PanelText kVlmMainPanel[] = {
    title(31), label(5, 32), label(3, 33), label(4, 34), label(6, 36), label(7, 37), label(10, 307), label(9, 308),
};

// The labels sit one number below the VLM panel's: text 33 is on label 2 here and on label 3
// there.
constexpr PanelText kKrt581MainPanel[] = {
    title(31), label(2, 33), label(3, 34), label(5, 36), label(6, 37),
};

// ---- the instrument configuration panels ----

constexpr PanelText kRx3ProConfiguration[] = {
    title(173), label(3, 174), label(16, 175), label(7, 176), label(8, 177), label(9, 178), label(10, 179),
    label(4, 180), label(11, 181), label(14, 182), label(6, 184), label(5, 185), label(12, 186), label(13, 187),
    label(2, 188), textValue(17, 183),
};

// The title is text 316, the same as item 29 of the VLM menu bar; ALMO pairs its title and item 29
// in the same way with text 345.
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

}  // namespace

// A constexpr object is local to its source file by default; the extern declarations in the header
// give these sets external linkage, so a new set needs its declaration there too.
constexpr ScreenTexts kResourceTexts{kNoTexts, kNoTexts, kNoTexts};
constexpr ScreenTexts kRx3proTexts{
    {&mainMenuBar, kRx3ProMenuBar}, {&mainPanel, kRx3ProMainPanel}, {&unit_handle, kRx3ProConfiguration}};
constexpr ScreenTexts kVlmTexts{
    {&mainMenuBar, kVlmMenuBar}, {&mainPanel, kVlmMainPanel}, {&unit_handle, kVlmConfiguration}};
// Both panel entries point at the main panel. Their tables agree in all six labels and differ in
// the title, 31 against 312, so a label changed in the shared RX3 PRO table must be changed in the
// configuration table as well, or the configuration command would put the former text back.
constexpr ScreenTexts kKorbeTexts{
    {&mainMenuBar, kKorbeMenuBar}, {&mainPanel, kRx3ProMainPanel}, {&mainPanel, kKorbeConfiguration}};
constexpr ScreenTexts kAlmoTexts{
    {&mainMenuBar, kAlmoMenuBar}, {&mainPanel, kVlmMainPanel}, {&unit_handle, kAlmoConfiguration}};
// The RX3 IS configuration panel sets its own texts.
constexpr ScreenTexts kRx3isTexts{{&mainMenuBar, kRx3IsMenuBar}, {&mainPanel, kRx3IsMainPanel}, kNoTexts};
constexpr ScreenTexts kKrt581Texts{
    {&mainMenuBar, kKrt581MenuBar}, {&mainPanel, kKrt581MainPanel}, {&unit_handle, kKrt581Configuration}};

}  // namespace family
