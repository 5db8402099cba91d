// The certificate settings panels: user names and the active user, the
// certificate number, the header and footer with their switches and the
// page offset, each stored at its place in the configuration file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvetin/certificates/cert_layout.h"
#include "morvetin/certificates/cert_users.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/startup_state.h"
#include "tests/certificates/procedure_fixture.h"

namespace {

using configtest::ShownPopup;
using proceduretest::ProcedureTest;

// Controls.
constexpr int kUser2Box = 4;
constexpr int kActiveUser = 13;
constexpr int kNamesOk = 3;
constexpr int kNamesCancel = 14;
// Control numbers count within their own panel, so they repeat: 3 is OK among the user names, the
// text box here, the footer box on the next panel and Apply on the layout panel.
constexpr int kNumberBox = 3;
constexpr int kNumberOk = 2;
constexpr int kHeaderBox = 2;
constexpr int kFooterBox = 3;
constexpr int kHeaderInsert = 5;
constexpr int kHeaderFooterUpdate = 7;
constexpr int kOffset = 2;
constexpr int kApply = 3;

// Adds the user names to the procedure fixture and reads results back from the stored
// configuration, so the tests check bytes at their offsets as well as the globals.
class CertSettings : public ProcedureTest {
protected:
    void SetUp() override
    {
        ProcedureTest::SetUp();
        for (int slot = 0; slot < kUserNameSlots; ++slot) {
            // Copies whole slots, padding included, so that the names in memory match the file
            // before a test edits them.
            std::memcpy(certUserNameList[slot], initialImage.data() + cfg::kUserNames + cfg::kUserNameSize * slot,
                        cfg::kUserNameSize);
        }
    }

    // Returns raw bytes, zeros included, which is why expected values holding a zero are built
    // with an explicit length.
    std::string stored(int offset, int width) { return storedImage().substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(width)); }

    void openUserNames() { ASSERT_TRUE(ui::selectMenu(mainMenuBar, proceduretest::kUserNamesItem)); }
};

// The text must not be longer than the width: the difference is unsigned and would wrap to a huge
// count.
std::string padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

TEST_F(CertSettings, UserNamesAndTheActiveUserAreStoredAtTheirOffsets)
{
    openUserNames();
    EXPECT_EQ(ui::background(certUserNamePanel, 2), 0x00FF00u) << "user 1 is active";
    // Longer than both limits: the file slot holds 31 characters, the certificate's user name 30.
    const std::string longName(35, 'N');
    ui::setText(certUserNamePanel, kUser2Box, longName);
    ui::commit(certUserNamePanel, kUser2Box);
    ui::setValue(certUserNamePanel, kActiveUser, 2);
    ui::commit(certUserNamePanel, kActiveUser);
    EXPECT_EQ(ui::background(certUserNamePanel, 2), 0xFFFFFFu);
    EXPECT_EQ(ui::background(certUserNamePanel, kUser2Box), 0x00FF00u);
    // Changed in memory without its own panel, to show that the OK of the user names stores the
    // certificate number too.
    std::strcpy(cfgCertRx3Number, "C-42");
    ui::commit(certUserNamePanel, kNamesOk);

    EXPECT_EQ(certUserNamePanelOpened, 0);
    EXPECT_EQ(std::string(cfgCertUserName), std::string(30, 'N')) << "certificates take the first 30";
    // Slot 1 starts 31 bytes in. The name fills it completely, leaving no room for a terminating
    // zero, so readers have to go by the width.
    EXPECT_EQ(stored(cfg::kUserNames + 31, 31), std::string(31, 'N'));
    EXPECT_EQ(stored(cfg::kUserNames, 31), padded("A.N Other", 31));
    // The selected user is stored as one byte counted from 1, while the slots count from 0.
    EXPECT_EQ(stored(cfg::kSelectedUser, 1), "\x02");
    EXPECT_EQ(stored(cfg::kCertificateNumber, 5), std::string("C-42\0", 5));
    EXPECT_EQ(stored(cfg::kWritten, 1), std::string(1, '\0'));
}

TEST_F(CertSettings, OkWithoutEditTakesTheActiveNameButLeavesTheFile)
{
    std::strcpy(certUserNameList[0], padded("Jane", 31).c_str());
    // An index of 0 names no user; the panel must then show and use the first one.
    usernameindex = 0;
    openUserNames();
    EXPECT_EQ(ui::background(certUserNamePanel, 2), 0x00FF00u) << "user 0 behaves as user 1";
    ui::commit(certUserNamePanel, kNamesOk);
    EXPECT_EQ(std::string(cfgCertUserName), padded("Jane", 30));
    // The name in memory differs from the file, yet without an edit on the panel the OK writes
    // nothing.
    EXPECT_EQ(storedImage(), initialImage);

    openUserNames();
    ui::setValue(certUserNamePanel, kActiveUser, 3);
    ui::commit(certUserNamePanel, kActiveUser);
    ui::commit(certUserNamePanel, kNamesCancel);
    EXPECT_EQ(usernameindex, 3) << "Cancel keeps the selected user in memory";
    // Cancel leaves the name used on certificates alone, although the selection has moved to user
    // 3.
    EXPECT_EQ(std::string(cfgCertUserName), padded("Jane", 30));
    EXPECT_EQ(storedImage(), initialImage);
}

TEST_F(CertSettings, CertificateNumberIsStoredOnEveryOk)
{
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, proceduretest::kCertificateNumberItem));
    ui::setText(rx3CertificateNumberPanel, kNumberBox, "CAL-2026-0001");
    ui::commit(rx3CertificateNumberPanel, kNumberOk);
    EXPECT_STREQ(cfgCertRx3Number, "CAL-2026-0001");
    // 13 characters and the terminating zero.
    EXPECT_EQ(stored(cfg::kCertificateNumber, 14), std::string("CAL-2026-0001\0", 14));
    EXPECT_EQ(rx3CertificateNumberPanelOpened, 0);
}

TEST_F(CertSettings, HeaderKeepsTwoLinesAndFooterFour)
{
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, proceduretest::kHeaderFooterItem));
    ui::setText(certHFP, kHeaderBox, "Line one\nLine two\nLine three");
    // The header's switch is turned on and the footer's left off, which decides below which text
    // reaches memory.
    ui::setValue(certHFP, kHeaderInsert, 1);
    ui::setText(certHFP, kFooterBox, "F1\nF2\nF3\nF4\nF5\nF6");
    ui::commit(certHFP, kHeaderFooterUpdate);

    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Update Header/Footer", "Done"}}));
    EXPECT_EQ(stored(cfg::kInsertHeader, 1), "\x01");
    // The two kept lines are joined by a line feed and closed by a zero, 8 + 1 + 8 + 1 = 18 bytes,
    // and spaces fill the field to 100. The third line is dropped.
    EXPECT_EQ(stored(cfg::kHeaderText, 100), padded(std::string("Line one\nLine two\0", 18), 100));
    EXPECT_EQ(stored(cfg::kInsertFooter, 1), std::string(1, '\0'));
    EXPECT_EQ(stored(cfg::kFooterText, 200), padded(std::string("F1\nF2\nF3\nF4\0", 12), 200));
    EXPECT_STREQ(g_headerText, "Line one\nLine two");
    EXPECT_STREQ(g_footerText, "") << "a footer saved with its switch off stays in the file only";
    EXPECT_EQ(certHFPOpen, 0);
    EXPECT_EQ(joinedLines("one", 2, 100), "one") << "a single line has no line feed";
}

TEST_F(CertSettings, HeaderAndFooterBothNeedTextAndAReadableFile)
{
    struct Case {
        const char* header;
        const char* footer;
        bool configFile;
        ShownPopup popup;
    };
    // The texts are compared exactly, including the space that ends two of them. Both header and
    // footer are required even though no switch is turned on here.
    const Case cases[] = {
        {"", "F", true, {"Save Header", "No text entered "}},
        {"H", "", true, {"Footer", "No text entered"}},
        {"H", "F", false, {"Open configuration File", "Could not open file "}},
    };
    for (const Case& c : cases) {
        if (!c.configFile) {
            // Removed before the panel is opened, so the update has no configuration to read.
            files::remove(configFileName());
        }
        ASSERT_TRUE(ui::selectMenu(mainMenuBar, proceduretest::kHeaderFooterItem));
        ui::setText(certHFP, kHeaderBox, c.header);
        ui::setText(certHFP, kFooterBox, c.footer);
        // Called directly to see the return value, 1 for an update that was refused.
        EXPECT_EQ(certHFUpdate(certHFP, kHeaderFooterUpdate, ui::kEventCommit, 0, 0), 1);
        EXPECT_EQ(popupsShown(), std::vector<ShownPopup>{c.popup});
        EXPECT_EQ(certHFPOpen, 1) << "the panel stays open";
        EXPECT_EQ(files::exists(configFileName()), c.configFile) << "no image written that was not read";
        ui::commit(certHFP, 4);
    }
}

TEST_F(CertSettings, PageOffsetIsStoredOnApply)
{
    ASSERT_TRUE(ui::selectMenu(mainMenuBar, proceduretest::kCertificateLayoutItem));
    EXPECT_EQ(ui::numericValue(certLayoutPanel, kOffset), 4);
    ui::setValue(certLayoutPanel, kOffset, 7);
    ui::commit(certLayoutPanel, kApply);
    EXPECT_EQ(certHeaderOffset, 7);
    // The offset takes a single byte in the file.
    EXPECT_EQ(stored(cfg::kPageOffset, 1), "\x07");
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Header Offset", "Offset has been updated"}}));
    EXPECT_EQ(certLayoutPanelOpen, 0);
}

}  // namespace
