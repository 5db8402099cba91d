// The program's folders form layers (docs/architecture.md): a file may
// include its own folder and the folders below it, never one above; the
// modules (a header and its source) form no circle of includes, however
// long; Qt is included only by the run-time. Read from the sources'
// #include lines, so that a new include that breaks the layering fails here
// before it becomes a habit.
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

#include "tests/architecture/source_tree.h"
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

// The folders of the program's sources, below the source tree.
const std::vector<std::string> kSourceTops = {"platform", "morvetin", "sim", "tellux"};

// Paths are held as text relative to the source tree, because the rules compare folders as text
// with the names in kLayers. When `ours` is false, `to` stays as the include line spells it, which
// is the form the Qt rule matches.
struct Include {
    std::string from;  // a source file, relative to the source tree
    std::string to;    // the name it includes
    bool ours;         // `to` is a file of the source tree
};

// Keeps the whole parent path, not its first part: "morvetin/shell/units.cpp" gives
// "morvetin/shell". A folder nested one deeper is a different name, so it needs its own entry in
// kLayers to have a layer.
std::string folderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// A header and its source are one module.
std::string moduleOf(const std::string& path) { return (fs::path(path).parent_path() / fs::path(path).stem()).string(); }

// The position in kLayers is the rank: "platform" is 0, "morvetin/link" is 2, "morvetin/app" is 6.
// Reordering that list therefore changes which includes breaksLayers allows. The match is exact,
// and a folder not listed has no rank at all.
std::optional<std::size_t> layerOf(const std::string& folder)
{
    const auto at = std::find(kLayers.begin(), kLayers.end(), folder);
    if (at == kLayers.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(at - kLayers.begin());
}

bool isSource(const fs::path& path) { return path.extension() == ".h" || path.extension() == ".cpp"; }

// What `name`, included by `from`, names: a file of the source tree (a
// quoted name is looked for beside `from` first, as the compiler does) or
// a header from elsewhere.
Include resolved(const fs::path& root, const std::string& from, const std::string& name, bool quoted)
{
    const fs::path beside = fs::path(from).parent_path() / name;
    // Only a quoted name is tried beside the including file; a name in angle brackets goes
    // straight to the lookup from the root below.
    if (quoted && fs::is_regular_file(root / beside)) {
        // Normalizing matters to the rules: "../shell/keypad.h" included from morvetin/link is
        // joined to "morvetin/link/../shell/keypad.h" and must become "morvetin/shell/keypad.h",
        // or folderOf would return a folder that matches no layer.
        return {from, beside.lexically_normal().string(), true};
    }
    // Names are otherwise looked up from the root of the source tree, the way the sources write
    // "platform/ui.h". What is not found there, such as <string> or <QString>, is kept with `ours`
    // false.
    return {from, name, fs::is_regular_file(root / name)};
}

// Goes line by line without evaluating conditions, so an include in any branch of an `#if` counts.
// A file that cannot be opened gives no includes rather than an error.
std::vector<Include> includesOf(const fs::path& root, const std::string& from)
{
    // The first group is the opening sign, which tells a quoted name from one in angle brackets,
    // and the second is the name. Blanks are allowed around the hash, so "#  include <qglobal.h>"
    // is read too, while a line that starts with `//` does not match.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
    std::vector<Include> includes;
    std::ifstream in(root / from);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_search(line, match, kInclude)) {
            includes.push_back(resolved(root, from, match[2], match[1] == "\""));
        }
    }
    return includes;
}

// Every include of the program's sources below `root`.
std::vector<Include> includesBelow(const fs::path& root)
{
    std::vector<Include> includes;
    for (const std::string& top : kSourceTops) {
        // A recursive iterator throws on a folder that does not exist, and the small trees of the
        // tests hold only some of these folders.
        if (!fs::exists(root / top)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (entry.is_regular_file() && isSource(entry.path())) {
                // The path is made relative to `root` so that the same rules fit the real sources
                // and a temporary tree. The iterator promises no order, so whoever compares whole
                // lists must sort them first.
                const std::vector<Include> found = includesOf(root, fs::relative(entry.path(), root).string());
                includes.insert(includes.end(), found.begin(), found.end());
            }
        }
    }
    return includes;
}

std::vector<Include> programIncludes() { return includesBelow(buildpaths::sourceFolder()); }

std::string shown(const Include& include) { return include.from + " includes " + include.to; }

// An include of the program's own that the layers forbid, or nothing.
std::optional<std::string> breaksLayers(const Include& include)
{
    const std::string from = folderOf(include.from);
    const std::string to = folderOf(include.to);
    // Headers from elsewhere are left to the Qt rule. A folder may include itself even when it has
    // no layer, so this test has to come before the lookups.
    if (!include.ours || from == to) {
        return std::nullopt;
    }
    // Stand-alone folders are settled before the layers are looked up: they are not in kLayers and
    // would otherwise be reported as folders without a layer, even when they include the run-time.
    if (std::find(kStandAlone.begin(), kStandAlone.end(), from) != kStandAlone.end()) {
        return to == "platform" ? std::nullopt : std::optional(shown(include) + ": outside the run-time");
    }
    const std::optional<std::size_t> fromLayer = layerOf(from);
    const std::optional<std::size_t> toLayer = layerOf(to);
    // Both ends need a rank to be compared. A layered file that includes something of sim or
    // tellux ends here as well, since those folders have none.
    if (!fromLayer || !toLayer) {
        return shown(include) + ": a folder without a layer";
    }
    // A larger index is a higher layer: morvetin/link (2) including morvetin/shell (3) is a fault,
    // the reverse is not.
    if (*toLayer > *fromLayer) {
        return shown(include) + ": a layer above";
    }
    return std::nullopt;
}

// Qt's headers: its modules (QtCore, QtWidgets/...), its classes (QString)
// and its lower-case headers (qglobal.h).
bool isQtHeader(const std::string& name)
{
    // The whole name has to match one of three forms, such as "QtWidgets/QWidget", "QString" or
    // "qglobal.h". The standard <queue> does not match, having no ".h".
    static const std::regex kQt(R"re(^(Qt[A-Za-z]*(/.*)?|Q[A-Z]\w*|q[a-z]+\.h)$)re");
    return std::regex_match(name, kQt);
}

std::optional<std::string> includesQt(const Include& include)
{
    // A file of the source tree is never taken for Qt's, whatever its name. The slash in
    // "platform/" keeps a folder whose name merely begins with that word from being exempt.
    if (include.ours || !isQtHeader(include.to) || include.from.starts_with("platform/")) {
        return std::nullopt;
    }
    return shown(include) + ": Qt outside platform";
}

using Uses = std::map<std::string, std::set<std::string>>;

// Turns includes between files into edges between modules. If units.cpp includes keypad.h and
// keypad.cpp includes units.h, no file includes itself in the end, yet the edges units to keypad
// and keypad to units form a circle.
Uses modulesUsed(const std::vector<Include>& includes)
{
    Uses uses;
    for (const Include& include : includes) {
        const std::string from = moduleOf(include.from);
        const std::string to = moduleOf(include.to);
        // A source including its own header would be an edge from a module to itself, so it is
        // dropped. A module that includes nothing of ours gets no key in the map, only a place in
        // other modules' sets.
        if (include.ours && from != to) {
            uses[from].insert(to);
        }
    }
    return uses;
}

// The strongly connected components of the modules' include graph that
// hold more than one module: each is a circle of includes, of any length
// (Tarjan's algorithm).
class Circles {
public:
    // The whole search runs here, and `found` only hands out the result. Starting from each module
    // not yet visited covers parts of the graph that are not connected to each other.
    explicit Circles(const Uses& uses) : uses_(uses)
    {
        for (const auto& [module, used] : uses_) {
            if (!index_.contains(module)) {
                visit(module);
            }
        }
    }
    const std::vector<std::set<std::string>>& found() const { return found_; }

private:
    void visit(const std::string& module)
    {
        // `index_` is the order of first visit, and `low_` the smallest index known to be
        // reachable through modules still on the stack. They start equal and `low_` can only fall.
        index_[module] = low_[module] = next_++;
        stack_.push_back(module);
        onStack_.insert(module);
        // Looked up with `find` because a module that is only included by others has no entry; it
        // is then a component of its own.
        if (const auto used = uses_.find(module); used != uses_.end()) {
            for (const std::string& other : used->second) {
                if (!index_.contains(other)) {
                    visit(other);
                    low_[module] = std::min(low_[module], low_[other]);
                } else if (onStack_.contains(other)) {
                    // Only a module still on the stack can lead back to this one. One already
                    // taken off belongs to a finished component, and counting its index would join
                    // modules that form no circle.
                    low_[module] = std::min(low_[module], index_[other]);
                }
            }
        }
        // Equal numbers mean that nothing below led further back, so this module is the first
        // visited of its component. With keypad (0), reader (1) and units (2) in a circle, units
        // sees keypad and gets 0, reader takes that over, and keypad, still at 0, closes all
        // three.
        if (low_[module] == index_[module]) {
            takeComponent(module);
        }
    }
    void takeComponent(const std::string& root)
    {
        std::set<std::string> component;
        std::string module;
        do {
            // Copied before the pop, as the reference from `back` would not outlive it. `root` is
            // an element of `uses_`, not of the stack, so it stays valid throughout the loop.
            module = stack_.back();
            stack_.pop_back();
            onStack_.erase(module);
            component.insert(module);
        } while (module != root);
        if (component.size() > 1) {
            found_.push_back(component);
        }
    }

    const Uses& uses_;
    std::map<std::string, int> index_;
    std::map<std::string, int> low_;
    std::vector<std::string> stack_;
    std::set<std::string> onStack_;
    int next_ = 0;
    std::vector<std::set<std::string>> found_;
};

std::vector<std::string> circlesOf(const std::vector<Include>& includes)
{
    std::vector<std::string> circles;
    const Uses uses = modulesUsed(includes);
    // `uses` has to be a named variable that outlives this line's search, because Circles keeps a
    // reference to it.
    const Circles found(uses);
    for (const std::set<std::string>& component : found.found()) {
        std::string text = "a circle:";
        for (const std::string& module : component) {
            text += " " + module;
        }
        circles.push_back(text);
    }
    std::sort(circles.begin(), circles.end());
    return circles;
}

// Applies one rule to each include and keeps their order. An include written twice in a file is
// reported twice.
std::vector<std::string> faultsOfEach(const std::vector<Include>& includes,
                                      std::optional<std::string> (*rule)(const Include&))
{
    std::vector<std::string> faults;
    for (const Include& include : includes) {
        if (const std::optional<std::string> fault = rule(include)) {
            faults.push_back(*fault);
        }
    }
    return faults;
}

// Every fault of the includes, by every rule.
std::vector<std::string> faultsOf(const std::vector<Include>& includes)
{
    std::vector<std::string> faults = faultsOfEach(includes, breaksLayers);
    const std::vector<std::string> qt = faultsOfEach(includes, includesQt);
    const std::vector<std::string> circles = circlesOf(includes);
    faults.insert(faults.end(), qt.begin(), qt.end());
    faults.insert(faults.end(), circles.begin(), circles.end());
    return faults;
}

TEST(Layering, NoFolderIncludesAFolderAboveIt)
{
    const std::vector<Include> includes = programIncludes();
    // Every rule holds for an empty list, so a wrong source folder would otherwise let this test
    // pass without reading anything.
    ASSERT_FALSE(includes.empty());
    EXPECT_EQ(faultsOfEach(includes, breaksLayers), std::vector<std::string>{});
}

TEST(Layering, NoModulesIncludeEachOtherInACircle)
{
    EXPECT_EQ(circlesOf(programIncludes()), std::vector<std::string>{});
}

TEST(Layering, OnlyTheRunTimeIncludesQt)
{
    EXPECT_EQ(faultsOfEach(programIncludes(), includesQt), std::vector<std::string>{});
}

std::string including(const std::string& name) { return "#include \"" + name + "\"\n"; }

TEST(Layering, EachRuleFailsOnWhatItForbids)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::vector<std::string> faults;
    };
    const std::string units = "morvetin/shell/units";
    const std::string keypad = "morvetin/shell/keypad";
    const std::string reader = "morvetin/shell/reader";
    // Each case runs all the rules and lists every fault expected, so a rule that reports too much
    // fails here just like one that reports too little.
    const Case cases[] = {
        {"a lower layer and the own module",
         {{units + ".cpp", including(units + ".h") + including("morvetin/model/state.h") + "#include <string>\n"},
          {units + ".h", ""},
          {"morvetin/model/state.h", including("platform/ui.h")},
          {"platform/ui.h", "#include <QString>\n#include <QtWidgets/QWidget>\n"}},
         {}},
        {"a layer above",
         {{"morvetin/link/dispatcher.cpp", including(keypad + ".h")}, {keypad + ".h", ""}},
         {"morvetin/link/dispatcher.cpp includes morvetin/shell/keypad.h: a layer above"}},
        {"the run-time including the program",
         {{"platform/ui.cpp", including("morvetin/model/texts.h")}, {"morvetin/model/texts.h", ""}},
         {"platform/ui.cpp includes morvetin/model/texts.h: a layer above"}},
        {"stand-alone programs",
         {{"sim/vlm.cpp", including("platform/clock.h") + including("morvetin/model/texts.h")},
          {"tellux/link.cpp", including("sim/frame.h")},
          {"platform/clock.h", ""},
          {"sim/frame.h", ""},
          {"morvetin/model/texts.h", ""}},
         {"sim/vlm.cpp includes morvetin/model/texts.h: outside the run-time",
          "tellux/link.cpp includes sim/frame.h: outside the run-time"}},
        {"a folder without a layer",
         {{"morvetin/extra/a.cpp", including("platform/ui.h")}, {"platform/ui.h", ""}},
         {"morvetin/extra/a.cpp includes platform/ui.h: a folder without a layer"}},
        {"two modules",
         {{units + ".cpp", including(keypad + ".h")}, {keypad + ".cpp", including(units + ".h")}, {units + ".h", ""},
          {keypad + ".h", ""}},
         {"a circle: " + keypad + " " + units}},
        {"three modules",
         {{units + ".h", including(keypad + ".h")}, {keypad + ".h", including(reader + ".h")},
          {reader + ".cpp", including(units + ".h")}, {reader + ".h", ""}},
         {"a circle: " + keypad + " " + reader + " " + units}},
        {"a quoted name found beside the file",
         {{"morvetin/link/dispatcher.cpp", including("../shell/keypad.h")}, {keypad + ".h", ""}},
         {"morvetin/link/dispatcher.cpp includes morvetin/shell/keypad.h: a layer above"}},
        {"a chain",
         {{units + ".h", including(keypad + ".h")}, {keypad + ".h", including(reader + ".h")}, {reader + ".h", ""}},
         {}},
        {"Qt in the program",
         {{"morvetin/model/texts.cpp", "#include <QString>\n"},
          {"sim/vlm.cpp", "#include <QtCore/QTimer>\n"},
          {"tellux/main.cpp", "#  include <qglobal.h>\n"}},
         {"morvetin/model/texts.cpp includes QString: Qt outside platform",
          "sim/vlm.cpp includes QtCore/QTimer: Qt outside platform",
          "tellux/main.cpp includes qglobal.h: Qt outside platform"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tree's folder is named after the process alone, so two trees must not exist at once:
        // this one is removed at the end of each round, before the next is written.
        const SourceTree tree(c.files);
        std::vector<std::string> faults = faultsOf(includesBelow(tree.root()));
        std::vector<std::string> expected = c.faults;
        // Faults come grouped by rule and, within a rule, in the order the folders were walked;
        // sorting both sides leaves only their content to compare.
        std::sort(faults.begin(), faults.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(faults, expected);
    }
}

}  // namespace
