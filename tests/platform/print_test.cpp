/*
 * Prints texts and a panel with the headless variable set, then compares what landed in the spool
 * folder and in the in-memory record. The fixture points the files root at a temporary folder of
 * its own, so the spool can be read back whole and removed afterwards. Environment, root and
 * record belong to the process, so they are set up before a test and the first two put back after
 * it.
 */
#include "platform/print.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/files.h"
#include "platform/ui.h"

namespace {

namespace fs = std::filesystem;

class PrintHeadless : public ::testing::Test {
protected:
    // Headless even when another test has started the view: no print dialog.
    void SetUp() override
    {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after the setenv below.
        if (const char* headless = std::getenv("MORVETIN_HEADLESS"))
            savedHeadless = headless;
        setenv("MORVETIN_HEADLESS", "1", 1);
        fs::remove_all(root);
        files::setRoot(root);
        print::takePrinted();
    }
    void TearDown() override
    {
        // A variable that was not set before must be removed again; setting it to an empty text
        // would not be the same.
        if (savedHeadless)
            setenv("MORVETIN_HEADLESS", savedHeadless->c_str(), 1);
        else
            unsetenv("MORVETIN_HEADLESS");
        files::setRoot({});
        fs::remove_all(root);
    }

    std::vector<std::string> spooled() const
    {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(root / "spool"))
            names.push_back(entry.path());
        // A folder is listed in no promised order, so the names are sorted. The comparison with
        // the printed order therefore holds only if spool names sort in the order of printing.
        std::sort(names.begin(), names.end());
        std::vector<std::string> texts;
        for (const auto& name : names) {
            std::ifstream in(name, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            texts.push_back(text.str());
        }
        return texts;
    }

    std::optional<std::string> savedHeadless;
    fs::path root = fs::temp_directory_path() / ("print-test-" + std::to_string(getpid()));
};

TEST_F(PrintHeadless, TextsGoToTheSpoolInOrderAndAreRecordedOnce)
{
    ASSERT_TRUE(print::spooling());
    std::vector<std::string> texts;
    // Twelve texts go past nine, where names with plain unpadded numbers would sort 10 before 2.
    // The byte E9 alone is not valid UTF-8, so the texts must pass through as bytes, without
    // conversion.
    for (int i = 0; i < 12; ++i)
        texts.push_back("listing " + std::to_string(i) + " caf\xE9\n");
    for (const auto& text : texts)
        ASSERT_TRUE(print::printText(text));

    EXPECT_EQ(spooled(), texts);
    EXPECT_EQ(print::takePrinted(), texts);
    EXPECT_TRUE(print::takePrinted().empty());
    // Only the owner may enter or read the spool, as printed texts may be private.
    EXPECT_EQ(fs::status(root / "spool").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(PrintHeadless, PanelPrintsAsItsTitleLabelsAndValues)
{
    ASSERT_EQ(ui::loadResourceText("panel 21 \"Graph Print\" size 300 200\n"
                                   "    control 2 numeric \"Maximum\" at 10 10 size 80 20 precision 3\n"
                                   "    control 3 password \"Password\" at 10 40 size 80 20\n"
                                   "    control 4 timer \"\" at 10 70 size 16 16 interval 1.0\n"
                                   "    control 5 button \"Print\" at 10 90 size 80 20\n"
                                   "end\n",
                                   "print-test.uir"),
              "");
    const int panel = ui::loadPanel(0, 21);
    ASSERT_GT(panel, 0);
    // The control's precision of 3 turns 12.5 into "12.500". The password prints as one star for
    // each of its six letters, the button as its label alone, and the timer leaves no line.
    ui::setValue(panel, 2, 12.5);
    ui::setText(panel, 3, "secret");

    ASSERT_TRUE(print::printPanel(panel));
    EXPECT_EQ(print::takePrinted(),
              std::vector<std::string>{"Graph Print\nMaximum: 12.500\nPassword: ******\nPrint\n"});
    // A panel number that was never loaded is refused with false.
    EXPECT_FALSE(print::printPanel(panel + 1000));
    ui::reset();
}

}  // namespace
