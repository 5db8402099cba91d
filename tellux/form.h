// The form frmMain of tellux and its execute dialog frmExecute, held in the
// user-interface model as panels 1 and 2 of tellux's own resource. At load
// the form links its text box txtData as a DDE client to the main
// program's published item in notify mode and hides its window; every
// announced record is then fetched and forwarded to the web. Shown, the
// same form is a small interactive DDE console.
#pragma once

#include <string>

#include "tellux/link.h"

// Controls of frmMain.
namespace frm {
inline constexpr int txtData = 1;
inline constexpr int optDataType0 = 2;
inline constexpr int picData = 3;
inline constexpr int txtSourceTopic = 4;
inline constexpr int chkSourceMode = 5;
inline constexpr int cboAppName = 6;  // a combo box: its text, then its list
inline constexpr int cboAppNameList = 7;
inline constexpr int cboTopic = 8;
inline constexpr int cboTopicList = 9;
inline constexpr int cboItem = 10;
inline constexpr int cboItemList = 11;
inline constexpr int optLinkMode1 = 12;  // optLinkMode(i) is optLinkMode1 + i - 1
inline constexpr int cmdConnect = 15;
inline constexpr int cmdRequest = 16;
inline constexpr int cmdPoke = 17;
inline constexpr int cmdExecute = 18;
inline constexpr int cmdExit = 19;
inline constexpr int lblSysLink = 20;
inline constexpr int Topics = 21;
}  // namespace frm

// Controls of frmExecute.
namespace exe {
inline constexpr int cboExecuteString = 1;
inline constexpr int cboExecuteList = 2;
inline constexpr int cmdOK = 3;
inline constexpr int cmdCancel = 4;
}  // namespace exe

struct Form {
    int frmMain = 0;  // panel handles; 0 while not loaded
    int frmExecute = 0;
    bool fConnected = false;  // the client link of txtData is up
    bool fNotifyBusy = false;  // a record is being forwarded
    bool fTopicChanged = false;
    ClientLink txtData;
    ClientLink lblSysLink;
    std::string picDataItem;  // link item of picData's link end
    // The hidden helper ends when the main program goes away; the shown
    // console stays.
    bool endsWithServer = false;
};

Form& form();
// Set after an odd number of "ToggleAuto" commands sent from frmExecute.
extern bool fToggleAuto;

// Texts of frmMain's controls.
std::string text(int control);
void setText(int control, const std::string& text);
bool equalsIgnoringCase(const std::string& a, const std::string& b);

// ---- link procedures and the forwarding ----
int OpenLink(ClientLink& ctl, const std::string& app, const std::string& topic, const std::string& item, int mode);
void CloseLink(ClientLink& ctl);
int ConnectData(int mode);
void SetConnectedState(bool state);
bool StartServerApp(const std::string& app);
// Connects txtData in the selected link mode, offering to start the
// server program when none answers.
void connectSequence();
void Form_Load();
void Form_Unload();

// Loads tellux's resource and frmMain and runs the load sequence. The
// window stays shown only when `show`; hidden, tellux ends when the main
// program it links to goes away. "" or what went wrong.
std::string startForm(bool show);

// ---- the console ----
void registerConsoleCallbacks();
extern const char* const kTelluxResource;
// The form's own DDE source: on or off, and its topic.
void setSourceMode(bool on);
void setSourceTopic(const std::string& topic);
// Tells clients of the form's source that a control's text changed.
void sourceItemChanged(const std::string& item, const std::string& text);
