/*
 * Guards a small table of actions with a password and lets the user set, change or remove that
 * password. enterPasswordGate runs an action at once or leaves its code in certFunction while the
 * entry panel is open; checkitnow then checks the typed text and runs the waiting action. The
 * change panel steps through the old, new and repeated entries, with p_passwordCtrl marking the
 * one reached. New values go to the configuration image first and to p_passwordValue only when
 * that succeeds.
 */
#include "morvetin/shell/password.h"

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "morvetin/model/config_image.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/digest.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kEntryPanel = 12;
constexpr int kChangePanel = 44;
constexpr int kEntrySelector = 19;
constexpr int kChangeSelector = 18;

// Controls.
constexpr int kEntry = 2;
constexpr int kOldEntry = 4;
constexpr int kNewEntry = 5;
constexpr int kRepeatEntry = 6;
constexpr int kRemoveRing = 7;
constexpr int kRemove = 1;

// Messages.
constexpr int kAccessTitle = 110;
constexpr int kAccessDenied = 111;
constexpr int kChangeTitle = 112;
constexpr int kPasswordUpdated = 114;
constexpr int kEntryTitle = 115;
constexpr int kNotUpdated = 116;

// The check value: a mark no typed text begins with, a salt, and the start
// of the key derived from the password over that salt.
constexpr char kCheckValueMark = '\x01';
constexpr std::size_t kSaltAt = 1;
constexpr std::size_t kSaltSize = 3;
constexpr std::size_t kKeyAt = kSaltAt + kSaltSize;
// The key gets what the mark and salt leave over: with a 10-byte value, 10 - (1 + 3) = 6 bytes.
// Changing any of these sizes, or the iteration count, makes check values already stored
// unmatchable.
constexpr std::size_t kKeySize = kPasswordSize - kKeyAt;
constexpr int kKeyIterations = 20000;

constexpr char kFirstCode = '1';
constexpr std::size_t kActionCount = 6;
// Slot 0 belongs to code '1' and slot 5 to code '6'. An empty slot is allowed and is skipped when
// its code is run.
std::array<std::function<void()>, kActionCount> guardedActions;

using Held = char[kPasswordSize + 1];

// Views the characters as bytes without copying them, so the text must outlive the span.
std::span<const std::uint8_t> bytesOf(const char* text, std::size_t count)
{
    return {reinterpret_cast<const std::uint8_t*>(text), count};
}

std::vector<std::uint8_t> keyOf(std::string_view password, std::span<const std::uint8_t> salt)
{
    return digest::pbkdf2Sha256(password, salt, kKeyIterations, static_cast<int>(kKeySize));
}

// Compares in a time that does not depend on where the bytes differ.
bool sameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    if (a.size() != b.size()) {
        return false;
    }
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference = static_cast<std::uint8_t>(difference | (a[i] ^ b[i]));
    }
    return difference == 0;
}

// Held& keeps the array type, so sizeof covers all kPasswordSize + 1 bytes; with a plain pointer
// it would give the pointer's size.
void wipe(Held& text) { clearBuf(text, sizeof text, 0); }

// The value of a password entry, at most 10 characters.
void readEntry(int panel, int control, Held& into)
{
    // Clearing first also supplies the terminator, since copy adds none and writes at most
    // kPasswordSize of the kPasswordSize + 1 bytes.
    wipe(into);
    ui::textValue(panel, control).copy(into, kPasswordSize);
}

void makeEntry(int panel, int control)
{
    ui::makePassword(panel, control);
    ui::setMaxLength(panel, control, kPasswordSize);
}

// Maps the code to a slot by subtracting '1': '3' gives slot 2. The idle values fall outside the
// table, '0' giving -1 and 0 giving -49, so they run nothing.
void runGuardedAction(std::int32_t code)
{
    const std::int32_t index = code - kFirstCode;
    if (index >= 0 && index < static_cast<std::int32_t>(kActionCount) && guardedActions[index]) {
        guardedActions[index]();
    }
}

// Writes the full kPasswordSize bytes, because salt and key may contain zero bytes. An all-zero
// value stands for no password.
bool storeHeldValue(const Held& value)
{
    return patchConfigImage([&value] {
        setCfgBytes(cfg::kPassword, value, kPasswordSize);
        resetCfgWrittenMark();
    });
}

void reportNotStored() { popups::message(msgs[kOpenFileTitle], withFailureReason(msgs[kOpenFileError])); }

// ---- the change panel ----

void closeChangePanel()
{
    ui::discardPanel(passwordPanel);
    wipe(p_oldPassword);
    wipe(p_newPassword);
    wipe(p_repeatNewPassword);
}

// Only the entry in use is left undimmed. Password mode and the length limit are applied here
// because changePassword prepares just the old entry.
void moveToEntry(int from, int to)
{
    ui::setDimmed(passwordPanel, from, true);
    ui::setDimmed(passwordPanel, to, false);
    makeEntry(passwordPanel, to);
    ui::setActiveControl(passwordPanel, to);
    p_passwordCtrl = to;
}

void storeNewPassword()
{
    Held value = {};
    makePasswordCheckValue(std::string_view(p_newPassword, strnlen(p_newPassword, kPasswordSize)), value);
    // On failure the function returns before p_passwordValue is touched, so the password held
    // until now stays in force.
    if (!storeHeldValue(value)) {
        reportNotStored();
        return;
    }
    std::memcpy(p_passwordValue, value, sizeof value);
    popups::message(msgs[kChangeTitle], msgs[kPasswordUpdated]);
    p_passwordSet = 1;
    p_passwordUpdated = 1;
}

void removeHeldPassword()
{
    Held none = {};
    if (!storeHeldValue(none)) {
        reportNotStored();
        return;
    }
    wipe(p_passwordValue);
    p_passwordSet = 0;
    popups::message(msgs[kChangeTitle], "Removed ");
}

void leaveChangePanel()
{
    if (p_passwordUpdated == 0) {
        popups::message(msgs[kEntryTitle], msgs[kNotUpdated]);
    }
    closeChangePanel();
}

}  // namespace

// ---- check values ----

void makePasswordCheckValue(std::string_view password, Held& value)
{
    // A fresh salt is drawn on each call, so the same password gives a different value each time.
    // Values must therefore be checked with passwordMatches, not compared with each other.
    const std::vector<std::uint8_t> salt = digest::randomBytes(static_cast<int>(kSaltSize));
    const std::vector<std::uint8_t> key = keyOf(password, salt);
    value[0] = kCheckValueMark;
    std::memcpy(value + kSaltAt, salt.data(), kSaltSize);
    std::memcpy(value + kKeyAt, key.data(), kKeySize);
    value[kPasswordSize] = '\0';
}

bool passwordMatches(std::string_view typed, const Held& held)
{
    // The mark tells the two forms apart. A check value is read with fixed sizes because it may
    // contain zero bytes; a value held as text ends at its first NUL or after kPasswordSize
    // characters.
    if (held[0] == kCheckValueMark) {
        const std::vector<std::uint8_t> key = keyOf(typed, bytesOf(held + kSaltAt, kSaltSize));
        return sameBytes(key, bytesOf(held + kKeyAt, kKeySize));
    }
    return sameBytes(bytesOf(typed.data(), typed.size()), bytesOf(held, strnlen(held, kPasswordSize)));
}

// ---- the gate ----

void resetGuardedActions() { guardedActions = {}; }

// Installing under a code again replaces the earlier action; a code outside '1' to '6' is ignored.
void setGuardedAction(char code, std::function<void()> action)
{
    const int index = code - kFirstCode;
    if (index >= 0 && index < static_cast<int>(kActionCount)) {
        guardedActions[index] = std::move(action);
    }
}

void enterPasswordGate(char code)
{
    // The first byte is enough to tell whether a password is held: a check value starts with the
    // nonzero mark, and an empty value starts with NUL.
    if (p_passwordValue[0] == 0) {
        runGuardedAction(code);
        return;
    }
    // Must be set before checkForPassword, which takes the action to run from certFunction.
    certFunction = code;
    checkForPassword();
}

int checkForPassword()
{
    if (g_password_correct == 1) {
        runGuardedAction(certFunction);
        return 0;
    }
    // A panel that is already open is shown again rather than loaded twice. Since certFunction
    // already holds the newest code, that action is the one that will run.
    if (ui::panelExists(passwordEnterPanel)) {
        ui::displayPanel(passwordEnterPanel);
        return 0;
    }
    passwordEnterPanel = ui::loadPanel(mainPanel, kEntryPanel);
    makeEntry(passwordEnterPanel, kEntry);
    p_passwordEnterCtrl = kEntry;
    loadPan(kEntrySelector);
    ui::displayPanel(passwordEnterPanel);
    return 0;
}

void checkitnow()
{
    readEntry(passwordEnterPanel, p_passwordEnterCtrl, p_enteredPassword);
    const bool right =
        passwordMatches(std::string_view(p_enteredPassword, strnlen(p_enteredPassword, kPasswordSize)), p_passwordValue);
    // The typed text is wiped before the result is looked at, so both outcomes leave the buffer
    // clear.
    wipe(p_enteredPassword);
    if (!right) {
        popups::message(msgs[kAccessTitle], msgs[kAccessDenied]);
        certFunction = '0';
        ui::discardPanel(passwordEnterPanel);
        return;
    }
    g_password_correct = 1;
    ui::discardPanel(passwordEnterPanel);
    runGuardedAction(certFunction);
    // Reset only after the action was started from it; '0' matches no slot.
    certFunction = '0';
}

// ---- callbacks ----

int checkpass(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        checkitnow();
    }
    return 0;
}

int checkPassword(int panel, int control, int event, int eventData1, int eventData2)
{
    return checkpass(panel, control, event, eventData1, eventData2);
}

// Clears the waiting code along with the panel, so the abandoned action cannot be started by a
// later call to checkForPassword.
int abortPassEnter(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        ui::discardPanel(passwordEnterPanel);
        certFunction = 0;
    }
    return 0;
}

void changePassword(int, int, int)
{
    // Cleared for each visit, because leaveChangePanel uses it to decide whether to say that
    // nothing was updated.
    p_passwordUpdated = 0;
    passwordPanel = ui::loadPanel(mainPanel, kChangePanel);
    loadPan(kChangeSelector);
    makeEntry(passwordPanel, kOldEntry);
    p_passwordCtrl = kOldEntry;
    ui::displayPanel(passwordPanel);
    // Without a password to check, the dialogue starts at the new entry. The Remove ring is then
    // left as loaded, since it is undimmed only in oldPassword.
    if (p_passwordValue[0] == 0 || p_passwordSet == 0) {
        moveToEntry(kOldEntry, kNewEntry);
    } else {
        ui::setActiveControl(passwordPanel, kOldEntry);
    }
}

int oldPassword(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    readEntry(passwordPanel, kOldEntry, p_oldPassword);
    const bool right =
        passwordMatches(std::string_view(p_oldPassword, strnlen(p_oldPassword, kPasswordSize)), p_passwordValue);
    wipe(p_oldPassword);
    if (!right) {
        popups::message(msgs[kChangeTitle], msgs[kIncorrectPassword]);
        // After a wrong entry the panel stays open with the old entry still in use.
        return 0;
    }
    moveToEntry(kOldEntry, kNewEntry);
    ui::setDimmed(passwordPanel, kRemoveRing, false);
    return 0;
}

int newPassword(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    readEntry(passwordPanel, kNewEntry, p_newPassword);
    // An empty new password closes the panel without storing anything and without a message.
    // Otherwise the text stays in p_newPassword until closeChangePanel, because the repeated entry
    // is compared with it.
    if (p_newPassword[0] == 0) {
        closeChangePanel();
        return 0;
    }
    moveToEntry(kNewEntry, kRepeatEntry);
    return 0;
}

int repeatNewPassword(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    readEntry(passwordPanel, kRepeatEntry, p_repeatNewPassword);
    const bool same = std::strncmp(p_newPassword, p_repeatNewPassword, kPasswordSize) == 0;
    wipe(p_repeatNewPassword);
    if (!same) {
        popups::message("Password Reenter", "Password reentered not same ");
        // Only the repeated entry is emptied; p_newPassword is kept, so the user retypes just the
        // repetition.
        ui::setText(passwordPanel, kRepeatEntry, "");
        return 0;
    }
    // The panel stays open after storing. A later leaveChangePanel closes it, without the
    // not-updated message if the store succeeded.
    storeNewPassword();
    return 0;
}

int updatePassword(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // With Remove selected, the panel closes whether or not the empty value could be stored. Any
    // other choice leaves as Cancel does.
    if (ui::ringIndex(passwordPanel, kRemoveRing) == kRemove) {
        removeHeldPassword();
        closeChangePanel();
        return 0;
    }
    leaveChangePanel();
    return 0;
}

// The OK button takes the entry the dialogue has reached, as Enter in it
// does.
int confirmPasswordEntry(int panel, int control, int event, int eventData1, int eventData2)
{
    // moveToEntry keeps p_passwordCtrl up to date. The event is passed on unchanged, so the chosen
    // handler still ignores everything but a commit.
    switch (p_passwordCtrl) {
    case kOldEntry: return oldPassword(panel, control, event, eventData1, eventData2);
    case kNewEntry: return newPassword(panel, control, event, eventData1, eventData2);
    case kRepeatEntry: return repeatNewPassword(panel, control, event, eventData1, eventData2);
    default: return 0;
    }
}

int cancelPassword(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        leaveChangePanel();
    }
    return 0;
}
