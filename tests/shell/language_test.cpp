/*
 * Checks that a language command from the main menu changes the language in force, redraws the
 * main window in it, and saves the choice in the configuration file of the current family. Each
 * test works in its own temporary directory: useFamily selects the family's file and opens its
 * window, the test then prepares the file, and choose runs the command. useFamily has to come
 * before configFileName is used, because it sets the path. The saved file is compared byte by
 * byte, so a change outside the expected places fails.
 */
#include "morvetin/shell/language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "morvetin/app/program_reset.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/family.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/ui.h"
#include "tests/family_numbers.h"
#include "tests/panel_numbers.h"
#include "tests/shell/ui_fixture.h"

namespace {

// An index into the family's table of roles, not a control number; the control it leads to is
// looked up for each family.
constexpr int kModeTextRole = 21;
constexpr int kRs232Selector = 13;
// Any plain item of every menu bar: the tests bind the commands to it.
constexpr int kCommandItem = 5;

// Ties a command to its row in the text tables, the value expected in whichLanguage. The file
// holds it as a digit character, so row 2 is saved as '2'.
struct Command {
    const char* name;
    int row;
};

constexpr Command kCommands[] = {
    {"setToEnglish", 0}, {"setToTQC", 1},    {"setToGerman", 2},
    {"setToFrench", 3},  {"setToSpanish", 4}, {"setToItialian", 5},
};

class LanguageCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::ensureProgramResource();
        // The test's name in the path keeps tests of this fixture apart when they run at the same
        // time.
        root_ = std::filesystem::temp_directory_path() /
                ("morvetin-language-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier, interrupted run may have left, since one test relies on there
        // being no file.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        files::setRoot(root_);
        ui::reset();
        ui::setStrict(true);
        resetAllProgramState();
    }

    void TearDown() override
    {
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(ui::violations().empty()) << ui::violations().front();
        ui::setStrict(false);
        // The language is global and would otherwise carry over into the next test.
        whichLanguage = 0;
        files::setRoot({});
        std::filesystem::remove_all(root_);
    }

    // Opens the family's main window, localised as start-up leaves it.
    static void useFamily(int family)
    {
        // Starts from an empty user interface, so a test may call this repeatedly for other
        // families or modes.
        ui::reset();
        std::memcpy(CFG_PATH, CFG_PATHS[static_cast<std::size_t>(family)].data(), kCfgPathSize);
        shelltest::openMainWindow(family);
        loadPan(kMainPanelSelector);
        loadPan(kMenuBarSelector);
    }

    // Chooses the command from the main menu bar.
    static void choose(const char* command)
    {
        // Binds the command by name to one fixed item, replacing the binding of the choice before.
        ui::setMenuCallback(mainMenuBar, kCommandItem, command);
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, kCommandItem)) << command;
    }

    static std::vector<std::uint8_t> fileBytes()
    {
        // A missing file reads as no bytes, so it fails a comparison with an expected image
        // instead of stopping the test.
        return files::readWhole(configFileName()).value_or(files::Bytes{});
    }

    static files::Bytes someImage(std::size_t size)
    {
        // The fixed seed gives the same bytes for the same size in every run, so a failure can be
        // repeated.
        std::mt19937 random(571);
        files::Bytes bytes(size);
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        return bytes;
    }

    std::filesystem::path root_;
};

std::string differences(const files::Bytes& before, const files::Bytes& after)
{
    std::string offsets;
    // Covers the common length only, so callers check the sizes separately. Differences at 3 and
    // 17 give " 3 17", which names the bytes in the failure message.
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] != after[i]) {
            offsets += " " + std::to_string(i);
        }
    }
    return offsets;
}

TEST_F(LanguageCommand, ChangesOnlyTheLanguageByteAndByte1451OfTheFamilysFile)
{
    for (const Command& command : kCommands) {
        useFamily(kRx3pro);
        files::Bytes image = someImage(kConfigImageSize);
        // Any value but 0 would do; it lets the test see that the command clears this byte.
        image[cfg::kWritten] = 7;
        ASSERT_TRUE(files::writeWhole(configFileName(), image));
        choose(command.name);
        files::Bytes expected = image;
        expected[cfg::kLanguage] = static_cast<std::uint8_t>('0' + command.row);
        expected[cfg::kWritten] = 0;
        const files::Bytes written = fileBytes();
        EXPECT_EQ(written.size(), expected.size()) << command.name;
        EXPECT_EQ(differences(expected, written), "") << command.name;
        EXPECT_EQ(whichLanguage, command.row) << command.name;
    }
}

TEST_F(LanguageCommand, ShortFileIsCompletedWithBlanks)
{
    useFamily(kRx3pro);
    const files::Bytes start = someImage(100);
    ASSERT_TRUE(files::writeWhole(configFileName(), start));
    choose("setToGerman");
    // The first 100 bytes must be kept and the rest filled with blanks up to the full image size.
    files::Bytes expected(kConfigImageSize, ' ');
    std::copy(start.begin(), start.end(), expected.begin());
    expected[cfg::kLanguage] = '2';
    expected[cfg::kWritten] = 0;
    EXPECT_EQ(fileBytes(), expected);
}

TEST_F(LanguageCommand, UnreadableFileIsNotWrittenAndTheRowStaysInForce)
{
    useFamily(kRx3pro);
    // A known filling shows afterwards that the failed read left the buffer untouched.
    fillConfigImage('x');
    choose("setToSpanish");
    EXPECT_FALSE(files::exists(configFileName()));
    EXPECT_EQ(whichLanguage, 4);
    EXPECT_EQ(std::string(cfg_buffer, sizeof cfg_buffer), std::string(sizeof cfg_buffer, 'x'));
    // The window is in the new language although nothing could be saved.
    EXPECT_EQ(ui::panelTitle(mainPanel), captionText(4, 31));
    EXPECT_EQ(ui::menuName(mainMenuBar, 2), captionText(4, 0));
}

TEST_F(LanguageCommand, AFileThatCannotBeWrittenIsToldAndKeptAsItWas)
{
    useFamily(kRx3pro);
    const files::Bytes image = someImage(kConfigImageSize);
    ASSERT_TRUE(files::writeWhole(configFileName(), image));
    // Drops earlier popups, so that the count below covers the command alone.
    popups::takeShown();
    // The fault is in force just for the command and is lifted before the file is read back.
    files::simulateWriteFault(files::WriteFault::fullDisk);
    choose("setToFrench");
    files::simulateWriteFault(files::WriteFault::none);
    const auto shown = popups::takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.title, messageText(3, 170)) << "told in the new language";
    EXPECT_EQ(shown[0].request.text, std::string(messageText(3, 48)) + "\nNo space left on device")
        << "with the system's own reason";
    // A failed save must not damage the old file: it is still complete, with its old language
    // byte.
    EXPECT_EQ(fileBytes(), image);
    EXPECT_EQ(whichLanguage, 3) << "the row stays in force for the run";
}

TEST_F(LanguageCommand, ModeTextFollowsTheNewRowExceptOnTheVlm)
{
    for (int family = 0; family < kFamilies; ++family) {
        for (int mode : {0, 1}) {
            useFamily(family);
            ASSERT_TRUE(files::writeWhole(configFileName(), someImage(kConfigImageSize)));
            const int modeBox = (*::family::of(family).screens.roles)[kModeTextRole];
            // A text no language contains, so the check can tell a box left alone from one written
            // again.
            ui::setText(mainPanel, modeBox, "as before");
            setUnitMode(mode);
            choose("setToFrench");
            // The VLM keeps its text in both modes; the other families take message 249 for mode 1
            // and 248 for mode 0.
            const std::string expected = family == kVlm ? "as before" : messageText(3, mode == 1 ? 249 : 248);
            EXPECT_EQ(ui::textValue(mainPanel, modeBox), expected) << "family " << family << ", mode " << mode;
        }
    }
    // Pins one text literally, since the comparison above takes its expected value from the same
    // table.
    EXPECT_EQ(std::string(messageText(3, 248)), "visualiser");
}

TEST_F(LanguageCommand, MainWindowChangesAtOnceOtherPanelsWhenReopened)
{
    useFamily(kRx3Is);
    ASSERT_TRUE(files::writeWhole(configFileName(), someImage(kConfigImageSize)));
    config_rs232 = ui::loadPanel(0, kRs232Panel);
    ASSERT_GT(config_rs232, 0);
    loadPan(kRs232Selector);
    choose("setToGerman");
    EXPECT_EQ(ui::panelTitle(mainPanel), captionText(2, 347));
    EXPECT_EQ(ui::label(mainPanel, 11), captionText(2, 32));
    EXPECT_EQ(ui::menuName(mainMenuBar, 2), "Modus");
    // Already open, so it keeps the caption of row 0 that it was given when loaded.
    EXPECT_EQ(ui::panelTitle(config_rs232), captionText(0, 167));
    // Only a panel loaded again and passed through loadPan shows the new language.
    ui::discardPanel(config_rs232);
    config_rs232 = ui::loadPanel(0, kRs232Panel);
    loadPan(kRs232Selector);
    EXPECT_EQ(ui::panelTitle(config_rs232), captionText(2, 167));
}

TEST_F(LanguageCommand, LanguageMenuItselfDoesNothing)
{
    useFamily(kRx3pro);
    const files::Bytes image = someImage(kConfigImageSize);
    ASSERT_TRUE(files::writeWhole(configFileName(), image));
    // This name belongs to the menu and not to a language: neither the file nor the row may
    // change.
    choose("setLanguage");
    EXPECT_EQ(fileBytes(), image);
    EXPECT_EQ(whichLanguage, 0);
}

}  // namespace
