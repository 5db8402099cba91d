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
constexpr Views kPlainViews{.monitorDimsItem = 0, .monitorEndLetter = kNone, .monitorNamesBottom = false,
                            .serialLength = 0, .ownFormat = false, .webRecord = false, .certificateReads = "B",
                            .leakReads = "A", .leakScreen = kNoLeakScreen, .indicatorOnly = false,
                            .ownSensorPort = false, .millivoltLine = kNone, .serialWidth = kSerialWidth};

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

constexpr Records kPlainRecords{.loggedFrom = kNoOffset, .logRecordLength = kPlainLogRecord,
                                .monitorReadingFrom = kNoOffset, .moduleDigit = kNoOffset, .limitFlag = kNoOffset,
                                .symbols = true, .logFile = kUntimedLogFile, .monFile = kUntimedMonFile,
                                .importFile = kRx3proImportFile};

// Captions of the viewer's instrument serial.
constexpr int kViewerRx3SerialGraphCaption = 271;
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
    .serialGraphCaption = kViewerRx3SerialGraphCaption, .serialTableCaption = kRx3SerialTableCaption,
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
    .serialGraphCaption = kViewerRx3SerialGraphCaption, .serialTableCaption = kRx3SerialTableCaption,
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
constexpr Panels kPlainPanels{.display = kRx3proDisplay, .configurationTitle = nullptr, .serialLabel = nullptr,
                              .moduleInOrOut = false, .moduleSerialFrom = kModuleSerialTail,
                              .moduleSerialLength = kToTheEnd, .menuLanguages = true, .resolutionCommand = true,
                              .scalesGauge = true, .avMode = false, .modeText = true};

constexpr int kLogGraphRx3SerialCaption = 106;
constexpr LogLabels kRx3Labels{kRx3SerialCaption, kLogGraphRx3SerialCaption, kRx3NameCaption, ""};
constexpr LogLabels kVlmLabels{kVlmSerialCaption, kVlmSerialCaption, kNoCaption, "VLM"};
constexpr LogLabels kAlmoLabels{kAlmoSerialCaption, kAlmoSerialCaption, kNoCaption, "ALMO"};
constexpr LogLabels kKrt581Labels{kNoCaption, kNoCaption, kNoCaption, "KRT581"};
// time, date, time text and length, leak text and length, cleaned from and to,
// top, altitude top, bottom, start pressure
constexpr DisplayRecord kRx3proRecord{{6, 8, 10}, {12, 14, 16}, 6, 6, 19, 32, 9, 31, 18, 24, 35, 36};
constexpr DisplayRecord kRx3isRecord{{1, 4, 7}, {10, 12, 14}, 1, 8, 17, 34, 0, 32, 17, kNoOffset, 34, 34};
// The families that push no records of their own: the views name them as
// a VLM, and their stop key is 'M'.
constexpr Logs kPlainLogs{.recordPacketLength = 0, .settingsLetter = kNone, .intervalLetter = kNone,
                          .eventRecordWait = 0.0, .labels = kVlmLabels, .leakGraphUnits = false, .stopKey = 'M',
                          .displayRecord = nullptr};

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
constexpr Export kRx3proExport{.logValue = 12, .logSecond = 34, .logSwitch = 37, .logValueHeading = 21,
                               .logElectricalHeading = 31, .logOtherHeading = 30, .monValueHeading = 11,
                               .monBottomLine = 41, .noSecondLine = '<', .temperatureLine = ';',
                               .logModuleSerial = kLogModuleSerial, .monModuleSerial = kMonModuleSerial,
                               .openedModuleSerial = false, .krt581Units = false, .timeAsText = false,
                               .wordedImport = false, .logLine = kRx3proLogLine, .monLine = kMonLine,
                               .importLine = kImportLine};
constexpr Export kRx3isExport{.logValue = 17, .logSecond = 37, .logSwitch = 41, .logValueHeading = 26,
                              .logElectricalHeading = 34, .logOtherHeading = 34, .monValueHeading = 10,
                              .monBottomLine = 42, .noSecondLine = 'c', .temperatureLine = 'b',
                              .logModuleSerial = kLogModuleSerial, .monModuleSerial = kMonModuleSerial,
                              .openedModuleSerial = false, .krt581Units = false, .timeAsText = true,
                              .wordedImport = true, .logLine = kRx3isLogLine, .monLine = kMonLine,
                              .importLine = kRx3isImportLine};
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

// Each family's row; families that share a part name its constant.
constexpr std::array<Row, kFamilyCount> kRows = {{
    {.id = 0, .name = "PC    ", .version = kVersion, .configFile = "c:\\morvetin\\morvetin.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {.linkTest = kNone, .display = kNone, .event = 'P', .temperature = kNone},
     .screens = {.mainPanel = 37, .menuBar = 7, .configurationPanel = 50, .webMenuItem = 0, .roles = &kRx3Panel,
                 .texts = &kResourceTexts},
     .records = kPlainRecords,
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = families::rx3pro, .name = "RX3PRO", .version = kVersion, .configFile = "c:\\morvetin\\morvetin.cfg",
     .line = framed, .logging = instrumentTimed, .readout = display,
     .letters = {.linkTest = 'A', .display = 'O', .event = 'P', .temperature = 'A'},
     .screens = {.mainPanel = 37, .menuBar = 7, .configurationPanel = 50, .webMenuItem = 45, .roles = &kRx3Panel,
                 .texts = &kRx3proTexts},
     .records = {.loggedFrom = 6, .logRecordLength = kPlainLogRecord, .monitorReadingFrom = 8, .moduleDigit = 48,
                 .limitFlag = 44, .symbols = true, .logFile = kRx3proLogFile, .monFile = kRx3proMonFile,
                 .importFile = kRx3proImportFile},
     .start = {.showsMonitorMode = true, .keepsReportedUnit = false},
     .files = kRx3proFiles,
     .views = {.monitorDimsItem = 0, .monitorEndLetter = 'N', .monitorNamesBottom = false, .serialLength = 0,
               .ownFormat = false, .webRecord = true, .certificateReads = "B", .leakReads = "A",
               .leakScreen = {9, 9, 9, 14}, .indicatorOnly = false, .ownSensorPort = true, .millivoltLine = '6',
               .serialWidth = kSerialWidth},
     .panels = {.display = kRx3proDisplay, .configurationTitle = nullptr, .serialLabel = nullptr,
                .moduleInOrOut = false, .moduleSerialFrom = 0, .moduleSerialLength = kRx3proModuleSerial,
                .menuLanguages = true, .resolutionCommand = true, .scalesGauge = true, .avMode = true,
                .modeText = true},
     .logs = {.recordPacketLength = 59, .settingsLetter = 'B', .intervalLetter = 'A', .eventRecordWait = 0.0,
              .labels = kRx3Labels, .leakGraphUnits = false, .stopKey = 'M', .displayRecord = &kRx3proRecord},
     .exportLayout = kRx3proExport,
     .ownAccuracy = true, .twoDecimals = false},
    {.id = families::vlm, .name = "VLM   ", .version = kVersion, .configFile = "c:\\morvetin\\vlm.cfg",
     .line = framed, .logging = instrumentTimed, .readout = reading,
     .letters = {.linkTest = 'R', .display = 'R', .event = 'E', .temperature = 'W'},
     .screens = {.mainPanel = 20, .menuBar = 3, .configurationPanel = 19, .webMenuItem = 49, .roles = &kVlmPanel,
                 .texts = &kVlmTexts},
     .records = {.loggedFrom = 6, .logRecordLength = kReadingLogRecord, .monitorReadingFrom = kVlmReadingFrom,
                 .moduleDigit = kNoOffset, .limitFlag = kNoOffset, .symbols = false, .logFile = kReadingLogFile,
                 .monFile = kReadingMonFile, .importFile = kRx3proImportFile},
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false},
     .files = kVlmFiles,
     .views = {.monitorDimsItem = kVlmLogMenu, .monitorEndLetter = kNone, .monitorNamesBottom = false,
               .serialLength = 0, .ownFormat = false, .webRecord = false, .certificateReads = "B", .leakReads = "AB",
               .leakScreen = kNoLeakScreen, .indicatorOnly = true, .ownSensorPort = false, .millivoltLine = kNone,
               .serialWidth = kSerialWidth},
     .panels = {.display = kRx3proDisplay, .configurationTitle = nullptr, .serialLabel = nullptr,
                .moduleInOrOut = false, .moduleSerialFrom = kModuleSerialTail, .moduleSerialLength = kToTheEnd,
                .menuLanguages = true, .resolutionCommand = true, .scalesGauge = true, .avMode = false,
                .modeText = false},
     .logs = {.recordPacketLength = 49, .settingsLetter = 'B', .intervalLetter = 'B', .eventRecordWait = 0.0,
              .labels = kVlmLabels, .leakGraphUnits = true, .stopKey = 'M', .displayRecord = nullptr},
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = true},
    {.id = 3, .name = "KORBE ", .version = kVersion, .configFile = "c:\\morvetin\\korbe.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {.linkTest = kNone, .display = kNone, .event = 'P', .temperature = kNone},
     .screens = {.mainPanel = 3, .menuBar = 1, .configurationPanel = 50, .webMenuItem = 0, .roles = &kKorbePanel,
                 .texts = &kKorbeTexts},
     .records = kPlainRecords,
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false},
     .files = withMonTimes(kPlainFiles),
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 4, .name = "FENDAL", .version = kVersion, .configFile = "c:\\morvetin\\fendal.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {.linkTest = kNone, .display = kNone, .event = 'P', .temperature = kNone},
     .screens = {.mainPanel = 22, .menuBar = 4, .configurationPanel = 50, .webMenuItem = 0, .roles = &kUnitPanel,
                 .texts = &kResourceTexts},
     .records = kPlainRecords,
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 5, .name = "TORVIK", .version = kVersion, .configFile = "c:\\morvetin\\torvik.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {.linkTest = kNone, .display = kNone, .event = 'P', .temperature = kNone},
     .screens = {.mainPanel = 24, .menuBar = 5, .configurationPanel = 50, .webMenuItem = 0, .roles = &kUnitPanel,
                 .texts = &kResourceTexts},
     .records = kPlainRecords,
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 6, .name = "RX3AV ", .version = kVersion, .configFile = "c:\\morvetin\\rx3proav.cfg",
     .line = framed, .logging = instrumentTimed, .readout = none,
     .letters = {.linkTest = kNone, .display = kNone, .event = 'P', .temperature = kNone},
     .screens = {.mainPanel = 2, .menuBar = 5, .configurationPanel = 50, .webMenuItem = 0, .roles = &kRx3avPanel,
                 .texts = &kResourceTexts},
     .records = kPlainRecords,
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = families::almo, .name = "ALMO  ", .version = kVersion, .configFile = "c:\\morvetin\\almo.cfg",
     .line = almoAscii, .logging = pcTimed, .readout = reading,
     .letters = {.linkTest = 'R', .display = kNone, .event = kNone, .temperature = kNone},
     .screens = {.mainPanel = 27, .menuBar = 6, .configurationPanel = 26, .webMenuItem = 49, .roles = &kAlmoPanel,
                 .texts = &kAlmoTexts},
     .records = {.loggedFrom = 4, .logRecordLength = kReadingLogRecord, .monitorReadingFrom = kNoOffset,
                 .moduleDigit = kNoOffset, .limitFlag = kNoOffset, .symbols = false, .logFile = kReadingLogFile,
                 .monFile = kReadingMonFile, .importFile = kRx3proImportFile},
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false},
     .files = kAlmoFiles,
     .views = {.monitorDimsItem = 0, .monitorEndLetter = kNone, .monitorNamesBottom = false,
               .serialLength = kAlmoSerialLength, .ownFormat = true, .webRecord = true, .certificateReads = "B",
               .leakReads = "A", .leakScreen = kNoLeakScreen, .indicatorOnly = true, .ownSensorPort = false,
               .millivoltLine = kNone, .serialWidth = kSerialWidth},
     .panels = {.display = kRx3proDisplay, .configurationTitle = nullptr, .serialLabel = nullptr,
                .moduleInOrOut = false, .moduleSerialFrom = kModuleSerialTail, .moduleSerialLength = kToTheEnd,
                .menuLanguages = true, .resolutionCommand = false, .scalesGauge = true, .avMode = false,
                .modeText = true},
     .logs = {.recordPacketLength = 0, .settingsLetter = kNone, .intervalLetter = kNone, .eventRecordWait = 0.0,
              .labels = kAlmoLabels, .leakGraphUnits = true, .stopKey = kNone, .displayRecord = nullptr},
     .exportLayout = kReadingExport,
     .ownAccuracy = true, .twoDecimals = true},
    {.id = families::rx3is, .name = "RX3 IS", .version = kVersion, .configFile = "c:\\morvetin\\rx3is.cfg",
     .line = rawBytes, .logging = instrumentTimed, .readout = display,
     .letters = {.linkTest = 'A', .display = 'O', .event = 'P', .temperature = 'F'},
     .screens = {.mainPanel = 45, .menuBar = 9, .configurationPanel = 30, .webMenuItem = 45, .roles = &kRx3isPanel,
                 .texts = &kRx3isTexts},
     .records = {.loggedFrom = 0, .logRecordLength = kRx3isLogRecord, .monitorReadingFrom = 0, .moduleDigit = 42,
                 .limitFlag = 38, .symbols = true, .logFile = kRx3isLogFile, .monFile = kRx3isMonFile,
                 .importFile = kRx3isImportFile},
     .start = {.showsMonitorMode = true, .keepsReportedUnit = false},
     .files = kRx3isFiles,
     .views = {.monitorDimsItem = 0, .monitorEndLetter = kNone, .monitorNamesBottom = false, .serialLength = 0,
               .ownFormat = false, .webRecord = true, .certificateReads = "B", .leakReads = "A",
               .leakScreen = {2, 8, 1, 7}, .indicatorOnly = false, .ownSensorPort = false, .millivoltLine = kNone,
               .serialWidth = kSerialWidth},
     .panels = {.display = kRx3isDisplay, .configurationTitle = "RX3/IS Configuration", .serialLabel = "RX3/IS S/No:",
                .moduleInOrOut = true, .moduleSerialFrom = kModuleSerialTail, .moduleSerialLength = kToTheEnd,
                .menuLanguages = false, .resolutionCommand = true, .scalesGauge = true, .avMode = false,
                .modeText = true},
     .logs = {.recordPacketLength = 55, .settingsLetter = 'B', .intervalLetter = 'A', .eventRecordWait = 0.5,
              .labels = kRx3Labels, .leakGraphUnits = false, .stopKey = 'M', .displayRecord = &kRx3isRecord},
     .exportLayout = kRx3isExport,
     .ownAccuracy = true, .twoDecimals = false},
    {.id = families::krt581, .name = "KRT581", .version = kVersion, .configFile = "c:\\morvetin\\krt581.cfg",
     .line = krt581Ascii, .logging = pcTimed, .readout = reading,
     .letters = {.linkTest = 'y', .display = kNone, .event = kNone, .temperature = kNone},
     .screens = {.mainPanel = 14, .menuBar = 2, .configurationPanel = 16, .webMenuItem = 48, .roles = &kKrt581Panel,
                 .texts = &kKrt581Texts},
     .records = {.loggedFrom = 4, .logRecordLength = kReadingLogRecord, .monitorReadingFrom = kNoOffset,
                 .moduleDigit = kNoOffset, .limitFlag = kNoOffset, .symbols = true, .logFile = kReadingLogFile,
                 .monFile = kReadingMonFile, .importFile = kRx3proImportFile},
     .start = {.showsMonitorMode = true, .keepsReportedUnit = true},
     .files = kKrt581Files,
     .views = {.monitorDimsItem = 0, .monitorEndLetter = kNone, .monitorNamesBottom = true, .serialLength = 0,
               .ownFormat = true, .webRecord = true, .certificateReads = "", .leakReads = "",
               .leakScreen = kNoLeakScreen, .indicatorOnly = false, .ownSensorPort = false, .millivoltLine = kNone,
               .serialWidth = kKrt581SerialWidth},
     .panels = {.display = kRx3proDisplay, .configurationTitle = nullptr, .serialLabel = nullptr,
                .moduleInOrOut = false, .moduleSerialFrom = kModuleSerialTail, .moduleSerialLength = kToTheEnd,
                .menuLanguages = true, .resolutionCommand = true, .scalesGauge = false, .avMode = false,
                .modeText = true},
     .logs = {.recordPacketLength = 0, .settingsLetter = kNone, .intervalLetter = kNone, .eventRecordWait = 0.0,
              .labels = kKrt581Labels, .leakGraphUnits = false, .stopKey = 'M', .displayRecord = nullptr},
     .exportLayout = kKrt581Export,
     .ownAccuracy = true, .twoDecimals = false},
}};

static_assert(inFamilyOrder(kRows), "each family's row stands at its number");

}  // namespace

const Row& of(int id) { return id >= 0 && id < kFamilyCount ? kRows[static_cast<std::size_t>(id)] : kRows[0]; }

const Row& loaded() { return of(g_morvefor); }

bool runsInAvMode() { return loaded().panels.avMode && g_av_mode == 1; }

}  // namespace family
