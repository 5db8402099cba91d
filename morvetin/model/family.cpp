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
constexpr int kVlmReadingFrom = 8;  // the reading reply's display part
constexpr int kVlmLogMenu = 15;
constexpr int kAlmoSerialLength = 10;  // the ALMO's unit number: its serial, then its accuracy code
constexpr int kKrt581SwitchCode = 5;  // its bottom-line code and selection alike
constexpr int kSerialWidth = 13;
constexpr int kKrt581SerialWidth = 16;
constexpr LeakScreen kNoLeakScreen{kNoOffset, 0, kNoOffset, kNoOffset};
// The views of a family without a monitor, web record or certificate reading of its own.
constexpr Views kPlainViews{0, kNone, false, 0, false, false, "B", "A", kNoLeakScreen, false, false, kNone,
                            kSerialWidth};

// Stored records: {time, time width, date, date width, range flag}.
constexpr StoredRecord kRx3proLogFile{0, 6, 6, 6, 47};
constexpr StoredRecord kRx3isLogFile{1, 8, 10, 6, 51};
constexpr StoredRecord kReadingLogFile{39, 8, 48, 10, 35};  // the reading image stamped by the PC
constexpr StoredRecord kUntimedLogFile{0, 6, 6, 6, kNoOffset};  // the RX3PRO's stamp, no details shown
constexpr StoredRecord kRx3proMonFile{kNoOffset, 0, kNoOffset, 0, 36};
constexpr StoredRecord kRx3isMonFile{kNoOffset, 0, kNoOffset, 0, 38};
constexpr StoredRecord kReadingMonFile{kNoOffset, 0, kNoOffset, 0, 35};
constexpr StoredRecord kUntimedMonFile{kNoOffset, 0, kNoOffset, 0, kNoOffset};
constexpr StoredRecord kRx3proImportFile{6, 6, 12, 6, 18};
constexpr StoredRecord kRx3isImportFile{0, 8, 9, 6, 50};

constexpr Records kPlainRecords{kNoOffset, kPlainLogRecord, kNoOffset, kNoOffset, kNoOffset, true,
                                kUntimedLogFile, kUntimedMonFile, kRx3proImportFile};

// Captions of the viewer's instrument serial.
constexpr int kRx3SerialGraphCaption = 271;
constexpr int kRx3SerialTableCaption = 139;
constexpr int kKrt581SerialCaption = 359;
constexpr int kRx3proExportHeading = 263;

constexpr ListedText kReadingMonListing{0, 36, kNoOffset};
constexpr TableCut kPlainLogCut{0, 16, false, 33, 35, false, kNoOffset, kNoOffset};
constexpr TableCut kRx3proImportCut{20, 35, false, 51, 18, false, kNoOffset, kNoOffset};

// The files of the families whose records are the RX3PRO's layout by
// default: the PC's start panel, FENDAL, TORVIK and RX3 AV.
constexpr Files kPlainFiles{
    .monTimes = false, .monModuleSerial = false, .monUnits = false, .chainSerial = false,
    .logListing = {12, 43, kNoOffset}, .monListing = {2, 33, kNoOffset}, .importListing = {20, 50, kNoOffset},
    .logCut = kPlainLogCut,
    .monCut = {0, 17, false, 34, kNoOffset, true, 1, 40},
    .importCut = kRx3proImportCut,
    .serialGraphCaption = kVlmSerialCaption, .serialTableCaption = kVlmSerialCaption,
    .switchBottomLine = kNoCode, .monRecordsPerSecond = 1,
    .exportDisplayStart = kNoOffset, .exportHeadingMessage = kNoMessage, .exportHeading = nullptr,
};
constexpr Files withMonTimes(Files files)
{
    files.monTimes = true;
    return files;
}
constexpr Files kRx3proFiles{
    .monTimes = true, .monModuleSerial = true, .monUnits = false, .chainSerial = false,
    .logListing = {12, 43, kNoOffset}, .monListing = {2, 33, kNoOffset}, .importListing = {20, 50, kNoOffset},
    .logCut = {13, 29, false, 46, 47, false, 41, 45},
    .monCut = {1, 17, false, 34, 36, true, 1, 40},
    .importCut = kRx3proImportCut,
    .serialGraphCaption = kRx3SerialGraphCaption, .serialTableCaption = kRx3SerialTableCaption,
    .switchBottomLine = kNoCode, .monRecordsPerSecond = 1,
    .exportDisplayStart = 9, .exportHeadingMessage = kRx3proExportHeading, .exportHeading = nullptr,
};
constexpr Files kVlmFiles{
    .monTimes = true, .monModuleSerial = false, .monUnits = true, .chainSerial = false,
    .logListing = {0, 32, kNoOffset}, .monListing = {0, 33, kNoOffset}, .importListing = {20, 50, kNoOffset},
    .logCut = kPlainLogCut,
    .monCut = {0, 15, false, 34, 35, true, 1, 40},
    .importCut = kRx3proImportCut,
    .serialGraphCaption = kVlmSerialCaption, .serialTableCaption = kVlmSerialCaption,
    .switchBottomLine = kNoCode, .monRecordsPerSecond = 2,  // two readings a second
    .exportDisplayStart = kNoOffset, .exportHeadingMessage = kNoMessage, .exportHeading = nullptr,
};
constexpr Files kAlmoFiles{
    .monTimes = true, .monModuleSerial = false, .monUnits = true, .chainSerial = false,
    .logListing = {0, 35, kNoOffset}, .monListing = kReadingMonListing, .importListing = {20, 50, kNoOffset},
    .logCut = kPlainLogCut,
    .monCut = {0, 17, false, 34, 35, true, 1, 40},
    .importCut = kRx3proImportCut,
    .serialGraphCaption = kAlmoSerialCaption, .serialTableCaption = kAlmoSerialCaption,
    .switchBottomLine = kNoCode, .monRecordsPerSecond = 1,
    .exportDisplayStart = kNoOffset, .exportHeadingMessage = kNoMessage, .exportHeading = nullptr,
};
constexpr Files kRx3isFiles{
    .monTimes = true, .monModuleSerial = false, .monUnits = true, .chainSerial = false,
    .logListing = {16, 47, 33}, .monListing = {1, 32, 16}, .importListing = {15, 45, 32},
    .logCut = {17, 32, false, 48, 51, false, 17, 47},
    .monCut = {0, 17, false, 34, 38, true, 0, 40},
    .importCut = {16, 32, false, 48, kNoOffset, false, kNoOffset, kNoOffset},
    .serialGraphCaption = kRx3SerialGraphCaption, .serialTableCaption = kRx3SerialTableCaption,
    .switchBottomLine = kNoCode, .monRecordsPerSecond = 1,
    .exportDisplayStart = 1, .exportHeadingMessage = kNoMessage, .exportHeading = "File: Export",
};
constexpr Files kKrt581Files{
    .monTimes = true, .monModuleSerial = true, .monUnits = true, .chainSerial = true,
    .logListing = {0, 35, kNoOffset}, .monListing = kReadingMonListing, .importListing = {20, 50, kNoOffset},
    .logCut = kPlainLogCut,
    .monCut = {0, kNoOffset, false, 44, 35, false, kNoOffset, kNoOffset},
    .importCut = kRx3proImportCut,
    .serialGraphCaption = kKrt581SerialCaption, .serialTableCaption = kKrt581SerialCaption,
    .switchBottomLine = kKrt581SwitchCode, .monRecordsPerSecond = 1,
    .exportDisplayStart = kNoOffset, .exportHeadingMessage = kNoMessage, .exportHeading = nullptr,
};
constexpr DisplayLayout kRx3proDisplay = {43, 9, 42, 10, 24, 26, 40, 0, kNone};
constexpr DisplayLayout kRx3isDisplay = {36, 0, 34, 0, 14, 18, 32, 1, '7'};
constexpr std::size_t kModuleSerialTail = 9;  // the module's serial number from the unit number's tenth character
constexpr std::size_t kToTheEnd = std::string_view::npos;
constexpr std::size_t kRx3proModuleSerial = 13;  // the RX3PRO's module serial number leads the unit number
constexpr Panels kPlainPanels{kRx3proDisplay, nullptr, nullptr, false, kModuleSerialTail, kToTheEnd,
                              true, true, true, false, true};

constexpr int kRx3GraphSerialCaption = 106;
constexpr LogLabels kRx3Labels{kRx3SerialCaption, kRx3GraphSerialCaption, kRx3NameCaption, ""};
constexpr LogLabels kVlmLabels{kVlmSerialCaption, kVlmSerialCaption, kNoCaption, "VLM"};
constexpr LogLabels kAlmoLabels{kAlmoSerialCaption, kAlmoSerialCaption, kNoCaption, "ALMO"};
constexpr LogLabels kKrt581Labels{kNoCaption, kNoCaption, kNoCaption, "KRT581"};
// time, date, time text and length, leak text and length, cleaned from and to,
// top, altitude top, bottom, start pressure
constexpr DisplayRecord kRx3proRecord{{6, 8, 10}, {12, 14, 16}, 6, 6, 19, 32, 9, 31, 18, 24, 35, 36};
constexpr DisplayRecord kRx3isRecord{{1, 4, 7}, {10, 12, 14}, 1, 8, 17, 34, 0, 32, 17, kNoOffset, 34, 34};
// The families that push no records of their own: the views name them as
// a VLM, and their stop key is 'M'.
constexpr Logs kPlainLogs{0, kNone, kNone, 0.0, kVlmLabels, false, 'M', nullptr};

// The lines of the exported documents: {from, length, separator}.
using Piece = Export::Piece;
constexpr Piece kImportLine[] = {{6, 2, ':'}, {8, 2, ':'}, {10, 2, ' '}, {12, 2, '/'}, {14, 2, '/'}, {16, 2, ' '},
                                 {20, 32, 0}};
constexpr Piece kRx3isImportLine[] = {{0, 8, ' '}, {9, 2, '/'}, {11, 2, '/'}, {13, 2, ' '}, {17, 32, 0}};
constexpr Piece kRx3proLogLine[] = {{0, 2, ':'}, {2, 2, ':'}, {4, 2, ' '}, {6, 2, '/'}, {8, 2, '/'}, {10, 2, ' '},
                                    {12, 34, 0}};
constexpr Piece kRx3isLogLine[] = {{1, 8, ' '}, {10, 2, '/'}, {12, 2, '/'}, {14, 2, ' '}, {17, 34, 0}};
constexpr Piece kReadingLogLine[] = {{39, 19, ' '}, {0, 34, 0}};  // the PC's time and date, then the reading
constexpr Piece kKrt581LogLine[] = {{39, 19, ' '}, {0, 36, 0}};
constexpr Piece kMonLine[] = {{2, 32, 0}};
constexpr Piece kKrt581MonLine[] = {{0, 36, 0}};

constexpr int kLogModuleSerial = 96;
constexpr int kMonModuleSerial = 110;
// {log value, log second, log switch, log value heading, log electrical heading, log other heading,
//  mon value heading, mon bottom line, no second line, temperature line, log module serial, mon module serial,
//  opened module serial, KRT581 units, time as text, worded import, log line, mon line, import line}
constexpr Export kRx3proExport{12, 34, 37, 21, 31, 30, 11, 41, '<', ';', kLogModuleSerial, kMonModuleSerial,
                               false, false, false, false, kRx3proLogLine, kMonLine, kImportLine};
constexpr Export kRx3isExport{17, 37, 41, 26, 34, 34, 10, 42, 'c', 'b', kLogModuleSerial, kMonModuleSerial,
                              false, false, true, true, kRx3isLogLine, kMonLine, kRx3isImportLine};
// The files of readings, and those of the families without records of
// their own: the offsets of the instrument's own records stay the RX3PRO's.
constexpr Export readingFiles(Export layout)
{
    layout.logModuleSerial = kNoOffset;
    layout.monModuleSerial = kNoOffset;
    layout.logLine = kReadingLogLine;
    return layout;
}
constexpr Export kReadingExport = readingFiles(kRx3proExport);
// A KRT581 on a daisy chain: the opener reads the module serial.
constexpr Export krt581Files(Export layout)
{
    layout.openedModuleSerial = true;
    layout.krt581Units = true;
    layout.logLine = kKrt581LogLine;
    layout.monLine = kKrt581MonLine;
    return layout;
}
constexpr Export kKrt581Export = krt581Files(kReadingExport);

using enum Line;
using enum Logging;
using enum Readout;

// letters {link test, display, event, temperature},
// screens {main panel, menu bar, configuration panel, web menu item, roles, texts},
// records {logged from, log record length, monitor reading from, module digit, limit flag, symbols,
//          .log record, .mon record, .imp record},
// start {shows monitor mode, keeps reported unit}
// files: one constant of each family's above
// views {monitor dims item, monitor end letter, monitor names bottom, serial length, own format, web record,
//        certificate reads, leak reads, leak screen {status at, status length, leak word at, start word at},
//        indicator only, own sensor port, millivolt line, serial width}
// panels {display, configuration title, serial label, module in or out, module serial from, module serial length,
//         menu languages, resolution command, scales gauge, av mode, mode text}
// logs {record packet length, settings letter, interval letter, event record wait, labels,
//       leak graph units, stop key, display record}
// export layout: one constant of those above
constexpr std::array<Row, kFamilyCount> kRows = {{
    {.id = 0, .name = "PC    ", .version = kVersion, .configFile = "c:\\morvetin\\morvetin.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {37, 7, 50, 0, &kRx3Panel, &kResourceTexts},
     .records = kPlainRecords,
     .start = {false, false},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = families::rx3pro, .name = "RX3PRO", .version = kVersion, .configFile = "c:\\morvetin\\morvetin.cfg",
     .line = framed, .logging = instrumentTimed, .readout = display,
     .letters = {'A', 'O', 'P', 'A'},
     .screens = {37, 7, 50, 45, &kRx3Panel, &kRx3proTexts},
     .records = {6, kPlainLogRecord, 8, 48, 44, true, kRx3proLogFile, kRx3proMonFile, kRx3proImportFile},
     .start = {true, false},
     .files = kRx3proFiles,
     .views = {0, 'N', false, 0, false, true, "B", "A", {9, 9, 9, 14}, false, true, '6', kSerialWidth},
     .panels = {kRx3proDisplay, nullptr, nullptr, false, 0, kRx3proModuleSerial, true, true, true, true, true},
     .logs = {59, 'B', 'A', 0.0, kRx3Labels, false, 'M', &kRx3proRecord},
     .exportLayout = kRx3proExport,
     .ownAccuracy = true, .twoDecimals = false},
    {.id = families::vlm, .name = "VLM   ", .version = kVersion, .configFile = "c:\\morvetin\\vlm.cfg",
     .line = framed, .logging = instrumentTimed, .readout = reading,
     .letters = {'R', 'R', 'E', 'W'},
     .screens = {20, 3, 19, 49, &kVlmPanel, &kVlmTexts},
     .records = {6, kReadingLogRecord, kVlmReadingFrom, kNoOffset, kNoOffset, false, kReadingLogFile, kReadingMonFile,
                 kRx3proImportFile},
     .start = {false, false},
     .files = kVlmFiles,
     .views = {kVlmLogMenu, kNone, false, 0, false, false, "B", "AB", kNoLeakScreen, true, false, kNone,
               kSerialWidth},
     .panels = {kRx3proDisplay, nullptr, nullptr, false, kModuleSerialTail, kToTheEnd, true, true, true, false, false},
     .logs = {49, 'B', 'B', 0.0, kVlmLabels, true, 'M', nullptr},
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = true},
    {.id = 3, .name = "KORBE ", .version = kVersion, .configFile = "c:\\morvetin\\korbe.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {3, 1, 50, 0, &kKorbePanel, &kKorbeTexts},
     .records = kPlainRecords,
     .start = {false, false},
     .files = withMonTimes(kPlainFiles),
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 4, .name = "FENDAL", .version = kVersion, .configFile = "c:\\morvetin\\fendal.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {22, 4, 50, 0, &kUnitPanel, &kResourceTexts},
     .records = kPlainRecords,
     .start = {false, false},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 5, .name = "TORVIK", .version = kVersion, .configFile = "c:\\morvetin\\torvik.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {24, 5, 50, 0, &kUnitPanel, &kResourceTexts},
     .records = kPlainRecords,
     .start = {false, false},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 6, .name = "RX3AV ", .version = kVersion, .configFile = "c:\\morvetin\\rx3proav.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {kNone, kNone, 'P', kNone},
     .screens = {2, 5, 50, 0, &kRx3avPanel, &kResourceTexts},
     .records = kPlainRecords,
     .start = {false, false},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = families::almo, .name = "ALMO  ", .version = kVersion, .configFile = "c:\\morvetin\\almo.cfg",
     .line = almoAscii, .logging = pcTimed, .readout = reading,
     .letters = {'R', kNone, kNone, kNone},
     .screens = {27, 6, 26, 49, &kAlmoPanel, &kAlmoTexts},
     .records = {4, kReadingLogRecord, kNoOffset, kNoOffset, kNoOffset, false, kReadingLogFile, kReadingMonFile,
                 kRx3proImportFile},
     .start = {false, false},
     .files = kAlmoFiles,
     .views = {0, kNone, false, kAlmoSerialLength, true, true, "B", "A", kNoLeakScreen, true, false, kNone,
               kSerialWidth},
     .panels = {kRx3proDisplay, nullptr, nullptr, false, kModuleSerialTail, kToTheEnd, true, false, true, false, true},
     .logs = {0, kNone, kNone, 0.0, kAlmoLabels, true, kNone, nullptr},
     .exportLayout = kReadingExport,
     .ownAccuracy = true, .twoDecimals = true},
    {.id = families::rx3is, .name = "RX3 IS", .version = kVersion, .configFile = "c:\\morvetin\\rx3is.cfg",
     .line = rawBytes, .logging = instrumentTimed, .readout = display,
     .letters = {'A', 'O', 'P', 'F'},
     .screens = {45, 9, 30, 45, &kRx3isPanel, &kRx3isTexts},
     .records = {0, kRx3isLogRecord, 0, 42, 38, true, kRx3isLogFile, kRx3isMonFile, kRx3isImportFile},
     .start = {true, false},
     .files = kRx3isFiles,
     .views = {0, kNone, false, 0, false, true, "B", "A", {2, 8, 1, 7}, false, false, kNone, kSerialWidth},
     .panels = {kRx3isDisplay, "RX3/IS Configuration", "RX3/IS S/No:", true, kModuleSerialTail, kToTheEnd,
                false, true, true, false, true},
     .logs = {55, 'B', 'A', 0.5, kRx3Labels, false, 'M', &kRx3isRecord},
     .exportLayout = kRx3isExport,
     .ownAccuracy = true, .twoDecimals = false},
    {.id = families::krt581, .name = "KRT581", .version = kVersion, .configFile = "c:\\morvetin\\krt581.cfg",
     .line = krt581Ascii, .logging = pcTimed, .readout = reading,
     .letters = {'y', kNone, kNone, kNone},
     .screens = {14, 2, 16, 48, &kKrt581Panel, &kKrt581Texts},
     .records = {4, kReadingLogRecord, kNoOffset, kNoOffset, kNoOffset, true, kReadingLogFile, kReadingMonFile,
                 kRx3proImportFile},
     .start = {true, true},
     .files = kKrt581Files,
     .views = {0, kNone, true, 0, true, true, "", "", kNoLeakScreen, false, false, kNone,
               kKrt581SerialWidth},
     .panels = {kRx3proDisplay, nullptr, nullptr, false, kModuleSerialTail, kToTheEnd, true, true, false, false, true},
     .logs = {0, kNone, kNone, 0.0, kKrt581Labels, false, 'M', nullptr},
     .exportLayout = kKrt581Export,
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

bool runsInAvMode() { return loaded().panels.avMode && g_av_mode == 1; }

}  // namespace family
