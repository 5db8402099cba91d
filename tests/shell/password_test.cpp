/*
 * Drives the password change panel and the entry panel through the UI layer and checks what they
 * show, store and let run. The fixture binds the commands '1' to '6' to actions that append their
 * code to one string, which then tells which commands ran and in what order. A test either sets a
 * first password through the menu or puts one straight into the globals, and then acts on the
 * panels. Popups are checked step by step, as popupsShown() returns those shown since its last
 * call.
 */
#include "morvetin/shell/password.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "sim/rx3pro.h"
#include "tests/shell/config_fixture.h"

namespace {

using configtest::ShownPopup;

constexpr int kChangePasswordItem = 28;  // RX3PRO menu bar

// Change panel 44 and entry panel 12.
constexpr int kOldEntry = 4;
constexpr int kNewEntry = 5;
constexpr int kRepeatEntry = 6;
constexpr int kRemoveRing = 7;
constexpr int kChangeOk = 3;
constexpr int kChangeCancel = 2;
constexpr int kEntry = 2;
constexpr int kEntryOk = 4;
constexpr int kEntryCancel = 3;

const ShownPopup kAccessDenied{"Certificate / Cal Procedure Password", "ACCESS DENIED Incorrect Password"};

class Password : public configtest::ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        attach(1, std::make_shared<sim::Rx3Pro>());
        for (char code = '1'; code <= '6'; ++code) {
            // The code is captured by value because the action runs long after the loop has moved
            // on.
            setGuardedAction(code, [this, code] { ran += code; });
        }
    }

    void TearDown() override
    {
        // The actions hold a pointer to this test object, which googletest destroys after the
        // test, so they are unbound while it still exists.
        for (char code = '1'; code <= '6'; ++code) {
            setGuardedAction(code, nullptr);
        }
        ConfigTest::TearDown();
    }

    static void hold(const char* text)
    {
        // strncpy writes no terminator when the text fills kPasswordSize, so bytes of the array
        // past that size get their zero here.
        std::memset(p_passwordValue, 0, sizeof p_passwordValue);
        std::strncpy(p_passwordValue, text, kPasswordSize);
        p_passwordSet = text[0] != 0 ? 1 : 0;
    }

    static void typeInto(int panel, int control, const char* text)
    {
        ui::setText(panel, control, text);
        ui::commit(panel, control);
    }

    // Sets a new password on the change panel when none is held.
    static void setFirstPassword(const char* text)
    {
        ui::selectMenu(mainMenuBar, kChangePasswordItem);
        EXPECT_EQ(ui::activeControl(passwordPanel), kNewEntry);
        typeInto(passwordPanel, kNewEntry, text);
        ui::setText(passwordPanel, kRepeatEntry, text);
        ui::commit(passwordPanel, kChangeOk);
    }

    // Cuts out the whole fixed-size field, zero bytes included, so a comparison also covers what
    // follows a short password.
    static std::string storedPassword() { return storedImage().substr(cfg::kPassword, kPasswordSize); }

    std::string ran;
};

TEST_F(Password, CheckValueStandsForThePasswordAloneAndEarlierTextStillOpens)
{
    char value[kPasswordSize + 1] = {};
    makePasswordCheckValue("Secret", value);
    EXPECT_NE(value[0], 0);
    EXPECT_EQ(std::string(value, kPasswordSize).find("Secret"), std::string::npos);
    EXPECT_TRUE(passwordMatches("Secret", value));
    // Near misses: other case, one letter more, one letter less, and nothing typed.
    for (const char* wrong : {"secret", "Secret1", "Secre", ""}) {
        EXPECT_FALSE(passwordMatches(wrong, value)) << wrong;
    }

    // A value that holds the plain text itself is matched too, with the same care for case and
    // length.
    const char earlier[kPasswordSize + 1] = "secret";
    EXPECT_TRUE(passwordMatches("secret", earlier));
    EXPECT_FALSE(passwordMatches("Secret", earlier));
    EXPECT_FALSE(passwordMatches("secrets", earlier));
}

TEST_F(Password, NewPasswordGuardsTheCommandsUntilItIsTypedRightOnce)
{
    // With no password held the gate runs the action at once and leaves g_password_correct at 0.
    enterPasswordGate('1');
    EXPECT_EQ(ran, "1");
    EXPECT_EQ(g_password_correct, 0);
    const std::string before = storedImage();

    setFirstPassword("Secret");
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Change Password", "Password Updated"}}));
    EXPECT_EQ(storedPassword(), std::string(p_passwordValue, kPasswordSize));
    EXPECT_EQ(storedPassword().find("Secret"), std::string::npos);
    const std::string after = storedImage();
    // The bytes on both sides of the password field, up to kWritten, must be the same as before
    // the change.
    EXPECT_EQ(after.substr(0, cfg::kPassword), before.substr(0, cfg::kPassword));
    EXPECT_EQ(after.substr(cfg::kPassword + kPasswordSize, cfg::kWritten - cfg::kPassword - kPasswordSize),
              before.substr(cfg::kPassword + kPasswordSize, cfg::kWritten - cfg::kPassword - kPasswordSize));
    ui::commit(passwordPanel, kChangeCancel);
    EXPECT_TRUE(popupsShown().empty());

    enterPasswordGate('2');
    typeInto(passwordEnterPanel, kEntry, "secret");
    EXPECT_EQ(popupsShown(), std::vector<ShownPopup>{kAccessDenied});
    EXPECT_FALSE(ui::panelExists(passwordEnterPanel));
    // A refused password leaves the character '0' here, while cancelling below leaves the number
    // 0.
    EXPECT_EQ(certFunction, '0');

    enterPasswordGate('3');
    ui::commit(passwordEnterPanel, kEntryCancel);
    EXPECT_EQ(certFunction, 0);

    enterPasswordGate('4');
    ui::setText(passwordEnterPanel, kEntry, "Secret");
    ui::commit(passwordEnterPanel, kEntryOk);
    EXPECT_EQ(g_password_correct, 1);
    enterPasswordGate('5');
    // Commands 2 and 3 were refused and cancelled; 5 ran without asking again, after the right
    // entry for 4.
    EXPECT_EQ(ran, "145");
    EXPECT_TRUE(popupsShown().empty());
}

TEST_F(Password, ChangeNeedsTheOldPasswordAndRemovingClearsIt)
{
    hold("legacy");
    ui::selectMenu(mainMenuBar, kChangePasswordItem);
    EXPECT_EQ(ui::activeControl(passwordPanel), kOldEntry);

    typeInto(passwordPanel, kOldEntry, "Legacy");
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Change Password", "Incorrect Password entered"}}));
    EXPECT_TRUE(ui::dimmed(passwordPanel, kNewEntry));

    ui::setText(passwordPanel, kOldEntry, "legacy");
    ui::commit(passwordPanel, kChangeOk);
    EXPECT_FALSE(ui::dimmed(passwordPanel, kNewEntry));
    EXPECT_FALSE(ui::dimmed(passwordPanel, kRemoveRing));

    typeInto(passwordPanel, kNewEntry, "Fresh");
    typeInto(passwordPanel, kRepeatEntry, "fresh");
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Password Reenter", "Password reentered not same "}}));
    // A failed repeat empties the repeat entry and leaves the held password in force.
    EXPECT_EQ(ui::textValue(passwordPanel, kRepeatEntry), "");
    EXPECT_STREQ(p_passwordValue, "legacy");

    ui::setRingIndex(passwordPanel, kRemoveRing, 1);
    ui::commit(passwordPanel, kRemoveRing);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Change Password", "Removed "}}));
    EXPECT_EQ(storedPassword(), std::string(kPasswordSize, '\0'));
    EXPECT_EQ(p_passwordSet, 0);
    EXPECT_FALSE(ui::panelExists(passwordPanel));
    // With the password removed, the gate lets a command through unasked again.
    enterPasswordGate('6');
    EXPECT_EQ(ran, "6");
}

TEST_F(Password, LeavingTheChangePanelEarlyChangesNothing)
{
    hold("legacy");
    ui::selectMenu(mainMenuBar, kChangePasswordItem);
    ui::commit(passwordPanel, kChangeCancel);
    EXPECT_EQ(popupsShown(), (std::vector<ShownPopup>{{"Password entry", "Password NOT updated"}}));

    hold("");
    ui::selectMenu(mainMenuBar, kChangePasswordItem);
    typeInto(passwordPanel, kNewEntry, "");
    EXPECT_FALSE(ui::panelExists(passwordPanel));
    EXPECT_TRUE(popupsShown().empty());
    // hold() writes only the globals, so the stored image must still be the initial one after both
    // visits.
    EXPECT_EQ(storedImage(), initialImage);
}

}  // namespace
