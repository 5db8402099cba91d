// Above the link the program tells instrument families apart only through
// their rows and drivers: no source line compares the family it talks to,
// or a record file's, with a family.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/build_paths.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kAboveTheLink = {"morvetin/shell", "morvetin/records", "morvetin/certificates",
                                                "morvetin/app"};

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

TEST(FamilyRows, NoSourceAboveTheLinkComparesAFamily)
{
    const fs::path root = buildpaths::sourceFolder();
    for (const std::string& folder : kAboveTheLink) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            std::ifstream source(entry.path());
            std::string line;
            for (int number = 1; std::getline(source, line); ++number) {
                EXPECT_FALSE(comparesAFamily(line))
                    << fs::relative(entry.path(), root).string() << ":" << number << ": " << line
                    << "\n  (read the family's row or call its driver: model/family.h, model/family_driver.h)";
            }
        }
    }
}

}  // namespace
