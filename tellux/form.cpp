/*
 * Links a text box to a published record over DDE and sends each announced record to the web.
 * Form_Load installs the link's handlers, then connects with the application, topic, item and mode
 * the controls hold. On an announcement the record is requested into the text box, read back from
 * there and turned into a URL that is fetched. Everything works on the one Form that form()
 * returns, so its panel must be loaded before control texts are read or set.
 */
#include "tellux/form.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "platform/events.h"
#include "platform/http.h"
#include "platform/popups.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "tellux/web_request.h"

namespace {

constexpr int kFrmMainResource = 1;
constexpr char kBoxTitle[] = "tellux";
constexpr int kCloseTimeout = 1;  // tenths of a second

void showLinkText(const std::string& data)
{
    // Text from the link goes into the control first and is then passed on to clients of the
    // form's own source. Code that calls setText directly, such as the clearing before a request,
    // tells those clients nothing.
    setText(frm::txtData, data);
    sourceItemChanged("txtData", data);
}

// An error the forwarding cannot get past ends tellux, as every unhandled
// error of the form does; the text never carries the request's URL.
void endWithError(const std::string& error)
{
    std::fprintf(stderr, "tellux: %s\n", error.c_str());
    popups::message(kBoxTitle, error);
    events::quit(1);
}

// Turns a link mode into its option button: manual, 2, gives 12 + 2 - 1 = 13. This holds only
// while the three buttons have consecutive numbers in mode order.
int optLinkMode(int index) { return frm::optLinkMode1 + index - 1; }

bool selected(int control) { return ui::numericValue(form().frmMain, control) != 0; }

int selectedLinkMode()
{
    for (int index = linkmode::automatic; index <= linkmode::notify; ++index) {
        if (selected(optLinkMode(index))) {
            return index;
        }
    }
    return linkmode::none;
}

void txtData_LinkNotify()
{
    Form& f = form();
    // An announcement that comes in while a record is being forwarded is dropped, not queued. The
    // error paths below leave the flag set, so nothing more is forwarded while tellux is ending.
    if (f.fNotifyBusy) {
        return;
    }
    f.fNotifyBusy = true;
    setText(frm::txtData, "");
    // The request writes the record into txtData through showLinkText before it returns, which is
    // why the text can be read back just below.
    if (const int error = f.txtData.request(); error != linkerror::none) {
        endWithError(linkerror::describe(error));
        return;
    }
    const std::optional<std::string> url = webRequestUrl(text(frm::txtData));
    if (!url) {
        endWithError("the published record lacks its first four fields");
        return;
    }
    // Only the lack of a reply counts as an error here; what the server answered is not examined.
    if (const http::Result sent = http::get(*url, kWebTimeout, kTelluxUserAgent); !sent.replied()) {
        endWithError(sent.error);
        return;
    }
    f.fNotifyBusy = false;
}

// A server that stopped serving leaves tellux idle; a main program that
// went away (ended or killed) takes the hidden helper with it.
void txtData_LinkClose(dde::LinkEnd how)
{
    // ClientLink has already dropped the conversation when this runs, so only the buttons and
    // fConnected are left to update.
    SetConnectedState(false);
    if (how == dde::LinkEnd::PeerGone && form().endsWithServer) {
        events::quit(0);
    }
}

}  // namespace

// Made on first use and never deleted, so references to it and the links inside it stay valid
// until the process ends. The link callbacks call form() themselves and so must not run while it
// is being constructed.
Form& form()
{
    static Form* shared = new Form{0, 0, false, false, false, ClientLink(showLinkText),
                                   ClientLink([](const std::string& data) { ui::setText(form().frmMain, frm::lblSysLink, data); }),
                                   {}};
    return *shared;
}

bool fToggleAuto = false;

std::string text(int control) { return ui::textValue(form().frmMain, control); }

void setText(int control, const std::string& text) { ui::setText(form().frmMain, control, text); }

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // The four-iterator form of equal makes texts of different length unequal. The casts matter
    // because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

int OpenLink(ClientLink& ctl, const std::string& app, const std::string& topic, const std::string& item, int mode)
{
    // The old link is closed before topic and item change; otherwise setItem would move the advise
    // link of the old conversation to the new item.
    ctl.setMode(linkmode::none);
    ctl.setTopic(app + "|" + topic);
    ctl.setItem(item);
    const int error = ctl.setMode(mode);
    // Manual and notify links do not put data into the control by themselves, so the current value
    // is fetched once here. It is only shown: onNotify is not called, so this fetch forwards
    // nothing to the web. A failed fetch does not change the result.
    if (error == linkerror::none && mode != linkmode::automatic) {
        ctl.request();
    }
    return error;
}

void CloseLink(ClientLink& ctl)
{
    // One more ToggleAuto after an odd number makes the count even again. It has to go out while
    // the conversation is open, and before the time-out is shortened.
    if (fToggleAuto) {
        form().txtData.execute("ToggleAuto");
    }
    const int timeout = ctl.timeout();
    ctl.setTimeout(kCloseTimeout);
    ctl.setMode(linkmode::none);
    ctl.setTimeout(timeout);
}

int ConnectData(int mode)
{
    const int result = OpenLink(form().txtData, text(frm::cboAppName), text(frm::cboTopic), text(frm::cboItem), mode);
    if (result == linkerror::noServer) {
        return linkerror::noServer;
    }
    if (result == linkerror::none) {
        ui::setValue(form().frmMain, frm::optDataType0, 1);
        ui::setVisible(form().frmMain, frm::txtData, true);
    }
    return linkerror::none;
}

void SetConnectedState(bool state)
{
    Form& f = form();
    ui::setLabel(f.frmMain, frm::cmdConnect, state ? "Disconnect" : "Connect");
    f.fConnected = state;
    ui::setDimmed(f.frmMain, frm::cmdRequest, !state);
    ui::setDimmed(f.frmMain, frm::cmdExecute, !state);
    // Poke needs a manual link as well as a connection, so in automatic or notify mode it stays
    // dimmed even while connected.
    ui::setDimmed(f.frmMain, frm::cmdPoke, !(state && selected(optLinkMode(linkmode::manual))));
}

bool StartServerApp(const std::string& app)
{
    const process::Launch started = process::launch(app);
    if (!started.ok()) {
        popups::message(kBoxTitle, "Couldn't start " + app);
    }
    return started.ok();
}

// Tries to connect, and if no server answers asks whether to start it, launches it and tries once
// more. The mode is read once, so both attempts use the same one. Declining, or a failed launch,
// leaves the connected state as it was.
void connectSequence()
{
    const int mode = selectedLinkMode();
    setText(frm::txtData, "");
    const int result = ConnectData(mode);
    if (result == linkerror::none) {
        SetConnectedState(true);
        return;
    }
    const std::string app = text(frm::cboAppName);
    if (popups::confirm(kBoxTitle, "Hey! " + app + " doesn't seem to be running. Should I start it?") == 0) {
        return;
    }
    if (!StartServerApp(app)) {
        return;
    }
    if (ConnectData(mode) == linkerror::none) {
        SetConnectedState(true);
    } else {
        popups::message(kBoxTitle, "Sorry, still can't connect.");
    }
}

void Form_Load()
{
    Form& f = form();
    // Both handlers are in place before connectSequence opens the link, since an announcement with
    // no onNotify set is ignored.
    f.txtData.onNotify = txtData_LinkNotify;
    f.txtData.onClose = txtData_LinkClose;
    ui::appendRingItem(f.frmMain, frm::cboAppNameList, "Morvetin Server", 0);
    setSourceTopic(text(frm::txtSourceTopic));
    setSourceMode(selected(frm::chkSourceMode));
    ui::setText(f.frmMain, frm::Topics, "Topics\tpicData\ttxtData\r\n");
    fToggleAuto = false;
    // Loading while the link is up disconnects it instead of connecting again. fToggleAuto was
    // cleared just above, so this CloseLink sends no ToggleAuto.
    if (f.fConnected) {
        CloseLink(f.txtData);
        SetConnectedState(false);
    } else {
        connectSequence();
    }
    ui::hidePanel(f.frmMain);
}

void Form_Unload() { CloseLink(form().txtData); }

std::string startForm(bool show)
{
    registerConsoleCallbacks();
    if (std::string error = ui::loadResourceText(kTelluxResource, "tellux.uir"); !error.empty()) {
        return error;
    }
    Form& f = form();
    // Set before Form_Load, because that opens the link and txtData_LinkClose reads this flag when
    // the server goes away.
    f.endsWithServer = !show;
    f.frmMain = ui::loadPanel(0, kFrmMainResource);
    ui::displayPanel(f.frmMain);
    Form_Load();
    // Form_Load ends by hiding the panel, so the console has to display it a second time.
    if (show) {
        ui::displayPanel(f.frmMain);
    }
    return {};
}
