/*
 * Runs two small edit panels, one for the certificate user names and one for the certificate
 * number. Opening a panel fills its controls from the settings in memory. OK copies the controls
 * back and hands patchConfigImage a function that puts the new bytes into the configuration image;
 * Cancel closes the panel without writing. The callbacks of the name panel share usernameindex,
 * presentoneselected and usernamechanged, and the last decides whether OK writes the file at all.
 * Controls have to be read before their panel is discarded.
 */
#include "morvetin/certificates/cert_users.h"

#include <algorithm>
#include <cstring>

#include "morvetin/model/config_image.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/procedure_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kUserNamePanelResource = 10;
constexpr int kUserNameSelector = 15;
constexpr int kNumberPanelResource = 8;
constexpr int kNumberSelector = 9;

constexpr int kActiveUserControl = 13;
constexpr int kNumberControl = 3;

constexpr ui::Colour kActiveColour = 0x00FF00;
constexpr ui::Colour kOtherColour = 0xFFFFFF;

// The name boxes by user number; 0 stands for user 1.
constexpr int usertable[kUserNameSlots + 1] = {2, 2, 4, 5, 6, 7, 12, 10, 11, 9, 8};

// Keeps usernameindex usable as an index into usertable: 0 to 10 stay as they are, 12 becomes 10
// and -1 becomes 0.
int activeUser() { return std::clamp<int>(usernameindex, 0, kUserNameSlots); }

// The user number indexes usertable unchecked, so callers pass 0 to kUserNameSlots; user 7, for
// example, is control 10.
void colourUser(int user, ui::Colour colour) { ui::setBackground(certUserNamePanel, usertable[user], colour); }

// Reads the box of the active user, so it has to run while the panel still exists. The buffer is
// cleared first because copy writes no terminator.
void takeActiveUserName()
{
    const std::string name = certNameEntry(certUserNamePanel, usertable[activeUser()]);
    std::memset(cfgCertUserName, 0, sizeof cfgCertUserName);
    name.copy(cfgCertUserName, cfg::kUserNameLength);
}

// Takes the ten boxes into the list and writes them, the active user, the
// certificate number and the Excel path into the image being patched.
void storeUserNames()
{
    // List and image each have their own stride: user 3 is entry 2 of the list, and its bytes in
    // the image start 2 * kUserNameSize after kUserNames.
    for (int user = 1; user <= kUserNameSlots; ++user) {
        const std::string name = certNameEntry(certUserNamePanel, usertable[user]);
        char* slot = certUserNameList[user - 1];
        std::memset(slot, 0, kUserNameSlotSize);
        name.copy(slot, cfg::kUserNameSize);
        setCfgBytes(cfg::kUserNames + cfg::kUserNameSize * (user - 1), slot, cfg::kUserNameSize);
    }
    setCfgByte(cfg::kSelectedUser, usernameindex);
    setCfgBytes(cfg::kCertificateNumber, cfgCertRx3Number, cfg::kCertificateNumberSize + 1);
    setCfgBytes(cfg::kExcelPath, msExcelPath, cfg::kPathSize);
    resetCfgWrittenMark();
}

void closeUserNamePanel()
{
    ui::discardPanel(certUserNamePanel);
    certUserNamePanelOpened = 0;
    usernamechanged = 0;
}

void closeNumberPanel()
{
    rx3CertificateNumberPanelOpened = 0;
    ui::discardPanel(rx3CertificateNumberPanel);
}

void reportNotStored() { popups::message(msgs[kOpenFileTitle], withFailureReason(msgs[kOpenFileError])); }

bool committed(int event) { return event == ui::kEventCommit; }

}  // namespace

// Without a line break find gives npos and the whole text is kept. An empty box gives a name made
// of blanks, not an empty string.
std::string certNameEntry(int panel, int control)
{
    const std::string text = ui::textValue(panel, control);
    return textfmt::field(std::string_view(text).substr(0, text.find('\n')), cfg::kUserNameSize);
}

void certUserName(int, int, int)
{
    if (certUserNamePanelOpened == 1) {
        return;
    }
    certUserNamePanel = ui::loadPanel(mainPanel, kUserNamePanelResource);
    loadPan(kUserNameSelector);
    ui::displayPanel(certUserNamePanel);
    certUserNamePanelOpened = 1;
    usernamechanged = 0;
    // Remembers which box is green, so that certUserNameSelect knows which one to turn back.
    presentoneselected = static_cast<std::int8_t>(usernameindex);
    for (int user = 1; user <= kUserNameSlots; ++user) {
        const char* slot = certUserNameList[user - 1];
        // A stored name may fill all kUserNameSize bytes, so the length is bounded instead of
        // relying on a zero byte within them.
        ui::setText(certUserNamePanel, usertable[user], std::string(slot, strnlen(slot, cfg::kUserNameSize)));
    }
    // Index 0 is shown as user 1, with which it shares control 2.
    ui::setValue(certUserNamePanel, kActiveUserControl, std::max(activeUser(), 1));
    colourUser(activeUser(), kActiveColour);
}

int certUserNameEdited(int, int, int event, int, int)
{
    if (committed(event)) {
        usernamechanged = 1;
    }
    return 0;
}

int certUserNameSelect(int, int, int event, int, int)
{
    if (!committed(event)) {
        return 0;
    }
    usernameindex = static_cast<std::int32_t>(ui::numericValue(certUserNamePanel, kActiveUserControl));
    if (usernameindex == presentoneselected) {
        return 0;
    }
    // The old box turns white before the new one turns green. Going from index 0 to 1 both are
    // control 2, and the other order would leave the active box white.
    colourUser(std::clamp<int>(presentoneselected, 0, kUserNameSlots), kOtherColour);
    colourUser(activeUser(), kActiveColour);
    presentoneselected = static_cast<std::int8_t>(usernameindex);
    usernamechanged = 1;
    return 0;
}

int certNameExit(int, int, int event, int, int)
{
    if (!committed(event)) {
        return 0;
    }
    takeActiveUserName();
    // The file is patched only after a committed edit or a change of the active user. A failure is
    // reported, and the panel closes all the same.
    if (usernamechanged == 1 && !patchConfigImage(storeUserNames)) {
        reportNotStored();
    }
    closeUserNamePanel();
    return 0;
}

int certNameCancel(int, int, int event, int, int)
{
    if (committed(event)) {
        closeUserNamePanel();
    }
    return 0;
}

void rx3CertificateNumber(int, int, int)
{
    if (rx3CertificateNumberPanelOpened == 1) {
        return;
    }
    rx3CertificateNumberPanel = ui::loadPanel(mainPanel, kNumberPanelResource);
    loadPan(kNumberSelector);
    ui::displayPanel(rx3CertificateNumberPanel);
    rx3CertificateNumberPanelOpened = 1;
    ui::setText(rx3CertificateNumberPanel, kNumberControl, cfgCertRx3Number);
}

int certNumberExit(int, int, int event, int, int)
{
    if (!committed(event)) {
        return 0;
    }
    const std::string text = ui::textValue(rx3CertificateNumberPanel, kNumberControl);
    // Clearing the whole buffer keeps the end of a longer earlier number from staying behind a
    // shorter new one.
    std::memset(cfgCertRx3Number, 0, sizeof cfgCertRx3Number);
    std::string_view(text).substr(0, text.find('\n')).copy(cfgCertRx3Number, cfg::kCertificateNumberSize);
    const bool stored = patchConfigImage([] {
        setCfgBytes(cfg::kCertificateNumber, cfgCertRx3Number, cfg::kCertificateNumberSize);
        resetCfgWrittenMark();
    });
    if (!stored) {
        reportNotStored();
    }
    closeNumberPanel();
    return 0;
}

int certNumberCancel(int, int, int event, int, int)
{
    if (committed(event)) {
        closeNumberPanel();
    }
    return 0;
}

void registerCertUserCallbacks()
{
    ui::registerMenuCallback("certUserName", certUserName);
    ui::registerMenuCallback("rx3CertificateNumber", rx3CertificateNumber);
    for (int user = 1; user <= kUserNameSlots; ++user) {
        ui::registerControlCallback("certUserName" + std::to_string(user), certUserNameEdited);
    }
    ui::registerControlCallback("certUserNameSelect", certUserNameSelect);
    ui::registerControlCallback("certNameExit", certNameExit);
    ui::registerControlCallback("certNameCancel", certNameCancel);
    ui::registerControlCallback("certNumberExit", certNumberExit);
    ui::registerControlCallback("certNumberCancel", certNumberCancel);
}
