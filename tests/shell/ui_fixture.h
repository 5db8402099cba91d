// The program's resource file in the user-interface model, for shell tests:
// loads it once (every callback it names that the shell does not register
// yet gets a do-nothing stand-in) and opens a family's main window the way
// start-up does.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "morvetin/shell/language.h"
#include "morvetin/shell/panel_handles.h"
#include "morvetin/shell/shell_state.h"
#include "platform/ui.h"
#include "tests/build_paths.h"

namespace shelltest {

inline const std::string kResourcePath = buildpaths::resourceFolder() + "/morvetin.uir";

// Main panel and menu bar resource of each family.
inline constexpr std::array<int, 10> kMainPanelFor = {37, 37, 20, 3, 22, 24, 2, 27, 45, 14};
inline constexpr std::array<int, 10> kMenuBarFor = {7, 7, 3, 1, 4, 5, 5, 6, 9, 2};

// The words of a resource line outside its quoted strings.
inline std::vector<std::string> unquotedWords(const std::string& line)
{
    std::string bare;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (quoted && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
            bare += ' ';
        } else if (!quoted) {
            bare += line[i];
        }
    }
    std::istringstream in(bare);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

inline void registerStandIn(const std::string& lineKind, const std::string& name)
{
    if (ui::hasCallback(name)) {
        return;
    }
    if (lineKind == "panel") {
        ui::registerPanelCallback(name, [](int, int, int, int) { return 0; });
    } else if (lineKind == "control") {
        ui::registerControlCallback(name, [](int, int, int, int, int) { return 0; });
    } else {
        ui::registerMenuCallback(name, [](int, int, int) {});
    }
}

// Registers the shell's callbacks and stand-ins for the rest, then loads
// the resource file. Returns the loader's error, or "".
inline std::string loadProgramResource()
{
    registerLanguageCallbacks();
    std::ifstream file(kResourcePath);
    for (std::string line; std::getline(file, line);) {
        const std::vector<std::string> words = unquotedWords(line);
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            if (words[i] == "callback") {
                registerStandIn(words[0], words[i + 1]);
            }
        }
    }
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

}  // namespace shelltest
