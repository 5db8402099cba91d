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

using enum Line;
using enum Logging;
using enum Readout;

// id, name, version, configuration file, line, logging, readout,
// letters {link test, display, event, temperature},
// screens {main panel, menu bar, configuration panel, web menu item, roles},
// records {logged from, log record length, monitor reading from, module digit, limit flag, symbols},
// own accuracy, two decimals
constexpr std::array<Row, kFamilyCount> kRows = {{
    {0, "PC    ", kVersion, "c:\\morvetin\\morvetin.cfg", framed, instrumentTimed, none,
     {kNone, kNone, 'P', kNone}, {37, 7, 50, 0, &kRx3Panel}, kPlainRecords, false, false},
    {families::rx3pro, "RX3PRO", kVersion, "c:\\morvetin\\morvetin.cfg", framed, instrumentTimed, display,
     {'A', 'O', 'P', 'A'}, {37, 7, 50, 45, &kRx3Panel}, {6, kPlainLogRecord, 8, 48, 44, true}, true, false},
    {families::vlm, "VLM   ", kVersion, "c:\\morvetin\\vlm.cfg", framed, instrumentTimed, reading,
     {'R', 'R', 'E', 'W'}, {20, 3, 19, 49, &kVlmPanel},
     {6, kReadingLogRecord, kVlmReadingFrom, kNoOffset, kNoOffset, false}, false, true},
    {3, "KORBE ", kVersion, "c:\\morvetin\\korbe.cfg", framed, instrumentTimed, none,
     {kNone, kNone, 'P', kNone}, {3, 1, 50, 0, &kKorbePanel}, kPlainRecords, false, false},
    {4, "FENDAL", kVersion, "c:\\morvetin\\fendal.cfg", framed, instrumentTimed, none,
     {kNone, kNone, 'P', kNone}, {22, 4, 50, 0, &kUnitPanel}, kPlainRecords, false, false},
    {5, "TORVIK", kVersion, "c:\\morvetin\\torvik.cfg", framed, instrumentTimed, none,
     {kNone, kNone, 'P', kNone}, {24, 5, 50, 0, &kUnitPanel}, kPlainRecords, false, false},
    {6, "RX3AV ", kVersion, "c:\\morvetin\\rx3proav.cfg", framed, instrumentTimed, none,
     {kNone, kNone, 'P', kNone}, {2, 5, 50, 0, &kRx3avPanel}, kPlainRecords, false, false},
    {families::almo, "ALMO  ", kVersion, "c:\\morvetin\\almo.cfg", almoAscii, pcTimed, reading,
     {'R', kNone, kNone, kNone}, {27, 6, 26, 49, &kAlmoPanel},
     {4, kReadingLogRecord, kNoOffset, kNoOffset, kNoOffset, false}, true, true},
    {families::rx3is, "RX3 IS", kVersion, "c:\\morvetin\\rx3is.cfg", rawBytes, instrumentTimed, display,
     {'A', 'O', 'P', 'F'}, {45, 9, 30, 45, &kRx3isPanel}, {0, kRx3isLogRecord, 0, 42, 38, true}, true, false},
    {families::krt581, "KRT581", kVersion, "c:\\morvetin\\krt581.cfg", krt581Ascii, pcTimed, reading,
     {'y', kNone, kNone, kNone}, {14, 2, 16, 48, &kKrt581Panel},
     {4, kReadingLogRecord, kNoOffset, kNoOffset, kNoOffset, true}, true, false},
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
