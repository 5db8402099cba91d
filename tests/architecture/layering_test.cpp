// The program's folders form layers (docs/architecture.md): a file may
// include its own folder and the folders below it, never one above; no two
// modules (a header and its source) include each other. Read from the
// sources' #include lines, so that a new include that breaks the layering
// fails here before it becomes a circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/build_paths.h"

namespace {

namespace fs = std::filesystem;

// The program's layers, lowest first.
const std::vector<std::string> kLayers = {
    "platform",        "morvetin/model",        "morvetin/link", "morvetin/shell",
    "morvetin/records", "morvetin/certificates", "morvetin/app",
};

// Stand-alone programs: each sees the run-time and itself only.
const std::vector<std::string> kStandAlone = {"sim", "tellux"};

struct Include {
    std::string from;  // a source file, relative to the source tree
    std::string to;    // the header it names
};

std::string folderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// A header and its source are one module.
std::string moduleOf(const std::string& path) { return (fs::path(path).parent_path() / fs::path(path).stem()).string(); }

std::optional<std::size_t> layerOf(const std::string& folder)
{
    const auto at = std::find(kLayers.begin(), kLayers.end(), folder);
    if (at == kLayers.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(at - kLayers.begin());
}

std::vector<std::string> quotedIncludes(const fs::path& file)
{
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> names;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_search(line, match, kInclude)) {
            names.push_back(match[1]);
        }
    }
    return names;
}

bool isSource(const fs::path& path) { return path.extension() == ".h" || path.extension() == ".cpp"; }

// Every quoted include of the sources below `top`, the program's own
// headers only.
std::vector<Include> includesBelow(const fs::path& root, const std::string& top)
{
    std::vector<Include> includes;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
        if (!entry.is_regular_file() || !isSource(entry.path())) {
            continue;
        }
        const std::string from = fs::relative(entry.path(), root).string();
        for (const std::string& to : quotedIncludes(entry.path())) {
            if (fs::exists(root / to)) {
                includes.push_back({from, to});
            }
        }
    }
    return includes;
}

std::vector<Include> programIncludes()
{
    const fs::path root = buildpaths::sourceFolder();
    std::vector<Include> includes;
    for (const std::string top : {"platform", "morvetin", "sim", "tellux"}) {
        const std::vector<Include> found = includesBelow(root, top);
        includes.insert(includes.end(), found.begin(), found.end());
    }
    return includes;
}

std::string shown(const Include& include) { return include.from + " includes " + include.to; }

// An include the layers forbid, or nothing.
std::optional<std::string> breaksLayers(const Include& include)
{
    const std::string from = folderOf(include.from);
    const std::string to = folderOf(include.to);
    if (from == to) {
        return std::nullopt;
    }
    if (std::find(kStandAlone.begin(), kStandAlone.end(), from) != kStandAlone.end()) {
        return to == "platform" ? std::nullopt : std::optional(shown(include) + ": outside the run-time");
    }
    const std::optional<std::size_t> fromLayer = layerOf(from);
    const std::optional<std::size_t> toLayer = layerOf(to);
    if (!fromLayer || !toLayer) {
        return shown(include) + ": a folder without a layer";
    }
    if (*toLayer > *fromLayer) {
        return shown(include) + ": a layer above";
    }
    return std::nullopt;
}

TEST(Layering, NoFolderIncludesAFolderAboveIt)
{
    const std::vector<Include> includes = programIncludes();
    ASSERT_FALSE(includes.empty());
    std::vector<std::string> broken;
    for (const Include& include : includes) {
        if (const std::optional<std::string> fault = breaksLayers(include)) {
            broken.push_back(*fault);
        }
    }
    EXPECT_EQ(broken, std::vector<std::string>{});
}

// Every pair of modules that include each other, as "a and b", a < b.
std::set<std::string> modulesIncludingEachOther()
{
    std::map<std::string, std::set<std::string>> uses;
    for (const Include& include : programIncludes()) {
        const std::string from = moduleOf(include.from);
        const std::string to = moduleOf(include.to);
        if (from != to) {
            uses[from].insert(to);
        }
    }
    std::set<std::string> pairs;
    for (const auto& [module, used] : uses) {
        for (const std::string& other : used) {
            if (module < other && uses[other].contains(module)) {
                pairs.insert(module + " and " + other);
            }
        }
    }
    return pairs;
}

TEST(Layering, NoTwoModulesIncludeEachOther)
{
    EXPECT_EQ(modulesIncludingEachOther(), std::set<std::string>{});
}

TEST(Layering, TheRuleCatchesWhatItForbids)
{
    struct Case {
        Include include;
        bool allowed;
    };
    const Case cases[] = {
        {{"morvetin/shell/units.cpp", "morvetin/model/shell_state.h"}, true},
        {{"morvetin/link/dispatcher.cpp", "morvetin/shell/keypad.h"}, false},
        {{"platform/ui.cpp", "morvetin/model/texts.h"}, false},
        {{"sim/vlm.cpp", "platform/clock.h"}, true},
        {{"sim/vlm.cpp", "morvetin/model/texts.h"}, false},
        {{"tellux/link.cpp", "sim/frame.h"}, false},
        {{"morvetin/extra/a.cpp", "platform/ui.h"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.include));
        EXPECT_EQ(!breaksLayers(c.include).has_value(), c.allowed);
    }
}

}  // namespace
