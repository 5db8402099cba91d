// Above the run-time the program tells instrument families apart only
// through their rows and drivers (and the link by its own wire tables): no
// source line compares the family it talks to, or a record file's, with a
// family. Nor do the rows hide a family under another name: no field, flag
// or value of a row is named for a family, and no source above the run-time
// compares with a value that only one family's row takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/build_paths.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kAboveThePlatform = {"morvetin/model", "morvetin/link", "morvetin/shell",
                                                    "morvetin/records", "morvetin/certificates", "morvetin/app"};

std::string textOf(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string withoutComments(const std::string& code) { return std::regex_replace(code, std::regex("//[^\n]*"), ""); }

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// What the rows tell of the families: their names as code spells them, the
// identifiers of the rows' header that hold one, and the enumerators that
// only one row takes.
struct RowFacts {
    std::set<std::string> names;
    std::vector<std::string> namedForAFamily;
    std::vector<std::string> valuesOfOneFamily;
};

const std::regex kIdentifier(R"(\b[A-Za-z_]\w*\b)");

// The rows' model names in lower case without spaces, and the stem of
// letters and digits that names such as rx3pro and rx3is share. The PC's
// start panel, family 0, is no instrument: "pc" would name too much.
std::set<std::string> familyNames(const std::string& rows)
{
    std::set<std::string> names;
    const std::regex modelName(R"re(\.name = "([^"]*)")re");
    for (std::sregex_iterator it(rows.begin(), rows.end(), modelName), end; it != end; ++it) {
        std::string name = lowered((*it)[1].str());
        std::erase(name, ' ');
        if (name == "pc") {
            continue;
        }
        names.insert(name);
        std::smatch stem;
        if (std::regex_search(name, stem, std::regex("^[a-z]+[0-9]+"))) {
            names.insert(stem.str());
        }
    }
    return names;
}

std::vector<std::string> identifiersHoldingOneOf(const std::string& code, const std::set<std::string>& names)
{
    std::vector<std::string> found;
    for (std::sregex_iterator it(code.begin(), code.end(), kIdentifier), end; it != end; ++it) {
        const std::string lower = lowered(it->str());
        const bool holds = std::any_of(names.begin(), names.end(),
                                       [&](const std::string& name) { return lower.find(name) != std::string::npos; });
        if (holds && std::find(found.begin(), found.end(), it->str()) == found.end()) {
            found.push_back(it->str());
        }
    }
    return found;
}

// The enumerators of `header` that the rows give once. A value given in a
// part that several rows share counts once, as if one family had it.
std::vector<std::string> valuesGivenOnce(const std::string& header, const std::string& rows)
{
    std::vector<std::string> once;
    const std::regex enumeration(R"(enum\s+class\s+\w+[^{;]*\{([^}]*)\})");
    for (std::sregex_iterator it(header.begin(), header.end(), enumeration), end; it != end; ++it) {
        const std::string body = (*it)[1].str();
        for (std::sregex_iterator e(body.begin(), body.end(), kIdentifier); e != end; ++e) {
            const std::regex given("=\\s*(\\w+::)*" + e->str() + "\\b");
            if (std::distance(std::sregex_iterator(rows.begin(), rows.end(), given), end) == 1) {
                once.push_back(e->str());
            }
        }
    }
    return once;
}

// `header` is the text of model/family.h, `rows` of model/family.cpp.
RowFacts readRows(const std::string& header, const std::string& rows)
{
    const std::string code = withoutComments(header);
    const std::string rowCode = withoutComments(rows);
    RowFacts facts;
    facts.names = familyNames(rowCode);
    facts.namedForAFamily = identifiersHoldingOneOf(code, facts.names);
    facts.valuesOfOneFamily = valuesGivenOnce(code, rowCode);
    return facts;
}

RowFacts projectRows()
{
    const fs::path model = fs::path(buildpaths::sourceFolder()) / "morvetin/model";
    return readRows(textOf(model / "family.h"), textOf(model / "family.cpp"));
}

// A comparison with one of `values`, or a switch on one.
std::regex comparisonWithOneOf(const std::vector<std::string>& values)
{
    if (values.empty()) {
        return std::regex("(?!x)x");  // matches nothing
    }
    std::string value = "(";
    for (const std::string& v : values) {
        value += (value.size() > 1 ? "|" : "") + v;
    }
    value += ")";
    return std::regex(R"((==|!=)\s*(\w+::)*)" + value + R"(\b|\b)" + value + R"(\s*(==|!=)|case\s+(\w+::)*)" +
                      value + R"(\b)");
}

bool comparesWithOneOf(const std::string& line, const std::vector<std::string>& values)
{
    return std::regex_search(line, comparisonWithOneOf(values));
}

// Each line of the sources in `folders`, with where it stands.
template <typename Visit>
void forEachSourceLine(const std::vector<std::string>& folders, Visit visit)
{
    const fs::path root = buildpaths::sourceFolder();
    for (const std::string& folder : folders) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            std::ifstream source(entry.path());
            std::string line;
            for (int number = 1; std::getline(source, line); ++number) {
                visit(fs::relative(entry.path(), root).string() + ":" + std::to_string(number) + ": " + line, line);
            }
        }
    }
}

// A family enumerator compared or switched on, one of the family numbers
// compared with a number or switched on, or a file's family asked for.
const std::regex kFamilyComparison(
    R"((==|!=)\s*(families::|family::Id::)|(families::|family::Id::)\w+\s*(==|!=)|case\s+(families::|family::Id::))"
    R"(|(g_morvefor|f_instrumentID|g_talkingto)\s*(==|!=|<=|>=|<|>)\s*[0-9])"
    R"(|[0-9]\s*(==|!=|<=|>=|<|>)\s*(g_morvefor|f_instrumentID|g_talkingto))"
    R"(|(==|!=)\s*k(?!Any)[A-Za-z]+Family\b)"
    R"(|switch\s*\(\s*(g_morvefor|f_instrumentID|g_talkingto)\s*\)|isFileOfFamily\()");

bool comparesAFamily(const std::string& line) { return std::regex_search(line, kFamilyComparison); }

TEST(FamilyRows, TheComparisonIsRecognisedInEachSpelling)
{
    for (const char* line : {"if (g_morvefor == families::vlm) {", "case families::almo:",
                             "return f_instrumentID != 8;", "if (9 == g_talkingto)", "x = id == kSwitchFamily;",
                             "families::krt581 == family", "switch (g_morvefor) {",
                             "if (isFileOfFamily(families::krt581))"}) {
        EXPECT_TRUE(comparesAFamily(line)) << line;
    }
    for (const char* line : {"if (family::loaded().logging == Logging::pcTimed)", "family::driver(f_instrumentID)",
                             "if (id == kAnyFamily)", "g_morvefor = families::rx3pro;"}) {
        EXPECT_FALSE(comparesAFamily(line)) << line;
    }
}

TEST(FamilyRows, NoSourceAboveTheRunTimeComparesAFamily)
{
    forEachSourceLine(kAboveThePlatform, [](const std::string& where, const std::string& line) {
        EXPECT_FALSE(comparesAFamily(line))
            << where << "\n  (read the family's row or call its driver: model/family.h, model/family_driver.h)";
    });
}

// A planted header and rows: a value and a flag named for a family, a line
// whose value one row alone takes, and a readout two rows share.
TEST(FamilyRows, AFamilyUnderAnotherNameIsRecognised)
{
    const std::string header = R"(
        enum class Line : std::uint8_t { framed, textLines, krt581Ascii };  // ALMO text
        enum class Readout : std::uint8_t { none, reading };
        struct Row { Line line; Readout readout; bool krt581Units; bool ownFormat; };  // the almo's own format
    )";
    const std::string rows = R"(
        {.name = "RX3 IS", .line = framed, .readout = none},
        {.name = "ALMO  ", .line = Line::textLines, .readout = reading},  // .line = textLines
        {.name = "KRT581", .line = framed, .readout = Readout::reading},
        {.name = "PC    ", .line = framed, .readout = none},
    )";
    const RowFacts facts = readRows(header, rows);
    EXPECT_EQ(facts.names, (std::set<std::string>{"rx3is", "rx3", "almo", "krt581"}));
    EXPECT_EQ(facts.namedForAFamily, (std::vector<std::string>{"krt581Ascii", "krt581Units"}));
    EXPECT_EQ(facts.valuesOfOneFamily, std::vector<std::string>{"textLines"});
    struct Case {
        const char* line;
        bool compares;
    };
    for (const Case c : {Case{"if (family::loaded().line == family::Line::textLines) {", true},
                         Case{"return row.line != textLines;", true}, Case{"if (Line::textLines == line)", true},
                         Case{"case Line::textLines:", true}, Case{"if (row.line == Line::framed)", false},
                         Case{"if (row.readout == Readout::reading)", false},
                         Case{"const Line line = Line::textLines;", false}, Case{"", false}}) {
        EXPECT_EQ(comparesWithOneOf(c.line, facts.valuesOfOneFamily), c.compares) << c.line;
    }
}

TEST(FamilyRows, NoRowFieldOrValueIsNamedForAFamily)
{
    const RowFacts facts = projectRows();
    EXPECT_GE(facts.names.size(), 7U) << "the rows' model names are read";
    EXPECT_EQ(facts.namedForAFamily, std::vector<std::string>{})
        << "model/family.h: name a field, flag or value for what it means, or make it a driver's step";
}

TEST(FamilyRows, NoSourceAboveTheRunTimeComparesWithAValueOfOneFamily)
{
    const std::regex comparison = comparisonWithOneOf(projectRows().valuesOfOneFamily);
    forEachSourceLine(kAboveThePlatform, [&](const std::string& where, const std::string& line) {
        EXPECT_FALSE(std::regex_search(line, comparison))
            << where << "\n  (a value only one family's row takes is that family in disguise: name the fact it"
            << " stands for, or make it a driver's step)";
    });
}

}  // namespace
