#include "morvetin/model/family.h"

#include "morvetin/model/shell_state.h"

namespace family {
namespace {

// The main panels' controls by role. Rows 4 and 5 (FENDAL, TORVIK) hold 2
// in every column, and row 3 (KORBE) too but for its online LED; columns
// 3, 6, 7, 8, 9, 11 and 22 are not used.
constexpr MainPanelRoles kRx3Panel = {
    5, 11, 12, 0, 9, 10, 0, 0, 0, 0, 26, 0, 2, 3, 4, 6, 7, 8, 16, 17, 19, 13, 0, 18, 27, 15};
constexpr MainPanelRoles kUnitPanel = {
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
constexpr MainPanelRoles kKorbePanel = {
    2, 2, 12, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
constexpr MainPanelRoles kVlmPanel = {
    2, 5, 6, 0, 3, 4, 0, 0, 0, 0, 12, 0, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 0, 8, 18, 11};
constexpr MainPanelRoles kRx3avPanel = {
    2, 5, 6, 0, 3, 4, 0, 0, 0, 0, 12, 0, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 0, 13, 20, 11};
constexpr MainPanelRoles kAlmoPanel = {
    2, 5, 6, 0, 3, 4, 0, 0, 0, 0, 12, 0, 13, 13, 13, 13, 13, 18, 13, 13, 13, 13, 0, 8, 20, 11};
constexpr MainPanelRoles kRx3isPanel = {
    5, 11, 12, 0, 9, 10, 0, 0, 0, 0, 24, 0, 2, 3, 4, 6, 7, 8, 16, 17, 19, 13, 0, 18, 25, 15};
constexpr MainPanelRoles kKrt581Panel = {
    9, 4, 5, 0, 2, 3, 0, 0, 0, 0, 12, 0, 9, 9, 9, 9, 9, 34, 9, 9, 9, 8, 0, 9, 13, 15};

constexpr char kVersion[] = "2.03";
constexpr char kNone = kNoLetter;
constexpr int kPlainLogRecord = 57;  // the RX3PRO's log packet, and any family's that has no other
constexpr int kRx3isLogRecord = 55;
constexpr int kReadingLogRecord = 68;  // the reading image stamped with the PC's time and date
constexpr Records kPlainRecords{kNoOffset, kPlainLogRecord, kNoOffset, kNoOffset, kNoOffset, true};
constexpr int kVlmReadingFrom = 8;  // the reading reply's display part
constexpr DisplayLayout kRx3proDisplay = {43, 9, 42, 10, 24, 26, 40, 0, kNone};
constexpr DisplayLayout kRx3isDisplay = {36, 0, 34, 0, 14, 18, 32, 1, '7'};
constexpr std::size_t kModuleSerialTail = 9;  // the module's serial number from the unit number's tenth character
constexpr std::size_t kToTheEnd = std::string_view::npos;
constexpr std::size_t kRx3proModuleSerial = 13;  // the RX3PRO's module serial number leads the unit number
constexpr Panels kPlainPanels{kRx3proDisplay, nullptr, nullptr, false, kModuleSerialTail, kToTheEnd,
                              true, true, true, false, true};

using enum Line;
using enum Logging;
using enum Readout;

// letters {link test, display, event, temperature},
// screens {main panel, menu bar, configuration panel, web menu item, roles},
// records {logged from, log record length, monitor reading from, module digit, limit flag, symbols},
// panels {display, configuration title, serial label, module in or out, module serial from, module serial length,
//         menu languages, resolution command, scales gauge, knots as velocity, mode text}
constexpr std::array<Row, kFamilyCount> kRows = {{
    {.id = 0, .name = "PC    ", .version = kVersion, .configFile = "c:\\morvetin\\morvetin.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {37, 7, 50, 0, &kRx3Panel},
     .records = kPlainRecords,
     .panels = kPlainPanels,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = families::rx3pro, .name = "RX3PRO", .version = kVersion, .configFile = "c:\\morvetin\\morvetin.cfg",
     .line = framed, .logging = instrumentTimed, .readout = display,
     .letters = {'A', 'O', 'P', 'A'},
     .screens = {37, 7, 50, 45, &kRx3Panel},
     .records = {6, kPlainLogRecord, 8, 48, 44, true},
     .panels = {kRx3proDisplay, nullptr, nullptr, false, 0, kRx3proModuleSerial, true, true, true, true, true},
     .ownAccuracy = true, .twoDecimals = false},
    {.id = families::vlm, .name = "VLM   ", .version = kVersion, .configFile = "c:\\morvetin\\vlm.cfg",
     .line = framed, .logging = instrumentTimed, .readout = reading,
     .letters = {'R', 'R', 'E', 'W'},
     .screens = {20, 3, 19, 49, &kVlmPanel},
     .records = {6, kReadingLogRecord, kVlmReadingFrom, kNoOffset, kNoOffset, false},
     .panels = {kRx3proDisplay, nullptr, nullptr, false, kModuleSerialTail, kToTheEnd, true, true, true, false, false},
     .ownAccuracy = false, .twoDecimals = true},
    {.id = 3, .name = "KORBE ", .version = kVersion, .configFile = "c:\\morvetin\\korbe.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {3, 1, 50, 0, &kKorbePanel},
     .records = kPlainRecords,
     .panels = kPlainPanels,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 4, .name = "FENDAL", .version = kVersion, .configFile = "c:\\morvetin\\fendal.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {22, 4, 50, 0, &kUnitPanel},
     .records = kPlainRecords,
     .panels = kPlainPanels,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 5, .name = "TORVIK", .version = kVersion, .configFile = "c:\\morvetin\\torvik.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {24, 5, 50, 0, &kUnitPanel},
     .records = kPlainRecords,
     .panels = kPlainPanels,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 6, .name = "RX3AV ", .version = kVersion, .configFile = "c:\\morvetin\\rx3proav.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {2, 5, 50, 0, &kRx3avPanel},
     .records = kPlainRecords,
     .panels = kPlainPanels,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = families::almo, .name = "ALMO  ", .version = kVersion, .configFile = "c:\\morvetin\\almo.cfg",
     .line = almoAscii, .logging = pcTimed, .readout = reading,
     .letters = {'R', kNone, kNone, kNone},
     .screens = {27, 6, 26, 49, &kAlmoPanel},
     .records = {4, kReadingLogRecord, kNoOffset, kNoOffset, kNoOffset, false},
     .panels = {kRx3proDisplay, nullptr, nullptr, false, kModuleSerialTail, kToTheEnd, true, false, true, false, true},
     .ownAccuracy = true, .twoDecimals = true},
    {.id = families::rx3is, .name = "RX3 IS", .version = kVersion, .configFile = "c:\\morvetin\\rx3is.cfg",
     .line = rawBytes, .logging = instrumentTimed, .readout = display,
     .letters = {'A', 'O', 'P', 'F'},
     .screens = {45, 9, 30, 45, &kRx3isPanel},
     .records = {0, kRx3isLogRecord, 0, 42, 38, true},
     .panels = {kRx3isDisplay, "RX3/IS Configuration", "RX3/IS S/No:", true, kModuleSerialTail, kToTheEnd,
                false, true, true, false, true},
     .ownAccuracy = true, .twoDecimals = false},
    {.id = families::krt581, .name = "KRT581", .version = kVersion, .configFile = "c:\\morvetin\\krt581.cfg",
     .line = krt581Ascii, .logging = pcTimed, .readout = reading,
     .letters = {'y', kNone, kNone, kNone},
     .screens = {14, 2, 16, 48, &kKrt581Panel},
     .records = {4, kReadingLogRecord, kNoOffset, kNoOffset, kNoOffset, true},
     .panels = {kRx3proDisplay, nullptr, nullptr, false, kModuleSerialTail, kToTheEnd, true, true, false, false, true},
     .ownAccuracy = true, .twoDecimals = false},
}};

constexpr bool rowsInOrder()
{
    for (std::size_t id = 0; id < kRows.size(); ++id) {
        if (kRows[id].id != id) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInOrder(), "each family's row stands at its number");

}  // namespace

const Row& of(int id) { return id >= 0 && id < kFamilyCount ? kRows[static_cast<std::size_t>(id)] : kRows[0]; }

const Row& loaded() { return of(g_morvefor); }

}  // namespace family
