// The program's resource file in the user-interface model, for shell tests:
// loads it once (every callback it names that the shell does not register
// yet gets a do-nothing stand-in) and opens a family's main window the way
// start-up does.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/shell/language.h"
#include "platform/ui.h"
#include "tests/build_paths.h"
#include "tests/shell/stand_in_callbacks.h"

namespace shelltest {

inline const std::string kResourcePath = buildpaths::resourceFolder() + "/morvetin.uir";

// Main panel and menu bar resource of each family.
inline constexpr std::array<int, 10> kMainPanelFor = {37, 37, 20, 3, 22, 24, 2, 27, 45, 14};
inline constexpr std::array<int, 10> kMenuBarFor = {7, 7, 3, 1, 4, 5, 5, 6, 9, 2};

// Registers the shell's callbacks and stand-ins for the rest, then loads
// the resource file. Returns the loader's error, or "".
inline std::string loadProgramResource()
{
    registerLanguageCallbacks();
    registerStandInCallbacks(kResourcePath);
    return ui::loadResource(kResourcePath);
}

// Loads the resource file once for the whole test program.
inline void ensureProgramResource()
{
    static const std::string error = loadProgramResource();
    ASSERT_EQ(error, "");
}

// Loads the family's main panel into `mainPanel` and its menu bar into
// `mainMenuBar`, with `g_morvefor` set to the family.
inline void openMainWindow(int family)
{
    g_morvefor = static_cast<std::uint8_t>(family);
    mainPanel = ui::loadPanel(0, kMainPanelFor[family]);
    ASSERT_GT(mainPanel, 0) << "no main panel " << kMainPanelFor[family];
    mainMenuBar = ui::loadMenuBar(mainPanel, kMenuBarFor[family]);
    ASSERT_GT(mainMenuBar, 0) << "no menu bar " << kMenuBarFor[family];
}

// The panel each selector's opener loads and the handle variable it loads
// it into (selectors 0, 1 and 14 go by family).
struct Opened {
    int resource;
    std::int32_t* handle;
};

inline const std::map<int, Opened>& panelsBySelector()
{
    static const std::map<int, Opened> panels = {
        {2, {43, &calPanel}},           {4, {31, &certLayoutPanel}},
        {5, {36, &logViewHandle}},      {6, {40, &msFileConvertPanel}},
        {7, {33, &leakTextHandle}},     {8, {34, &logGraphHandle}},
        {9, {8, &rx3CertificateNumberPanel}}, {10, {4, &certParamsPanel}},
        {11, {46, &viewFileHandle}},    {12, {35, &logPanel}},
        {13, {48, &config_rs232}},      {15, {10, &certUserNamePanel}},
        {16, {39, &monitorgraph_handle}}, {17, {6, &certDataPanel}},
        {18, {44, &passwordPanel}},     {19, {12, &passwordEnterPanel}},
        {20, {47, &leakResultPanel}},   {21, {5, &certPanel}},
        {22, {11, &certViewPanel}},     {23, {41, &msPathPanel}},
        {24, {21, &viewFileHandle}},    {25, {32, &leakGraphHandle}},
        {26, {7, &certHFP}},            {27, {42, &modemStatusPanel}},
        {28, {38, &modemPanel}},        {29, {29, &webP}},
    };
    return panels;
}

// The configuration panel that each family's configuration command loads.
inline constexpr std::array<int, 10> kConfigurationPanelFor = {50, 50, 19, 50, 50, 50, 50, 26, 30, 16};

// Opens the main window of `family` and the panel of `selector`, as the
// program has them when it calls loadPan.
inline void openForSelector(int selector, int family)
{
    ui::reset();
    resetPanelHandles();
    modemStatusPanel = 0;
    openMainWindow(family);
    if (selector == kConfigurationSelector) {
        unit_handle = ui::loadPanel(mainPanel, kConfigurationPanelFor[family]);
        ASSERT_GT(unit_handle, 0) << "no panel " << kConfigurationPanelFor[family];
    } else if (auto it = panelsBySelector().find(selector); it != panelsBySelector().end()) {
        *it->second.handle = ui::loadPanel(0, it->second.resource);
        ASSERT_GT(*it->second.handle, 0) << "no panel " << it->second.resource;
    }
}

}  // namespace shelltest
