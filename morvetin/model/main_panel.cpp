#include "morvetin/model/main_panel.h"

#include "morvetin/model/shell_state.h"
#include "platform/ui.h"

namespace {

// Rows 4 and 5 (FENDAL, TORVIK) hold 2 in every column, and row 3 (KORBE)
// too but for its online LED; columns 3, 6, 7, 8, 9, 11 and 22 are not used.
constexpr std::array<std::int32_t, kMainPanelRoles> kRx3Panel = {
    5, 11, 12, 0, 9, 10, 0, 0, 0, 0, 26, 0, 2, 3, 4, 6, 7, 8, 16, 17, 19, 13, 0, 18, 27, 15};
constexpr std::array<std::int32_t, kMainPanelRoles> kUnitPanel = {
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
constexpr std::array<std::int32_t, kMainPanelRoles> kKorbePanel = {
    2, 2, 12, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
constexpr std::array<std::int32_t, kMainPanelRoles> kVlmPanel = {
    2, 5, 6, 0, 3, 4, 0, 0, 0, 0, 12, 0, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 0, 8, 18, 11};
constexpr std::array<std::int32_t, kMainPanelRoles> kRx3avPanel = {
    2, 5, 6, 0, 3, 4, 0, 0, 0, 0, 12, 0, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 0, 13, 20, 11};
constexpr std::array<std::int32_t, kMainPanelRoles> kAlmoPanel = {
    2, 5, 6, 0, 3, 4, 0, 0, 0, 0, 12, 0, 13, 13, 13, 13, 13, 18, 13, 13, 13, 13, 0, 8, 20, 11};
constexpr std::array<std::int32_t, kMainPanelRoles> kRx3isPanel = {
    5, 11, 12, 0, 9, 10, 0, 0, 0, 0, 24, 0, 2, 3, 4, 6, 7, 8, 16, 17, 19, 13, 0, 18, 25, 15};
constexpr std::array<std::int32_t, kMainPanelRoles> kKrt581Panel = {
    9, 4, 5, 0, 2, 3, 0, 0, 0, 0, 12, 0, 9, 9, 9, 9, 9, 34, 9, 9, 9, 8, 0, 9, 13, 15};

}  // namespace

const char instrumentText[10][7] = {"PC    ", "RX3PRO", "VLM   ", "KORBE ", "FENDAL",
                                    "TORVIK", "RX3AV ", "ALMO  ", "RX3 IS", "KRT581"};

const char morveversion[10][5] = {"2.03", "2.03", "2.03", "2.03", "2.03", "2.03", "2.03", "2.03", "2.03", "2.03"};

const MainPanelIds mainPBoxID = {
    kRx3Panel, kRx3Panel, kVlmPanel, kKorbePanel, kUnitPanel,
    kUnitPanel, kRx3avPanel, kAlmoPanel, kRx3isPanel, kKrt581Panel,
};

std::int32_t roleControl(int role)
{
    if (g_morvefor >= mainPBoxID.size() || role < 0 || role >= kMainPanelRoles) {
        return 0;
    }
    return mainPBoxID[g_morvefor][static_cast<std::size_t>(role)];
}

bool rx3FamilyLoaded() { return g_morvefor == families::rx3pro || g_morvefor == families::rx3is; }

void clearDisplayBox()
{
    if (g_morvefor >= mainPBoxID.size()) {
        return;
    }
    ui::setText(mainPanel, roleControl(mainrole::display), "\n\n");
}
