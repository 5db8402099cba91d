/*
 * Copies a received display reply from `rxBuffer` to the main panel, and to the certificate data
 * panel while that is open. `displayText` takes the cursor position, cuts and cleans the text in
 * place, shows it, and then either updates icons and meters or highlights the cursor, depending on
 * `lineNumber`. Positions in the reply come from the loaded family's layout, and the first status
 * icon from its driver. `cursor_position`, `clockPhase` and `handBlink` are shared state; the last
 * two carry the animations from one call to the next.
 */
#include "morvetin/shell/display_mirror.h"

#include <cstdint>
#include <string_view>

#include "morvetin/link/display_text.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "platform/ui.h"

namespace {

using family::DisplayLayout;

// The step from a column of the first line to the same column of the second: column 3 becomes text
// position 20.
constexpr int kLineLength = 17;
constexpr int kLastCursor = 17;
// The `lineNumber` value for a display without a cursor; only then are the icons, the gauge and
// the meters updated.
constexpr char kNoCursor = '9';

constexpr ui::Colour kYellow = 0xFFFF00;
constexpr ui::Colour kGreen = 0x00FF00;

// Certificate data panel controls fed from the live display.
constexpr int kCertVoltSymbol = 129;

constexpr char kBlank[] = "blank.bmp";

// Port pictures by `g_portNo`; the port of an external module last.
constexpr const char* displaybmp[] = {"port1.bmp", "port2.bmp", "port3.bmp", "port4.bmp", "epm.bmp"};

struct VoltSymbolPicture {
    char code;
    const char* picture;
};

constexpr VoltSymbolPicture kVoltSymbolPictures[] = {
    {'6', "nudgedn.bmp"}, {'7', "measure.bmp"},  {'8', "downar.bmp"},   {'9', "uparrow.bmp"},
    {'a', "root.bmp"},    {'b', "rampup.bmp"},   {'c', "rampdown.bmp"}, {'d', "nudgeup.bmp"},
};

constexpr const char* kClockPictures[] = {"clock.bmp", "clock3.bmp", "clock6.bmp", "clock9.bmp"};
// Must equal the number of clock pictures, since it wraps the index into them.
constexpr std::int8_t kClockPhases = 4;

// Status icon 1 of the RX3PRO by its symbol value.
struct SymbolPicture {
    // Both ends of the range belong to it.
    int first;
    int last;
    const char* picture;  // null: the port picture
};

// Values in the gaps match no entry: 15 shows the port picture, 20 the blank one.
constexpr SymbolPicture kRx3proSymbols1[] = {
    {13, 19, nullptr}, {23, 23, "log.bmp"}, {24, 24, "rs232.bmp"}, {25, 25, "logopen.bmp"}};

// Status icon 1 of the RX3 IS by its symbol bits, highest first.
struct BitPicture {
    unsigned bit;
    const char* picture;
};

// The order decides when several bits are set: 0xC0 shows epm.bmp and not log.bmp.
constexpr BitPicture kRx3isSymbols1[] = {{0x80, "epm.bmp"}, {0x40, "log.bmp"}, {0x20, "rs232.bmp"}};

constexpr unsigned kRunningClock = 0x40;
constexpr unsigned kClock = 0x80;
constexpr unsigned kHand = 0x20;
constexpr unsigned kBlinkingHand = 0x10;

const DisplayLayout& layout() { return family::loaded().panels.display; }

bool certDataShown() { return certDataPanelOpened == 1; }

// The cursor digit names a position 0..15: '0' to '9', then 'A' to 'F' or
// 'a' to 'f' (characters between them count on from 10).
int cursorFromDigit(unsigned char digit)
{
    // Characters below '0' give a negative position, a space for example -16, which `displayText`
    // rejects.
    if (digit < 'A') {
        return digit - '0';
    }
    // The mask makes both cases equal: 'A' gives 17 + 9 = 26 and 'a' gives 49 + 9 = 58, and both
    // leave 10 in the low four bits.
    return (digit - '0' + 9) & 15;
}

bool onSecondLine(char line) { return line == 'B' || line == 'b' || line == 'D' || line == 'd'; }

// An unknown code gives the blank picture, so an old symbol does not stay on the main panel.
const char* voltSymbolPicture()
{
    if (g_displayingMvVMa == 0) {
        return kBlank;
    }
    for (const VoltSymbolPicture& entry : kVoltSymbolPictures) {
        if (entry.code == displayVoltSymbol) {
            return entry.picture;
        }
    }
    return kBlank;
}

void showVoltSymbol()
{
    const char* picture = voltSymbolPicture();
    ui::setImage(mainPanel, roleControl(mainrole::voltSymbol), picture);
    // The certificate panel is updated only while an electrical value is displayed; otherwise its
    // picture stays as it is.
    if (g_displayingMvVMa != 0 && certDataShown()) {
        ui::setImage(certDataPanel, kCertVoltSymbol, picture);
    }
}

void cleanDisplayLines(const DisplayLayout& at)
{
    extractSDis(at.line1From, at.line1To + 1, rxBuffer);
    extractSDis(at.line2From, at.line2To + 1, rxBuffer);
    // A layout with its own symbol letter replaces the decoded one. This must happen before
    // `showVoltSymbol` looks the letter up.
    if (at.electricalSymbol != family::kNoLetter && g_displayingMvVMa != 0) {
        displayVoltSymbol = at.electricalSymbol;
    }
}

void showReading()
{
    // In this mode the gauge shows the sum of both readings, and the maximum and minimum meters
    // keep their last values.
    if (g_BottomLineDisplay == ':') {
        ui::setValue(mainPanel, roleControl(mainrole::gauge), g_topReading + g_bottomReading);
        return;
    }
    ui::setValue(mainPanel, roleControl(mainrole::gauge), g_topReading);
    ui::setValue(mainPanel, roleControl(mainrole::maxMeter), g_topMax);
    ui::setValue(mainPanel, roleControl(mainrole::minMeter), g_topMin);
}

void highlightCursor(const DisplayLayout& at)
{
    const int display = roleControl(mainrole::display);
    // The position already includes the step to the second line, so the layout's shift comes on
    // top: digit '3' on line 'B' gives 20 plus the shift.
    cursor_position += at.cursorShift;
    ui::setSelection(mainPanel, display, cursor_position, 1);
    ui::setBackground(mainPanel, display, lineNumber == 'D' ? kYellow : kGreen);
    ui::setActiveControl(mainPanel, display);
    ui::setImage(mainPanel, roleControl(mainrole::voltSymbol), kBlank);
}

const char* portPicture()
{
    // Port numbers 0 to 4 pick a picture; a larger number, or a negative one turned large by the
    // unsigned comparison, gives the blank.
    return g_portNo < std::size(displaybmp) ? displaybmp[g_portNo] : kBlank;
}

// Returns the picture of the current phase and then advances, so phase 3 is followed by 0.
// `clockPhase` must stay within 0 to 3, as it is used as an index unchecked.
const char* nextClockPicture()
{
    const char* picture = kClockPictures[clockPhase];
    clockPhase = static_cast<std::int8_t>((clockPhase + 1) % kClockPhases);
    return picture;
}

// Each call flips the state, so the blinking follows the rate of the display updates.
const char* blinkingHandPicture()
{
    const char* picture = handBlink != 0 ? "hand.bmp" : kBlank;
    handBlink = handBlink == 0 ? 1 : 0;
    return picture;
}

// Status icon 2; null when it keeps the blank picture.
const char* symbol2Picture()
{
    const auto symbols = static_cast<std::uint8_t>(g_Symbols2);
    // The tests run by priority, not by bit value: 0xC0 gives the running clock, and 0x30 the
    // steady hand.
    if ((symbols & kRunningClock) != 0) {
        return nextClockPicture();
    }
    if ((symbols & kClock) != 0) {
        return "clock.bmp";
    }
    if ((symbols & kHand) != 0) {
        return "hand.bmp";
    }
    if ((symbols & kBlinkingHand) != 0) {
        return blinkingHandPicture();
    }
    return nullptr;
}

void showIcon(int role, const char* picture)
{
    if (picture != nullptr) {
        ui::setImage(mainPanel, roleControl(role), picture);
    }
}

}  // namespace

void displayText()
{
    const DisplayLayout& at = layout();
    // Taken first, because the steps below write terminators into the same buffer and clean its
    // lines.
    cursor_position = cursorFromDigit(static_cast<unsigned char>(rxBuffer[at.cursorDigit]));
    // Keeps the terminator inside the buffer; a negative count leaves the buffer as it is.
    if (bytesRead >= 0 && bytesRead + 1 < kRxBufferSize) {
        rxBuffer[bytesRead + 1] = '\0';
    }
    const int display = roleControl(mainrole::display);
    ui::setText(mainPanel, display, "\n\n");
    // A reply with a bad cursor digit leaves the display empty, and icons and meters keep their
    // last state.
    if (cursor_position < 0 || cursor_position > kLastCursor) {
        return;
    }
    // Added only after the range check, since second-line positions lie beyond the limit tested
    // there.
    if (onSecondLine(lineNumber)) {
        cursor_position += kLineLength;
    }
    rxBuffer[at.textEnd] = '\0';
    cleanDisplayLines(at);
    if (lineNumber == kNoCursor) {
        showVoltSymbol();
    }
    const char* text = rxBuffer + at.textStart;
    ui::setText(mainPanel, display, text);
    // The other panel follows the display only while it is set to live data, so stored data on it
    // is not overwritten.
    if (certDataShown() && certDataStoredReal == kCertDataLive) {
        ui::setText(certDataPanel, datactl::liveValue, text);
    }
    if (lineNumber == kNoCursor) {
        displaySymbols();
        showReading();
    } else {
        highlightCursor(at);
    }
}

void displaySymbols()
{
    // Both icons are blanked first because a null picture from the functions below means "leave
    // it", which then shows blank.
    ui::setImage(mainPanel, roleControl(mainrole::statusIcon1), kBlank);
    ui::setImage(mainPanel, roleControl(mainrole::statusIcon2), kBlank);
    showIcon(mainrole::statusIcon1, family::loadedDriver().shell.statusIcon1());
    showIcon(mainrole::statusIcon2, symbol2Picture());
}

const char* rx3proStatusIcon1()
{
    for (const SymbolPicture& entry : kRx3proSymbols1) {
        if (g_Symbols1 >= entry.first && g_Symbols1 <= entry.last) {
            return entry.picture != nullptr ? entry.picture : portPicture();
        }
    }
    return kBlank;
}

const char* rx3isStatusIcon1()
{
    const auto symbols = static_cast<std::uint8_t>(g_Symbols1);
    // A space is 0x20, the same value as the bit for rs232.bmp, so without this test a blank byte
    // would show that picture.
    if (symbols == ' ') {
        return nullptr;
    }
    for (const BitPicture& entry : kRx3isSymbols1) {
        if ((symbols & entry.bit) != 0) {
            return entry.picture;
        }
    }
    return nullptr;
}
