// Do-nothing stand-ins for the callbacks a resource file names, so that a
// program part can be loaded and driven without binding the rest.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace shelltest {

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

// Binds a stand-in to every callback name in the resource file at `path`
// that has no callback yet.
inline void registerStandInCallbacks(const std::string& path)
{
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        const std::vector<std::string> words = unquotedWords(line);
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            if (words[i] == "callback") {
                registerStandIn(words[0], words[i + 1]);
            }
        }
    }
}

}  // namespace shelltest
