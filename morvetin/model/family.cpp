#include "morvetin/model/family.h"

#include "morvetin/model/message_numbers.h"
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

constexpr int kRx3GraphSerialCaption = 106;
constexpr LogLabels kRx3Labels{kRx3SerialCaption, kRx3GraphSerialCaption, kRx3NameCaption, ""};
constexpr LogLabels kVlmLabels{kVlmSerialCaption, kVlmSerialCaption, kNoCaption, "VLM"};
constexpr LogLabels kAlmoLabels{kAlmoSerialCaption, kAlmoSerialCaption, kNoCaption, "ALMO"};
constexpr LogLabels kKrt581Labels{kNoCaption, kNoCaption, kNoCaption, "KRT581"};
// time, date, time text and length, leak text and length, cleaned from and to,
// top, altitude top, bottom, start pressure
constexpr DisplayRecord kRx3proRecord{{6, 8, 10}, {12, 14, 16}, 6, 6, 19, 32, 9, 31, 18, 24, 35, 36};
constexpr DisplayRecord kRx3isRecord{{1, 4, 7}, {10, 12, 14}, 1, 8, 17, 34, 0, 32, 17, kNoOffset, 34, 34};
constexpr int kAlmoUnitNumberLength = 10;
constexpr int kKrt581SwitchSelection = 5;
// The families that push no records of their own: the views name them as
// a VLM, and a leak graph's EXIT sends them 'M'.
constexpr Logs kPlainLogs{0, kNone, kNone, 0.0, kVlmLabels, 0, kNoSelection, false, 'M', nullptr};

using enum Line;
using enum Logging;
using enum Readout;

// letters {link test, display, event, temperature},
// screens {main panel, menu bar, configuration panel, web menu item, roles},
// records {logged from, log record length, monitor reading from, module digit, limit flag, symbols}
// logs {record packet length, settings letter, interval letter, event record wait, labels,
//       unit number length, switch selection, shows leak start unit, leak graph stop key, display record}
constexpr std::array<Row, kFamilyCount> kRows = {{
    {.id = 0, .name = "PC    ", .version = kVersion, .configFile = "c:\\morvetin\\morvetin.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {37, 7, 50, 0, &kRx3Panel},
     .records = kPlainRecords,
     .logs = kPlainLogs,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = families::rx3pro, .name = "RX3PRO", .version = kVersion, .configFile = "c:\\morvetin\\morvetin.cfg",
     .line = framed, .logging = instrumentTimed, .readout = display,
     .letters = {'A', 'O', 'P', 'A'},
     .screens = {37, 7, 50, 45, &kRx3Panel},
     .records = {6, kPlainLogRecord, 8, 48, 44, true},
     .logs = {59, 'B', 'A', 0.0, kRx3Labels, 0, kNoSelection, false, 'M', &kRx3proRecord},
     .ownAccuracy = true, .twoDecimals = false},
    {.id = families::vlm, .name = "VLM   ", .version = kVersion, .configFile = "c:\\morvetin\\vlm.cfg",
     .line = framed, .logging = instrumentTimed, .readout = reading,
     .letters = {'R', 'R', 'E', 'W'},
     .screens = {20, 3, 19, 49, &kVlmPanel},
     .records = {6, kReadingLogRecord, kVlmReadingFrom, kNoOffset, kNoOffset, false},
     .logs = {49, 'B', 'B', 0.0, kVlmLabels, 0, kNoSelection, true, 'M', nullptr},
     .ownAccuracy = false, .twoDecimals = true},
    {.id = 3, .name = "KORBE ", .version = kVersion, .configFile = "c:\\morvetin\\korbe.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {3, 1, 50, 0, &kKorbePanel},
     .records = kPlainRecords,
     .logs = kPlainLogs,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 4, .name = "FENDAL", .version = kVersion, .configFile = "c:\\morvetin\\fendal.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {22, 4, 50, 0, &kUnitPanel},
     .records = kPlainRecords,
     .logs = kPlainLogs,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 5, .name = "TORVIK", .version = kVersion, .configFile = "c:\\morvetin\\torvik.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {24, 5, 50, 0, &kUnitPanel},
     .records = kPlainRecords,
     .logs = kPlainLogs,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 6, .name = "RX3AV ", .version = kVersion, .configFile = "c:\\morvetin\\rx3proav.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {2, 5, 50, 0, &kRx3avPanel},
     .records = kPlainRecords,
     .logs = kPlainLogs,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = families::almo, .name = "ALMO  ", .version = kVersion, .configFile = "c:\\morvetin\\almo.cfg",
     .line = almoAscii, .logging = pcTimed, .readout = reading,
     .letters = {'R', kNone, kNone, kNone},
     .screens = {27, 6, 26, 49, &kAlmoPanel},
     .records = {4, kReadingLogRecord, kNoOffset, kNoOffset, kNoOffset, false},
     .logs = {0, kNone, kNone, 0.0, kAlmoLabels, kAlmoUnitNumberLength, kNoSelection, true, kNone, nullptr},
     .ownAccuracy = true, .twoDecimals = true},
    {.id = families::rx3is, .name = "RX3 IS", .version = kVersion, .configFile = "c:\\morvetin\\rx3is.cfg",
     .line = rawBytes, .logging = instrumentTimed, .readout = display,
     .letters = {'A', 'O', 'P', 'F'},
     .screens = {45, 9, 30, 45, &kRx3isPanel},
     .records = {0, kRx3isLogRecord, 0, 42, 38, true},
     .logs = {55, 'B', 'A', 0.5, kRx3Labels, 0, kNoSelection, false, 'M', &kRx3isRecord},
     .ownAccuracy = true, .twoDecimals = false},
    {.id = families::krt581, .name = "KRT581", .version = kVersion, .configFile = "c:\\morvetin\\krt581.cfg",
     .line = krt581Ascii, .logging = pcTimed, .readout = reading,
     .letters = {'y', kNone, kNone, kNone},
     .screens = {14, 2, 16, 48, &kKrt581Panel},
     .records = {4, kReadingLogRecord, kNoOffset, kNoOffset, kNoOffset, true},
     .logs = {0, kNone, kNone, 0.0, kKrt581Labels, 0, kKrt581SwitchSelection, false, 'M', nullptr},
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
