// The interactive side of frmMain and the execute dialog frmExecute: choose
// an application, topic and item, connect in one of three link modes,
// request, poke and execute, list the items of an application's "System"
// topic, and let the form itself serve DDE under a topic of its own. A
// combo box is a text entry and the list beside it; the option buttons are
// check boxes kept exclusive here.
#include <vector>

#include "platform/dde.h"
#include "platform/events.h"
#include "platform/popups.h"
#include "platform/ui.h"
#include "tellux/form.h"

// The callback names must match those given in registerConsoleCallbacks. Control numbers start
// again at 1 in the second panel, so a control is identified only together with its panel.
// Request, Poke and Execute start dimmed.
const char* const kTelluxResource = R"(
panel 1 "DDE Conversation with CVI Application" size 520 360 callback frmMain_Close
    control 1 textbox "Destination Data" at 20 30 size 480 70
    control 2 checkbox "Text" at 20 106 size 80 20 value 1 callback optDataType_Click
    control 3 textmsg "" at 110 106 size 100 20 visible 0
    control 4 string "Server Link Topic" at 20 160 size 160 24 value "System" callback txtSourceTopic_Change
    control 5 checkbox "Enable Server" at 200 160 size 140 20 value 1 callback chkSourceMode_Click
    control 6 string "App" at 20 220 size 150 24 value "Morvetin Sever"
    control 7 ring "" at 172 220 size 28 24 callback cboAppName_Click
    control 8 string "Topic" at 210 220 size 120 24 value "TW Comms" callback cboTopic_Change
    control 9 ring "" at 332 220 size 28 24 callback cboTopic_Click
    control 10 string "Item" at 370 220 size 100 24 value "Knob" callback cboItem_Change
    control 11 ring "" at 472 220 size 28 24 callback cboItem_Click
    control 12 checkbox "Automatic" at 20 260 size 100 20 callback optLinkMode_Click
    control 13 checkbox "Manual" at 130 260 size 100 20 callback optLinkMode_Click
    control 14 checkbox "Notify" at 240 260 size 100 20 value 1 callback optLinkMode_Click
    control 15 button "Connect" at 20 310 size 86 28 callback cmdConnect_Click
    control 16 button "Request" at 116 310 size 86 28 dimmed 1 callback cmdRequest_Click
    control 17 button "Poke" at 212 310 size 86 28 dimmed 1 callback cmdPoke_Click
    control 18 button "Execute" at 308 310 size 86 28 dimmed 1 callback cmdExecute_Click
    control 19 button "Exit" at 414 310 size 86 28 callback cmdExit_Click
    control 20 textmsg "" at 20 340 size 10 10 visible 0
    control 21 textmsg "" at 40 340 size 10 10 visible 0
end

panel 2 "Command to Execute" size 320 110 callback frmExecute_Close
    control 1 string "" at 20 30 size 200 24 value "ToggleAuto" callback cboExecuteString_Change
    control 2 ring "" at 222 30 size 28 24 callback cboExecuteString_Click
    control 3 button "OK" at 20 70 size 90 28 callback cmdOK_Click
    control 4 button "Cancel" at 130 70 size 90 28 callback cmdCancel_Click
end
)";

namespace {

// The number of the "Command to Execute" panel in the resource text above.
constexpr int kFrmExecuteResource = 2;
constexpr char kBoxTitle[] = "tellux";
// The form serves DDE under the program's name.
constexpr char kSourceService[] = "tellux";

int mainPanel() { return form().frmMain; }

void pressConnect();

// ---- combo boxes ----

// The list item chosen becomes the combo's text.
void takeListChoice(int panel, int list, int box)
{
    // Works on either panel, so the execute dialog shares it. An index outside the list, as when
    // nothing is chosen, leaves the text as it is.
    const std::vector<ui::RingItem> items = ui::ringItems(panel, list);
    const int index = ui::ringIndex(panel, list);
    if (index >= 0 && index < static_cast<int>(items.size())) {
        ui::setText(panel, box, items[static_cast<std::size_t>(index)].label);
    }
}

void addToList(int panel, int list, const std::string& entry)
{
    // The value of an entry is the number of entries before it, so the first gets 0, the second 1
    // and so on.
    ui::appendRingItem(panel, list, entry, static_cast<double>(ui::ringItems(panel, list).size()));
}

// Splits the text of a control at its tabs and appends each piece: "A\tB" adds "A" and "B". The
// list is not cleared first, so the caller has to do that.
void FillListFromTabText(int list, int label)
{
    const std::string caption = text(label);
    std::size_t from = 0;
    for (std::size_t tab = caption.find('\t'); tab != std::string::npos; tab = caption.find('\t', from)) {
        addToList(mainPanel(), list, caption.substr(from, tab - from));
        from = tab + 1;
    }
    // The piece after the last tab has no tab to end it and is added here. A text without tabs
    // becomes a single entry, even when it is empty.
    addToList(mainPanel(), list, caption.substr(from));
}

// ---- topics and items ----

void ListSystemItems()
{
    // Asks the application for its item names over lblSysLink, a link separate from the one
    // txtData uses. If the link cannot be made, the list stays empty and the item text keeps its
    // value.
    Form& f = form();
    ui::clearRing(mainPanel(), frm::cboItemList);
    events::setBusy(true);
    // The old link is ended before its topic and item are changed. The topic joins application and
    // topic with a bar, as in "App|System".
    f.lblSysLink.setMode(linkmode::none);
    f.lblSysLink.setTopic(text(frm::cboAppName) + "|System");
    f.lblSysLink.setItem("SysItems");
    if (f.lblSysLink.setMode(linkmode::manual) == linkerror::none) {
        f.lblSysLink.request();
        // The request leaves its answer in the label's text, which is read back from there.
        // SysItems is the standard DDE item that names the items of the System topic, separated by
        // tabs.
        FillListFromTabText(frm::cboItemList, frm::lblSysLink);
        setText(frm::cboItem, "SysItems");
    }
    // Reached whether or not the link was made, so the busy state set above is ended in both
    // cases.
    events::setBusy(false);
}

// Writes all three boxes, not just the chosen one. A click on a box that is already checked would
// clear it, and this sets it again, so one mode stays selected.
void selectLinkMode(int index)
{
    for (int i = linkmode::automatic; i <= linkmode::notify; ++i) {
        ui::setValue(mainPanel(), frm::optLinkMode1 + i - 1, i == index ? 1 : 0);
    }
}

// Adapts the item list and the link modes to the topic text. A system topic gets its items listed
// and is held to manual mode; any other topic clears the item list and the item text.
void CheckTopic()
{
    const std::string topic = text(frm::cboTopic);
    // Both names are matched without regard to case and treated alike.
    const bool systemTopic = equalsIgnoringCase(topic, "SYSTEM") || equalsIgnoringCase(topic, "PROGMAN");
    if (systemTopic) {
        ListSystemItems();
        selectLinkMode(linkmode::manual);
    } else {
        ui::clearRing(mainPanel(), frm::cboItemList);
        setText(frm::cboItem, "");
    }
    // Dims the automatic and notify boxes for a system topic and enables them again for the
    // others. The manual box between them is left alone.
    ui::setDimmed(mainPanel(), frm::optLinkMode1, systemTopic);
    ui::setDimmed(mainPanel(), frm::optLinkMode1 + 2, systemTopic);
}

// Clears the topic before filling it, so an application other than the one named below is left
// with an empty topic and an empty topic list.
void FillTopicList()
{
    ui::clearRing(mainPanel(), frm::cboTopicList);
    setText(frm::cboTopic, "");
    if (equalsIgnoringCase(text(frm::cboAppName), "Morvetin Server")) {
        setText(frm::cboTopic, "TW Comms");
        addToList(mainPanel(), frm::cboTopicList, "TW Comms");
        setText(frm::cboItem, "Knob");
        addToList(mainPanel(), frm::cboItemList, "Knob");
    }
}

// ---- frmMain handlers ----

void cmdConnect_Click()
{
    Form& f = form();
    // One button both connects and disconnects, and fConnected decides which. The link is closed
    // before the form is switched to its disconnected state.
    if (f.fConnected) {
        CloseLink(f.txtData);
        SetConnectedState(false);
    } else {
        connectSequence();
    }
}

void pressConnect() { cmdConnect_Click(); }

// As cmdConnect_Click is a toggle, pressing it while connected closes the link. Changes of
// application, topic or mode use this to drop a conversation that no longer fits; without a link
// it does nothing.
void pressConnectWhenConnected()
{
    if (form().fConnected) {
        pressConnect();
    }
}

void cmdRequest_Click()
{
    // Empties the box first, so the old data does not stay on show while the new data is
    // requested.
    setText(frm::txtData, "");
    form().txtData.request();
    form().fNotifyBusy = false;
}

void cmdPoke_Click()
{
    // Sends the text now in the data box; a message appears only when the poke returns an error.
    if (const int error = form().txtData.poke(text(frm::txtData)); error != linkerror::none) {
        popups::message(kBoxTitle, linkerror::describe(error));
    }
}

void cmdExecute_Click()
{
    Form& f = form();
    // The panel handle is kept in the form, because the dialog's handlers take it from there.
    f.frmExecute = ui::loadPanel(0, kFrmExecuteResource);
    ui::clearRing(f.frmExecute, exe::cboExecuteList);
    if (equalsIgnoringCase(text(frm::cboAppName), "Morvetin Server")) {
        addToList(f.frmExecute, exe::cboExecuteList, "ToggleAuto");
        ui::setText(f.frmExecute, exe::cboExecuteString, "ToggleAuto");
    }
    ui::installPopup(f.frmExecute);
}

// Also runs when the main panel is closed, so both ways out unload the form before the event loop
// is told to quit.
void cmdExit_Click()
{
    Form_Unload();
    events::quit(0);
}

void optLinkMode_Click(int control)
{
    // Turns the clicked control into a mode number. With the boxes numbered 12 to 14 in the
    // resource, a click on 13 gives 13 - 12 + 1 = 2.
    selectLinkMode(control - frm::optLinkMode1 + 1);
    pressConnectWhenConnected();
}

void optDataType_Click()
{
    // Text is the only data type offered, so a click that clears the box is undone at once.
    ui::setValue(mainPanel(), frm::optDataType0, 1);
    ui::setVisible(mainPanel(), frm::txtData, true);
}

void cboAppName_Click()
{
    // The text is taken over first, then an open link is dropped, and last the topic is refilled,
    // because FillTopicList reads the new application name.
    takeListChoice(mainPanel(), frm::cboAppNameList, frm::cboAppName);
    pressConnectWhenConnected();
    FillTopicList();
}

void cboTopic_Change()
{
    // The flag tells cboTopic_LostFocus that the topic was edited, so that it drops the link only
    // after a real change.
    form().fTopicChanged = true;
    CheckTopic();
}

void cboTopic_Click()
{
    takeListChoice(mainPanel(), frm::cboTopicList, frm::cboTopic);
    pressConnectWhenConnected();
    CheckTopic();
}

void cboTopic_LostFocus()
{
    Form& f = form();
    if (!f.fTopicChanged) {
        return;
    }
    // Cleared before acting, so one edit drops the link at most once.
    f.fTopicChanged = false;
    pressConnectWhenConnected();
    CheckTopic();
}

void cboItem_Change() { form().txtData.setItem(text(frm::cboItem)); }

void cboItem_Click()
{
    takeListChoice(mainPanel(), frm::cboItemList, frm::cboItem);
    // The chosen item is kept for the picture data as well as passed on to the txtData link.
    form().picDataItem = text(frm::cboItem);
    form().txtData.setItem(text(frm::cboItem));
}

void chkSourceMode_Click()
{
    const bool on = ui::numericValue(mainPanel(), frm::chkSourceMode) != 0;
    setSourceMode(on);
    // The topic entry can be edited only while the server is enabled.
    ui::setDimmed(mainPanel(), frm::txtSourceTopic, !on);
}

// ---- frmExecute handlers ----

void enableOkForText()
{
    const int panel = form().frmExecute;
    // OK stays dimmed while the command text is empty.
    ui::setDimmed(panel, exe::cmdOK, ui::textValue(panel, exe::cboExecuteString).empty());
}

// Shared by OK, Cancel and closing the panel. The handle is reset to 0, so the text has to be read
// before this runs.
void unloadExecute()
{
    Form& f = form();
    ui::removePopup(f.frmExecute);
    ui::discardPanel(f.frmExecute);
    f.frmExecute = 0;
}

void cmdOK_Click()
{
    const std::string command = ui::textValue(form().frmExecute, exe::cboExecuteString);
    form().txtData.execute(command);
    // The comparison is exact, including case, so "toggleauto" is sent but does not flip the flag.
    if (command == "ToggleAuto") {
        fToggleAuto = !fToggleAuto;
    }
    unloadExecute();
}

// ---- the form as a DDE source ----

struct Source {
    // True while the service is registered; setSourceMode keeps the two in step.
    bool on = false;
    std::string topic;
};

Source& source()
{
    static Source shared;
    return shared;
}

// The items the form offers: its controls by name.
int sourceItem(const std::string& item)
{
    // Names are compared without regard to case. An unknown name gives 0, which the resource uses
    // for no control, as its numbers start at 1.
    for (const auto& [name, control] : {std::pair{"txtData", frm::txtData}, std::pair{"picData", frm::picData},
                                        std::pair{"Topics", frm::Topics}}) {
        if (equalsIgnoringCase(item, name)) {
            return control;
        }
    }
    return 0;
}

// Handles one transaction from a client and returns 1 to accept it or 0 to refuse it. A topic
// other than the form's own is refused whatever the kind.
int serveSource(const dde::Transaction& transaction, std::string& reply)
{
    if (!equalsIgnoringCase(transaction.topic, source().topic)) {
        return 0;
    }
    // Connect, disconnect and execute concern the whole topic and ignore this result; request,
    // poke and advise are refused when it is 0.
    const int control = sourceItem(transaction.item);
    switch (transaction.kind) {
    case dde::TransactionKind::Connect:
        popups::message(kBoxTitle, "CVI DDE Client initiated connection");
        return 1;
    case dde::TransactionKind::Disconnect:
        popups::message(kBoxTitle, "CVI DDE Client closed connection");
        return 1;
    case dde::TransactionKind::Execute:
        popups::message(kBoxTitle, "CVI DDE Client requested command: " + transaction.data);
        return 1;
    case dde::TransactionKind::Request:
        reply = control != 0 ? text(control) : std::string();
        return control != 0 ? 1 : 0;
    case dde::TransactionKind::Poke:
        if (control != 0) {
            setText(control, transaction.data);
        }
        return control != 0 ? 1 : 0;
    case dde::TransactionKind::AdviseStart:
    case dde::TransactionKind::AdviseStop:
        // No list of advise links is kept here; the item name is only checked. New values go out
        // through sourceItemChanged.
        return control != 0 ? 1 : 0;
    }
    return 0;
}

// ---- callback registration ----

using Handler = void (*)();

// Runs the handler on commit events only and ignores the others. Handler is a plain function
// pointer, so a lambda passed here must not capture anything.
void registerCommit(const char* name, Handler handler)
{
    ui::registerControlCallback(name, [handler](int, int, int event, int, int) {
        if (event == ui::kEventCommit) {
            handler();
        }
        return 0;
    });
}

}  // namespace

void setSourceMode(bool on)
{
    Source& s = source();
    // Acts only when the state really changes, so setting the same mode twice neither registers
    // nor unregisters the service a second time.
    if (on && !s.on) {
        dde::registerServer(kSourceService, serveSource);
    } else if (!on && s.on) {
        dde::unregisterServer(kSourceService);
    }
    s.on = on;
}

void setSourceTopic(const std::string& topic) { source().topic = topic; }

void sourceItemChanged(const std::string& item, const std::string& text)
{
    // With the server off, a change is dropped and not kept for later.
    if (source().on) {
        dde::advise(kSourceService, source().topic, item, text);
    }
}

void registerConsoleCallbacks()
{
    registerCommit("optDataType_Click", optDataType_Click);
    registerCommit("txtSourceTopic_Change", [] { setSourceTopic(text(frm::txtSourceTopic)); });
    registerCommit("chkSourceMode_Click", chkSourceMode_Click);
    registerCommit("cboAppName_Click", cboAppName_Click);
    // An entry reports its change when it is confirmed, which is also
    // where the topic box is left.
    registerCommit("cboTopic_Change", [] {
        // The order matters: the first call sets fTopicChanged, and the second does nothing
        // without it.
        cboTopic_Change();
        cboTopic_LostFocus();
    });
    registerCommit("cboTopic_Click", cboTopic_Click);
    registerCommit("cboItem_Change", cboItem_Change);
    registerCommit("cboItem_Click", cboItem_Click);
    registerCommit("cmdConnect_Click", cmdConnect_Click);
    registerCommit("cmdRequest_Click", cmdRequest_Click);
    registerCommit("cmdPoke_Click", cmdPoke_Click);
    registerCommit("cmdExecute_Click", cmdExecute_Click);
    registerCommit("cmdExit_Click", cmdExit_Click);
    // Registered directly rather than through registerCommit, because the three boxes share this
    // callback and the handler needs the number of the one clicked.
    ui::registerControlCallback("optLinkMode_Click", [](int, int control, int event, int, int) {
        if (event == ui::kEventCommit) {
            optLinkMode_Click(control);
        }
        return 0;
    });
    registerCommit("cboExecuteString_Change", enableOkForText);
    registerCommit("cboExecuteString_Click", [] {
        takeListChoice(form().frmExecute, exe::cboExecuteList, exe::cboExecuteString);
        // The text was just replaced from the list, so the OK button is brought into line with it.
        enableOkForText();
    });
    registerCommit("cmdOK_Click", cmdOK_Click);
    // Cancel only removes the dialog; no command is sent.
    registerCommit("cmdCancel_Click", unloadExecute);
    ui::registerPanelCallback("frmMain_Close", [](int, int event, int, int) {
        if (event == ui::kEventClose) {
            cmdExit_Click();
        }
        return 0;
    });
    ui::registerPanelCallback("frmExecute_Close", [](int, int event, int, int) {
        if (event == ui::kEventClose) {
            unloadExecute();
        }
        return 0;
    });
}
