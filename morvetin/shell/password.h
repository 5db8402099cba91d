// The system password: it guards six actions on certificates and
// calibration procedures. While none is held the guarded commands run at
// once; when one is held, the first guarded command of a run asks for it,
// and once it has been typed right every guarded command runs without
// asking until the program ends. The held value (`p_passwordValue`, in the
// start-up state) is a check value that a one-way hash gives of the
// password, or, from an image an earlier run wrote, the password's text.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "morvetin/model/startup_state.h"

// Kept in one struct so that a test can put it back to its start values;
// the program uses the names below. The typed texts are wiped once they
// have been compared.
struct PasswordState {
    std::uint8_t g_password_correct = 0;  // a right password was typed this run
    std::int32_t certFunction = 0;        // the guarded action waiting: '1'..'6'
    std::uint8_t p_passwordUpdated = 0;   // a new password was confirmed on the change panel
    char p_enteredPassword[kPasswordSize + 1] = {};
    char p_oldPassword[kPasswordSize + 1] = {};
    char p_newPassword[kPasswordSize + 1] = {};
    char p_repeatNewPassword[kPasswordSize + 1] = {};
    std::int32_t p_passwordEnterCtrl = 0;  // the entry panel's password entry
    std::int32_t p_passwordCtrl = 0;       // the change panel's entry in use
};

inline PasswordState passwordState;

inline void resetPasswordState() { passwordState = PasswordState{}; }

inline auto& g_password_correct = passwordState.g_password_correct;
inline auto& certFunction = passwordState.certFunction;
inline auto& p_passwordUpdated = passwordState.p_passwordUpdated;
inline auto& p_enteredPassword = passwordState.p_enteredPassword;
inline auto& p_oldPassword = passwordState.p_oldPassword;
inline auto& p_newPassword = passwordState.p_newPassword;
inline auto& p_repeatNewPassword = passwordState.p_repeatNewPassword;
inline auto& p_passwordEnterCtrl = passwordState.p_passwordEnterCtrl;
inline auto& p_passwordCtrl = passwordState.p_passwordCtrl;

// ---- the guarded actions ----

// The certificate and procedure commands install their actions under the
// codes '1' to '6' (make, edit, print, delete a certificate; new, edit a
// calibration procedure).
void setGuardedAction(char code, std::function<void()> action);
// No action installed.
void resetGuardedActions();
// The gate each guarded command enters: runs the action of `code` at once
// when no password is held, otherwise asks for the password first.
void enterPasswordGate(char code);
// Runs the action waiting in `certFunction` when the password was typed
// right this run; otherwise opens the entry panel.
int checkForPassword();
// The entry check: a right password runs the waiting action, a wrong one
// is refused. Either way the entry panel closes.
void checkitnow();

// ---- check values ----

// The 10-byte value held and stored for `password`: a mark that no typed
// text begins with, a random salt and the start of a PBKDF2 key of the
// password over that salt.
void makePasswordCheckValue(std::string_view password, char (&value)[kPasswordSize + 1]);
// True when `typed` is the password `held` stands for.
bool passwordMatches(std::string_view typed, const char (&held)[kPasswordSize + 1]);

// ---- callbacks ----

// Entry panel: the entry and OK (the same check), and Cancel.
int checkpass(int panel, int control, int event, int eventData1, int eventData2);
int checkPassword(int panel, int control, int event, int eventData1, int eventData2);
int abortPassEnter(int panel, int control, int event, int eventData1, int eventData2);

// Change panel: opened by its menu command; the old, new and repeated
// entries; the Remove ring; OK, which takes the entry in use as pressing
// Enter in it does; Cancel.
void changePassword(int menuBar, int item, int panel);
int oldPassword(int panel, int control, int event, int eventData1, int eventData2);
int newPassword(int panel, int control, int event, int eventData1, int eventData2);
int repeatNewPassword(int panel, int control, int event, int eventData1, int eventData2);
int updatePassword(int panel, int control, int event, int eventData1, int eventData2);
int confirmPasswordEntry(int panel, int control, int event, int eventData1, int eventData2);
int cancelPassword(int panel, int control, int event, int eventData1, int eventData2);
