/*
 * Runs the zero and span adjustments and the zero reset, and hands the first two to the ALMO steps
 * when the loaded family has `adjustsInCalibrationMode` set. A zero or span goes out as a packet
 * built in `packetBuffer`; then `getcalregs` polls until one status character tells how it ended,
 * and that picks the popup. Span takes two calls: `spanfunction` opens the panel, and `setspan`
 * takes its value and starts the work. `doingzerospan` marks an adjustment under way and
 * `g_abortzerospan` carries the wish to stop it; starting an adjustment resets the latter.
 */
#include "morvetin/shell/vlm_zero_span.h"

#include <optional>
#include <string>
#include <string_view>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/framed.h"
#include "morvetin/link/port.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/adjustment_state.h"
#include "morvetin/model/family.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/almo_zero_span.h"
#include "morvetin/shell/config_shared.h"
#include "morvetin/shell/instrument_config.h"
#include "morvetin/shell/zero_span_shared.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kSpanPanel = 49;
constexpr int kSpanValue = 2;
constexpr int kSpanUnit = 4;
constexpr double kSpanMargin = 0.05;  // the span may lie 5 % either side of full scale

// Messages and captions.
constexpr int kFullLoad = 311;
constexpr int kAbsoluteSpanTitle = 323;
constexpr int kZeroCaption = 125;
constexpr int kZeroSpanCaption = 303;
constexpr int kSpanCaption = 304;
constexpr int kReleasePressure = 309;

// Packets: number field 1.
constexpr int kPacketNumber = 1;
constexpr int kShortReply = 11;
constexpr int kMemoryWriteReply = 8;
// Index of the result digit in `rxBuffer`, counted from 0.
constexpr int kResultAt = 8;
constexpr int kSpanDecimals = 5;
constexpr int kSpanWidth = 10;

// The memory write of the adjustment date: 6 bytes at address 253.
constexpr int kDateAddress = 253;
constexpr int kVlmDateLength = 6;
constexpr int kMemoryFieldWidth = 4;

// The calibration status: "done" and its status character, or a progress
// text.
constexpr int kZeroSpanStatusReply = 29;
constexpr int kStatusDataAt = 8;
// The status character follows the word "done": 8 + 4 = 12.
constexpr int kStatusCharAt = 12;
constexpr int kProgressLength = 17;
// The poll also gives this one itself, when an exchange fails or the time limit is reached;
// `kAbortedStatus` is likewise given for an abort on the PC side.
constexpr char kLinkFailed = '3';
constexpr char kAbortedStatus = '1';
constexpr char kTooLargeStatus = '2';
constexpr char kSuccess = ' ';

constexpr double kZeroSettle = 2.0;  // seconds before the status is polled
// An instrument that still reports progress after this many seconds of
// polling is told to abort, and the step fails.
constexpr double kPollingLimit = 120.0;
// The main panel's Abort button, shown while the status is polled.
constexpr int kPollAbortButton = 63;
constexpr char kAbortCommand = '4';

// The refusals of the span packet, by its result digit.
constexpr char kSpanTooLarge = '2';
constexpr char kOutsideTemperature = '3';

// Puts the data of the next packet into `packetBuffer`.
void preparePacket(std::string_view data) { reply::copyText(packetBuffer, data); }

int sendPreparedPacket(char letter, int replyLength)
{
    // The length runs up to the terminator and at most to the end of the buffer, so the data must
    // not contain a zero byte.
    return formatPacketrx(packetBuffer, letter, static_cast<int>(strnlen(packetBuffer, sizeof packetBuffer)),
                          kPacketNumber, replyLength);
}

void showOnDisplay(std::string_view text) { ui::setText(mainPanel, roleControl(mainrole::display), text); }

int vlmZeroStep()
{
    // A request left from an earlier run would end the poll on its first pass.
    g_abortzerospan = 0;
    doingzerospan = 1;
    // Busy is switched off while the popup waits for the user, and on again for the work itself.
    events::setBusy(false);
    popups::message(pMsg[kZeroCaption], msgs[kReleasePressure]);
    events::setBusy(true);
    // The value that `vlmSendZero` sends as the target; for this family it is always 0.
    g_setAbsoluteZero = 0.0;
    ui::suspendTimers();
    showOnDisplay("reg_val:  0000abc\nPlease wait ");
    pumpAdjustmentEvents();
    const int result = dozero();
    resumeTimersWhenOnline();
    doingzerospan = 0;
    events::setBusy(false);
    return result;
}

int vlmSendZero()
{
    const std::optional<std::string> zero = wireNumber(g_setAbsoluteZero);
    if (zero) {
        preparePacket(*zero);
    }
    // A value that cannot be written as a number is treated like a failed exchange, and nothing is
    // sent.
    if (!zero || sendPreparedPacket('2', kShortReply) != 0) {
        popups::message(msgs[kCommsTitle], msgs[kFailed]);
        return 1;
    }
    clk::sleep(kZeroSettle);
    // The default covers `kLinkFailed` and any status character not listed.
    switch (getcalregs()) {
    case kSuccess: popups::message(pMsg[kZeroCaption], msgs[kDone]); return 0;
    case kAbortedStatus: popups::message(pMsg[kZeroCaption], msgs[kAborted]); return 1;
    case kTooLargeStatus: popups::message(pMsg[kZeroCaption], msgs[kTooLarge]); return 1;
    default: popups::message(msgs[kCommsTitle], msgs[kFailed]); return 1;
    }
}

void closeSpanPanel()
{
    // Does nothing when the panel is already closed, so callers need not check first.
    if (normspanPOpen == 1) {
        ui::discardPanel(normspanP);
        normspanPOpen = 0;
    }
}

void abandonSpan()
{
    closeSpanPanel();
    g_almoaddpoint = 0;
    // A family that adjusts in calibration mode also gets a command, and its mode flag is cleared
    // whatever the outcome of that command.
    if (family::loaded().panels.adjustsInCalibrationMode) {
        events::setBusy(false);
        sendAlmoPlain("CX");
        g_almoCalMode = 0;
    }
}

// Used only before `vlmSendSpan` suspends the timers, so there are none to resume here.
int refuseSpan(const char* text)
{
    popups::message("Span", text);
    doingzerospan = 0;
    return 1;
}

void writeAdjustmentDate()
{
    // The data is "1", "0253", "0006" and the six date digits, 15 characters in all.
    preparePacket(textfmt::join("1", textfmt::zeroPadded(kDateAddress, kMemoryFieldWidth),
                                textfmt::zeroPadded(kVlmDateLength, kMemoryFieldWidth), vlmAdjustmentDate(today())));
    // The outcome is not looked at: the adjustment has been reported as done by then, and a failed
    // date write does not change that.
    sendPreparedPacket('5', kMemoryWriteReply);
}

int vlmSendSpan()
{
    // The entry is in the selected unit, and the packet carries bar: 1000 with a factor of 1000 is
    // sent as 1 bar with five decimals.
    const std::optional<std::string> span = wireNumber(g_normspanValue / g_conversionFactor, kSpanDecimals, kSpanWidth);
    if (!span) {
        return refuseSpan(msgs[kFailed]);
    }
    preparePacket(*span);
    if (sendPreparedPacket('3', kShortReply) != 0) {
        return refuseSpan(msgs[kFailed]);
    }
    // A refusal in the reply means there is nothing to wait for, so it is handled before the
    // polling starts.
    if (rxBuffer[kResultAt] == kSpanTooLarge) {
        return refuseSpan(msgs[kTooLarge]);
    }
    if (rxBuffer[kResultAt] == kOutsideTemperature) {
        return refuseSpan("OUTSIDE TEMPERATURE");
    }
    ui::suspendTimers();
    showOnDisplay("reg_val:  0047abc\nPlease wait");
    pumpAdjustmentEvents();
    if (getcalregs() == kSuccess) {
        popups::message(pMsg[kZeroSpanCaption], msgs[kDone]);
        // Only a successful adjustment gets a new date; after a failure the instrument keeps its
        // old one.
        writeAdjustmentDate();
    } else {
        popups::message("Span", msgs[kFailed]);
    }
    doingzerospan = 0;
    resumeTimersWhenOnline();
    return 0;
}

const char* zeroResetAnswer(char result)
{
    // These digits have their own meaning: '1' is "too large" here, while the span packet uses '2'
    // for that.
    switch (result) {
    case '0': return msgs[kDone];
    case '1': return msgs[kTooLarge];
    case '2': return msgs[kCannotDo];
    default: return msgs[kUnknownResponse];
    }
}

bool ownPollInput(const events::Input& input)
{
    return input.kind == events::InputKind::commit && input.panel == mainPanel && input.control == kPollAbortButton;
}

// Polls until the instrument reports the end of the step, the person
// aborts (the Abort button) or the polling limit is reached. Going offline,
// a Connect or QUIT pressed, or the program quitting abort it too.
char pollCalibrationStatus()
{
    // Set once, so the limit covers the whole poll and not each exchange. A poll starting at
    // second 100 gives up at the first progress reply from second 220 on.
    const double giveUpAt = clk::now() + kPollingLimit;
    const events::OwnInput own(ownPollInput);
    for (;;) {
        // On later passes the timers are still suspended from the pass before; `vlmZeroStep` and
        // `vlmSendSpan` resume them after the poll.
        if (g_abortzerospan == 1 || adjustmentEnding()) {
            return kAbortedStatus;
        }
        ui::suspendTimers();
        // Clears leftover input, so that what is read next is the answer to this request.
        port::flushInput();
        if (txCommand('1', kZeroSpanStatusReply) != 0) {
            resumeTimersWhenOnline();
            return kLinkFailed;
        }
        // Anything but "done" in these four places is taken as progress text and shown to the
        // user.
        if (reply::rawText(kStatusDataAt, 4) == "done") {
            resumeTimersWhenOnline();
            return rxBuffer[kStatusCharAt];
        }
        // Checked after the reply, so an instrument that finishes on the last poll still counts as
        // done.
        if (clk::now() >= giveUpAt) {
            sendAndGet(kAbortCommand);
            resumeTimersWhenOnline();
            return kLinkFailed;
        }
        // Handling events between two polls gives an Abort press the chance to be noticed at the
        // top of the next pass.
        showOnDisplay(textfmt::join(reply::rawText(kStatusDataAt, kProgressLength), "\nPlease wait"));
        pumpAdjustmentEvents();
    }
}

}  // namespace

// The whole zero step with its popups and flags; `dozero` is the sending part, which `vlmZeroStep`
// calls in turn.
int zerofunction() { return family::loaded().panels.adjustsInCalibrationMode ? almoAbsoluteZeroStep() : vlmZeroStep(); }

int dozero() { return family::loaded().panels.adjustsInCalibrationMode ? almoSendAbsoluteZero() : vlmSendZero(); }

char getcalregs()
{
    ui::setVisible(mainPanel, kPollAbortButton, true);
    // The poll has several exits; keeping it in its own function lets the button be hidden in one
    // place for all of them.
    const char status = pollCalibrationStatus();
    ui::setVisible(mainPanel, kPollAbortButton, false);
    return status;
}

void spanfunction()
{
    if (checkOnline(msgs[kAbsoluteSpanTitle]) != 0) {
        return;
    }
    g_abortzerospan = 0;
    doingzerospan = 1;
    // An open panel is only shown again, and the value typed on it is kept.
    if (normspanPOpen == 1) {
        ui::displayPanel(normspanP);
        return;
    }
    events::setBusy(false);
    normspanP = ui::loadPanel(mainPanel, kSpanPanel);
    ui::displayPanel(normspanP);
    normspanPOpen = 1;
    ui::setText(normspanP, kSpanUnit, heldText(g_topUnitText));
    const double fullScale = g_higherPrRange * g_conversionFactor;
    // The range is set before the value. For 10 bar and a factor of 1000, entries from 9500 to
    // 10500 are allowed and the panel starts at 10000.
    ui::setRange(normspanP, kSpanValue, (1.0 - kSpanMargin) * fullScale, (1.0 + kSpanMargin) * fullScale);
    ui::setValue(normspanP, kSpanValue, fullScale);
}

int setspan(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // If an abort was asked for while the panel was open, the entry is dropped and nothing is
    // sent.
    if (g_abortzerospan == 1) {
        abandonSpan();
        return 0;
    }
    // Must be read before `closeSpanPanel` discards the control. The instruction popup then comes
    // before any packet is sent.
    g_normspanValue = ui::numericValue(normspanP, kSpanValue);
    const std::string instruction =
        textfmt::join(msgs[kFullLoad], "  \n", textfmt::real(g_normspanValue, kSpanDecimals), " ", heldText(g_topUnitText));
    closeSpanPanel();
    popups::message(pMsg[kSpanCaption], instruction);
    return family::loaded().panels.adjustsInCalibrationMode ? almoSpan() : vlmSendSpan();
}

void resetZero(int, int, int)
{
    // An answer of 0 means not confirmed, and No is the preset choice, so the reset needs a
    // deliberate Yes.
    if (popups::confirm(msgs[kResetZeroTitle], msgs[kResetZeroWarning], popups::Preset::No) == 0) {
        popups::message(msgs[kResetZeroTitle], msgs[kAborted]);
        return;
    }
    if (formatPacketrx("1", 'D', 1, kPacketNumber, kShortReply) != 0) {
        popups::message(msgs[kResetZeroTitle], msgs[kFailed]);
        return;
    }
    // The exchange itself worked; the result digit tells whether the instrument carried out the
    // reset.
    popups::message(msgs[kResetZeroTitle], zeroResetAnswer(rxBuffer[kResultAt]));
}

std::string vlmAdjustmentDate(const std::tm& date)
{
    // Month, day, year, two digits each. `tm_mon` counts from 0 and `tm_year` from 1900, so month
    // 2, day 5 and year 124 give "030524".
    return textfmt::join(textfmt::zeroPadded(date.tm_mon + 1, 2), textfmt::zeroPadded(date.tm_mday, 2),
                         textfmt::zeroPadded(date.tm_year % 100, 2));
}
