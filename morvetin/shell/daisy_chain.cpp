/*
 * Runs a chain of KRT581 units by putting a destination address in `g_krt581daisyDestAdd` and
 * exchanging letter commands through `sendAndGet`. A scan counts that address up, fills the table
 * of the selection panel and puts the old address back. A commit on the panel takes the address
 * from the active row, reads that unit in full and stores the choice in the configuration image.
 * The handlers share `krt581daisyaddfound` and `presentkrtadd`, so a scan has to come before a
 * commit. Timer callbacks are suspended around the exchanges.
 */
#include "morvetin/shell/daisy_chain.h"

#include <cstring>
#include <string>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/online_requests.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/formats.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/krt581_config.h"
#include "morvetin/shell/krt581_panel.h"
#include "morvetin/shell/units.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kSelectionPanel = 15;
constexpr int kUnitTable = 2;
constexpr int kSerialColumn = 1;
constexpr int kAddressColumn = 2;
constexpr ui::Colour kInForce = 0x00FF00;

// The scan tries addresses 0 to 97, so an address fits the two digits written in the table.
constexpr int kLastAddress = 97;
constexpr int kDaisyReadOffset = 4;  // an answer through the chain carries the two addresses first
constexpr double kPanelLoadWait = 0.5;
constexpr double kItemWait = 0.2;
constexpr double kAutoAddressWait = 3.0;

constexpr char kChainTitle[] = "KRT581 Daisy chain ";
constexpr char kNoUnits[] = "No units found in chain\n Please check hardware";
constexpr char kStopTitle[] = "Stop Daisy Operation";

void showMode(const char* text) { ui::setText(mainPanel, roleControl(mainrole::modeText), text); }

void resumeWhenOnline()
{
    if (unitOnline != 0) {
        ui::resumeTimers();
    }
}

void closeSelection()
{
    ui::discardPanel(krtselDaisyNoPanel);
    krtselDaisyNoPanelOpen = 0;
}

// The flag and the offset change together. With the chain on, answers are read 4 characters
// further in, so this must be called before the first exchange in the new mode.
void useDaisyChain(bool on)
{
    g_doingDaisy = on ? 1 : 0;
    g_krtReadOffset = on ? kDaisyReadOffset : 0;
}

// Every writer of the daisy-chain bytes says so when the image cannot be
// read and is left alone.
void storeDaisyBytes(bool on)
{
    // The address is written only when the chain is switched on; switching it off leaves the
    // stored address as it was.
    const bool stored = patchConfigImage([on] {
        setCfgByte(cfg::kDaisyOn, on ? 1 : 0);
        if (on) {
            setCfgByte(cfg::kDaisyAddress, g_krt581daisyDestAdd);
        }
        resetCfgWrittenMark();
    });
    if (!stored) {
        popups::message(msgs[kOpenFileTitle], withFailureReason(msgs[kOpenFileError]));
    }
}

// ---- the scan ----

void listUnit(int address)
{
    // Table rows count from 1 and addresses from 0, so address 0 goes to row 1 and address 12 to
    // row 13. This holds because the scan appends one row per address without gaps.
    const int row = address + 1;
    ui::appendTableRow(krtselDaisyNoPanel, kUnitTable);
    // `g_pmUnitNumber` is shared by all units, so the row has to be written before the next unit
    // is asked.
    ui::setCell(krtselDaisyNoPanel, kUnitTable, row, kSerialColumn, g_pmUnitNumber);
    ui::setCell(krtselDaisyNoPanel, kUnitTable, row, kAddressColumn, textfmt::zeroPadded(address, 2));
    if (address == presentkrtadd) {
        ui::setCellBackground(krtselDaisyNoPanel, kUnitTable, row, kSerialColumn, kInForce);
        ui::setCellBackground(krtselDaisyNoPanel, kUnitTable, row, kAddressColumn, kInForce);
    }
}

// Units must have consecutive addresses from 0: the first silent address
// ends the list.
void listUnits()
{
    for (int address = 0; address <= kLastAddress; ++address) {
        // The loop leaves this at the last address tried, which may be a silent one;
        // `selectKRTtoTalkTo` restores it afterwards.
        g_krt581daisyDestAdd = address;
        if (sendAndGet('y') != 0) {
            return;
        }
        krt581daisyaddfound = 1;
        listUnit(address);
    }
}

void noUnitsFound()
{
    popups::message(kChainTitle, kNoUnits);
    closeSelection();
    // Only the running state goes back to single mode here; the daisy bytes in the configuration
    // image are not touched.
    useDaisyChain(false);
    showMode("Normal");
    resumeWhenOnline();
}

// ---- reading the chosen unit ----

void setSubCommand(const std::string& text)
{
    // The extra byte copies the terminating null, while the length below leaves it out: "07"
    // copies 3 bytes and gives length 2.
    std::memcpy(txAlmoCmdStr, text.c_str(), text.size() + 1);
    txAlmoCmdStrLen = static_cast<std::int32_t>(text.size());
}

bool ask(char letter) { return sendAndGet(letter) == 0; }

// Reads one numbered item with command 'x'. The number goes out as two digits, so item 3 is sent
// as "03", and it is also kept in `subSFCmd`. The text must be in place before the letter is sent.
bool askItem(int item, double waitBefore)
{
    subSFCmd = item;
    subSFCmdReadSet = 0;
    setSubCommand(textfmt::zeroPadded(item, 2));
    clk::sleep(waitBefore);
    return ask('x');
}

bool askPercent()
{
    setSubCommand("7");
    subIRCmd = 7;
    return ask('n');
}

bool askItems()
{
    // The first item that gets no answer ends the loop, so a dead unit does not cost a wait for
    // every remaining item.
    for (int item = 0; item <= kLastReadItem; ++item) {
        if (!askItem(item, kItemWait)) {
            return false;
        }
    }
    return true;
}

bool askAlarmLimits()
{
    // With the alarm status at 0 nothing is sent and the step counts as done. Otherwise the low
    // limit, 't' and the high limit are asked in that order, stopping at the first failure.
    return g_krt581SymalarmStatus == 0 || (askItem(kLowAlarmItem, 0.0) && ask('t') && askItem(kHighAlarmItem, 0.0));
}

// Asks for the whole state of the unit at `g_krt581daisyDestAdd`. The exchanges run in the written
// order and the first failure skips the rest, so false can leave the shared state partly filled
// from the new unit.
bool readChosenUnit()
{
    if (!ask('t') || !ask('s') || !ask('y') || !ask('z')) {
        return false;
    }
    std::memcpy(g_unitAccuracy, "503", sizeof g_unitAccuracy);
    readKRT581Units = 1;
    return ask('o') && askPercent() && askItems() && askAlarmLimits() && ask('t');
}

void chosenUnitFailed(int previous)
{
    ui::setValue(mainPanel, roleControl(mainrole::onlineLed), 0);
    events::setBusy(false);
    // Later commands go to the former unit again, since the new one did not answer completely.
    g_krt581daisyDestAdd = previous;
    popups::message("Set new Address", "Failed");
}

void showChosenUnit()
{
    redrawKrt581Panel();
    formatkrtdis();
    scaleKrt581Meters();
    g_display2ndGraph = 1;
    // The check guards the index: `bottomUnitText` is read only for a value that is a bottom
    // selection.
    if (isBottomSelection(g_bottomUnit)) {
        std::memcpy(g_bottomUnitText, bottomUnitText[g_bottomUnit], sizeof bottomUnitText[0]);
    }
}

int chosenAddress()
{
    const ui::TableCell activeCell = ui::activeCell(krtselDaisyNoPanel, kUnitTable);
    // The address comes from the cell text and not from the row number: "05" gives 5. A cell
    // without a number yields the current address, which the caller treats as no change.
    const std::string text = ui::cell(krtselDaisyNoPanel, kUnitTable, activeCell.row, kAddressColumn);
    return textfmt::scanInteger(text).value_or(g_krt581daisyDestAdd);
}

}  // namespace

void selectKRTtoTalkTo(int, int, int)
{
    // A second call while the panel is open would load another panel over the same handle and lose
    // the first.
    if (krtselDaisyNoPanelOpen != 0) {
        return;
    }
    events::setBusy(true);
    useDaisyChain(true);
    showMode("Daisy CHain");
    krt581daisyaddfound = 0;
    // Saved before the scan overwrites the address; `listUnit` also compares with it to colour the
    // row of the unit in force.
    presentkrtadd = g_krt581daisyDestAdd;
    if (unitOnline != 0) {
        ui::suspendTimers();
    }
    krtselDaisyNoPanel = ui::loadPanel(mainPanel, kSelectionPanel);
    krtselDaisyNoPanelOpen = 1;
    clk::sleep(kPanelLoadWait);
    // The rows are filled while the panel is loaded but not yet displayed, so the user first sees
    // the complete list.
    listUnits();
    events::processEvents();
    g_krt581daisyDestAdd = presentkrtadd;
    ui::displayPanel(krtselDaisyNoPanel);
    events::setBusy(false);
    if (krt581daisyaddfound == 0) {
        noUnitsFound();
        return;
    }
    showMode("Daisy Chain");
}

int setSelectedKRT581Add(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    if (krt581daisyaddfound == 0) {
        popups::message(kChainTitle, kNoUnits);
        closeSelection();
        resumeWhenOnline();
        return 0;
    }
    const std::int32_t previous = g_krt581daisyDestAdd;
    g_krt581daisyDestAdd = chosenAddress();
    // Choosing the unit already in force sends nothing and leaves the panel open.
    if (g_krt581daisyDestAdd == presentkrtadd) {
        resumeWhenOnline();
        return 0;
    }
    ui::suspendTimers();
    events::setBusy(true);
    if (!readChosenUnit()) {
        chosenUnitFailed(previous);
        return 1;
    }
    showChosenUnit();
    // The results of these two exchanges are ignored; the choice already counts as successful.
    sendAndGet('t');
    sendAndGet('t');
    // Stored only after the unit was read, so a failed choice never reaches the configuration
    // image.
    storeDaisyBytes(true);
    showMode("Daisy Chain");
    events::setBusy(false);
    closeSelection();
    ui::resumeTimers();
    return 0;
}

int exitKRT581Add(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    if (krtselDaisyNoPanelOpen != 0) {
        closeSelection();
    }
    resumeWhenOnline();
    return 0;
}

void setKRTDaisyAdddress(int, int, int)
{
    // Suspended before the question appears, so no timer callback runs while it is open or during
    // the numbering.
    if (unitOnline != 0) {
        ui::suspendTimers();
    }
    if (popups::confirm("KRT581 Daisy Chain Address", "Start Auto Address starting from 00",
                        popups::Preset::No) == 1) {
        // The result is not checked; the fixed wait gives the units time to take their addresses
        // before the timers run again.
        sendAndGet('m');
        events::setBusy(true);
        clk::sleep(kAutoAddressWait);
        events::setBusy(false);
    }
    resumeWhenOnline();
}

void abortdaisychain(int, int, int)
{
    if (g_doingDaisy != 1) {
        return;
    }
    if (popups::confirm("Daisy Chain", "Stop Daisy Chain?") != 1) {
        popups::message(kStopTitle, "Operation not executed");
        return;
    }
    // The read offset must be back at 0 before `checkUnitState` below, as a single unit's answer
    // has no addresses in front.
    useDaisyChain(false);
    showMode("Normal");
    storeDaisyBytes(false);
    popups::message(kStopTitle, "Operation executed\n Operating in single mode");
    if (unitOnline != 0) {
        online::checkUnitState(0);
    }
}

int setAddress(int, int, int, int, int) { return 0; }

int setAddressAuto(int, int, int, int, int) { return 0; }

int exitSetAddress(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        resumeWhenOnline();
    }
    return 0;
}
