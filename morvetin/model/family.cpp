/*
 * Holds one constant row of facts for each instrument family: its configuration file, panels and
 * controls, command letters, record offsets, captions and export lines. Callers ask `loaded()` for
 * the row of the family number in `g_morvefor` and read its fields, as the building of a new
 * configuration image does with the `start` part. The rows are put together from the named
 * constants above the table, and families without a layout of their own share the plain ones.
 * Markers such as `kNoOffset`, `kNone` and null pointers stand for what a family lacks, so a
 * reader must test for them first. Rows are found by index, so a row's place must equal its
 * number.
 */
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
// The values are matched to the role columns by position, counted from 0 to 25. A role inserted in
// the middle of `MainPanelRoles` would shift the later values of each of these tables, so all of
// them have to be changed with it.
constexpr MainPanelRoles kUnitPanel = {
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
// Column 2 is the only one that differs from `kUnitPanel`: it holds 12, the online LED.
constexpr MainPanelRoles kKorbePanel = {
    2, 2, 12, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
// Columns 12 to 21 all name control 13, so a role's number here does not mean that the panel has a
// separate control for that role. Code that writes to several of these roles in turn addresses the
// same control each time.
constexpr MainPanelRoles kVlmPanel = {
    2, 5, 6, 0, 3, 4, 0, 0, 0, 0, 12, 0, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 0, 8, 18, 11};
// Differs from the VLM's table in two places: column 23 holds 13 instead of 8, and column 24 holds
// 20 instead of 18.
constexpr MainPanelRoles kRx3avPanel = {
    2, 5, 6, 0, 3, 4, 0, 0, 0, 0, 12, 0, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 0, 13, 20, 11};
// The VLM's table again, but with 18 in column 17 and 20 in column 24.
constexpr MainPanelRoles kAlmoPanel = {
    2, 5, 6, 0, 3, 4, 0, 0, 0, 0, 12, 0, 13, 13, 13, 13, 13, 18, 13, 13, 13, 13, 0, 8, 20, 11};
// The RX3PRO's table again, except for column 10 with 24 instead of 26 and column 24 with 25
// instead of 27.
constexpr MainPanelRoles kRx3isPanel = {
    5, 11, 12, 0, 9, 10, 0, 0, 0, 0, 24, 0, 2, 3, 4, 6, 7, 8, 16, 17, 19, 13, 0, 18, 25, 15};
// The shared number is 9 here: it stands in column 0, in 12 to 20 apart from 17, and in 23. Column
// 17 has a control of its own, 34.
constexpr MainPanelRoles kKrt581Panel = {
    9, 4, 5, 0, 2, 3, 0, 0, 0, 0, 12, 0, 9, 9, 9, 9, 9, 34, 9, 9, 9, 8, 0, 9, 13, 15};

// Every row takes its version from here, so a new one is set in a single place.
constexpr char kVersion[] = "2.03";
// Marks a letter that the family does not have. It must be tested for before a letter is sent or
// compared.
constexpr char kNone = kNoLetter;
constexpr int kPlainLogRecord = 57;  // the RX3PRO's log packet, and any family's that has no other
// The RX3 IS row gives the same 55 as its record packet length, whereas the RX3PRO has 57 for the
// log record and 59 for the packet. The two fields are therefore not interchangeable.
constexpr int kRx3isLogRecord = 55;
// The stamp ends inside the record: the date starts at 48 and is 10 wide, so its last character is
// at 57 of 0 to 67.
constexpr int kReadingLogRecord = 68;  // the reading image stamped with the PC's time and date
constexpr int kVlmReadingFrom = 8;  // the reading reply's display part
// Given as `monitorDimsItem` in the VLM row; the other families have 0 there.
constexpr int kVlmLogMenu = 15;
constexpr int kAlmoSerialLength = 10;  // the ALMO's unit number: its serial, then its accuracy code
constexpr int kKrt581SwitchCode = 5;  // its bottom-line code and selection alike
constexpr int kSerialWidth = 13;
constexpr int kKrt581SerialWidth = 16;
// Shared by the families other than RX3PRO and RX3 IS, which give real offsets in their own rows.
// The length of 0 goes with the missing offset.
constexpr LeakScreen kNoLeakScreen{.statusAt = kNoOffset, .statusLength = 0, .leakWordAt = kNoOffset,
                                   .startWordAt = kNoOffset};
// The views of a family without a monitor, web record or certificate reading of its own.
constexpr Views kPlainViews{.monitorDimsItem = 0, .monitorEndLetter = kNone, .monitorNamesBottom = false,
                            .serialLength = 0, .ownFormat = false, .webRecord = false, .certificateReads = "B",
                            .leakReads = "A", .leakScreen = kNoLeakScreen, .indicatorOnly = false,
                            .ownSensorPort = false, .millivoltLine = kNone, .serialWidth = kSerialWidth};

// A record that holds no time or date.
constexpr StoredRecord undated(int rangeFlag)
{
    // Widths of 0 go with the missing offsets, so a reader has to check the offset before it cuts
    // a time or date. The range flag is the one thing in which these files differ.
    return {.time = kNoOffset, .timeWidth = 0, .date = kNoOffset, .dateWidth = 0, .rangeFlag = rangeFlag};
}
// Time and date have six characters each and no separators, so the date begins where the time
// ends, at 0 + 6 = 6.
constexpr StoredRecord kRx3proLogFile{.time = 0, .timeWidth = 6, .date = 6, .dateWidth = 6, .rangeFlag = 47};
// The time takes eight characters because its separators are stored with it, and the date follows
// after one more: 1 + 8 + 1 = 10.
constexpr StoredRecord kRx3isLogFile{.time = 1, .timeWidth = 8, .date = 10, .dateWidth = 6, .rangeFlag = 51};
// The reading image stamped by the PC.
constexpr StoredRecord kReadingLogFile{.time = 39, .timeWidth = 8, .date = 48, .dateWidth = 10, .rangeFlag = 35};
// The RX3PRO's stamp, no details shown.
constexpr StoredRecord kUntimedLogFile{.time = 0, .timeWidth = 6, .date = 6, .dateWidth = 6, .rangeFlag = kNoOffset};
// The monitor cut in `kRx3proFiles` names the same flag at 36; a change of the record has to reach
// both.
constexpr StoredRecord kRx3proMonFile = undated(36);
// The flag at 38 is named again in the monitor cut of `kRx3isFiles`.
constexpr StoredRecord kRx3isMonFile = undated(38);
// Serves VLM, ALMO and KRT581, whose monitor cuts all name 35 as well.
constexpr StoredRecord kReadingMonFile = undated(35);
// With no flag offset either, nothing here can be looked up; the monitor cut of `kPlainFiles`
// agrees with that.
constexpr StoredRecord kUntimedMonFile = undated(kNoOffset);
// The time fills 6 to 11 and the date 12 to 17, with the flag directly after them at 18. All rows
// but the RX3 IS use this layout, so a change here reaches far beyond the RX3PRO.
constexpr StoredRecord kRx3proImportFile{.time = 6, .timeWidth = 6, .date = 12, .dateWidth = 6, .rangeFlag = 18};
// The time fills 0 to 7, one character stands between, and the date fills 9 to 14.
constexpr StoredRecord kRx3isImportFile{.time = 0, .timeWidth = 8, .date = 9, .dateWidth = 6, .rangeFlag = 50};

// Taken whole by the rows whose readout is `none`. The offsets into live replies are absent, while
// the record length and the RX3PRO's import layout are still given.
constexpr Records kPlainRecords{.loggedFrom = kNoOffset, .logRecordLength = kPlainLogRecord,
                                .monitorReadingFrom = kNoOffset, .moduleDigit = kNoOffset, .limitFlag = kNoOffset,
                                .symbols = true, .logFile = kUntimedLogFile, .monFile = kUntimedMonFile,
                                .importFile = kRx3proImportFile};

// Captions of the viewer's instrument serial.
constexpr int kViewerRx3SerialGraphCaption = 271;
constexpr int kRx3SerialTableCaption = 139;
// One caption serves both the viewer's graph and its table; the RX3PRO and RX3 IS need two, 271
// and 139.
constexpr int kKrt581SerialCaption = 359;
// The RX3PRO names its export heading by message number, the RX3 IS by a fixed text in
// `exportHeading`, and the remaining families have neither. A reader therefore has to look at both
// fields.
constexpr int kRx3proExportHeading = 263;

// Used by ALMO and KRT581. The VLM has its own listing, which ends at 33 instead of 36.
constexpr ListedText kReadingMonListing{.from = 0, .to = 36, .lineBreak = kNoOffset};
// The offsets count from the start of the record, not of the cut text: the flag at 35 lies beyond
// the end at 33 and is looked up separately. Both cleaning bounds are `kNoOffset`, so no cleaning
// is asked for.
constexpr TableCut kPlainLogCut{.from = 0, .lineBreak = 16, .insertBreak = false, .end = 33, .rangeFlag = 35,
                                .symbol = false, .cleanFrom = kNoOffset, .cleanTo = kNoOffset};
// Here the flag stands before the text: it is at 18, right after the stamp of `kRx3proImportFile`,
// and the text begins at 20.
constexpr TableCut kRx3proImportCut{.from = 20, .lineBreak = 35, .insertBreak = false, .end = 51, .rangeFlag = 18,
                                    .symbol = false, .cleanFrom = kNoOffset, .cleanTo = kNoOffset};

// The files of the families whose records are the RX3PRO's layout by
// default: the PC's start panel, FENDAL, TORVIK and RX3 AV.
constexpr Files kPlainFiles{
    .monTimes = false, .monModuleSerial = false, .monUnits = false, .logInstrumentSerial = false,
    .logListing = {.from = 12, .to = 43, .lineBreak = kNoOffset},
    .monListing = {.from = 2, .to = 33, .lineBreak = kNoOffset},
    .importListing = {.from = 20, .to = 50, .lineBreak = kNoOffset},
    .logCut = kPlainLogCut,
    .monCut = {.from = 0, .lineBreak = 17, .insertBreak = false, .end = 34, .rangeFlag = kNoOffset, .symbol = true,
               .cleanFrom = 1, .cleanTo = 40},
    .importCut = kRx3proImportCut,
    .serialGraphCaption = kVlmSerialCaption, .serialTableCaption = kVlmSerialCaption,
    .switchBottomLine = kNoCode, .monRecordsPerSecond = 1,
    .exportDisplayStart = kNoOffset, .exportHeadingMessage = kNoMessage, .exportHeading = nullptr,
};
// Takes the set by value and changes the copy, so `kPlainFiles` stays as the other plain families
// need it. KORBE is the only user, and its files differ from those of FENDAL and TORVIK by this
// flag alone.
constexpr Files withMonTimes(Files files)
{
    files.monTimes = true;
    return files;
}
// The log table begins at 13, one character after the log listing at 12, and ends at 46, before
// the flag at 47. Cleaning of the log text is limited to 41 to 45, well behind the line break at
// 29.
constexpr Files kRx3proFiles{
    .monTimes = true, .monModuleSerial = true, .monUnits = false, .logInstrumentSerial = false,
    .logListing = {.from = 12, .to = 43, .lineBreak = kNoOffset},
    .monListing = {.from = 2, .to = 33, .lineBreak = kNoOffset},
    .importListing = {.from = 20, .to = 50, .lineBreak = kNoOffset},
    .logCut = {.from = 13, .lineBreak = 29, .insertBreak = false, .end = 46, .rangeFlag = 47, .symbol = false,
               .cleanFrom = 41, .cleanTo = 45},
    .monCut = {.from = 1, .lineBreak = 17, .insertBreak = false, .end = 34, .rangeFlag = 36, .symbol = true,
               .cleanFrom = 1, .cleanTo = 40},
    .importCut = kRx3proImportCut,
    .serialGraphCaption = kViewerRx3SerialGraphCaption, .serialTableCaption = kRx3SerialTableCaption,
    .switchBottomLine = kNoCode, .monRecordsPerSecond = 1,
    .exportDisplayStart = 9, .exportHeadingMessage = kRx3proExportHeading, .exportHeading = nullptr,
};
// Two monitor records cover one second, so a time is half the record's index: record 120, counted
// from 0, lies 60 seconds after the first. With the 1 of the other families the same file would
// seem to last twice as long.
constexpr Files kVlmFiles{
    .monTimes = true, .monModuleSerial = false, .monUnits = true, .logInstrumentSerial = false,
    .logListing = {.from = 0, .to = 32, .lineBreak = kNoOffset},
    .monListing = {.from = 0, .to = 33, .lineBreak = kNoOffset},
    .importListing = {.from = 20, .to = 50, .lineBreak = kNoOffset},
    .logCut = kPlainLogCut,
    .monCut = {.from = 0, .lineBreak = 15, .insertBreak = false, .end = 34, .rangeFlag = 35, .symbol = true,
               .cleanFrom = 1, .cleanTo = 40},
    .importCut = kRx3proImportCut,
    .serialGraphCaption = kVlmSerialCaption, .serialTableCaption = kVlmSerialCaption,
    .switchBottomLine = kNoCode, .monRecordsPerSecond = 2,  // two readings a second
    .exportDisplayStart = kNoOffset, .exportHeadingMessage = kNoMessage, .exportHeading = nullptr,
};
// Close to the VLM's set, but the monitor table breaks at 17 instead of 15, the log listing runs
// to 35 instead of 32, and monitor records come once a second.
constexpr Files kAlmoFiles{
    .monTimes = true, .monModuleSerial = false, .monUnits = true, .logInstrumentSerial = false,
    .logListing = {.from = 0, .to = 35, .lineBreak = kNoOffset},
    .monListing = kReadingMonListing,
    .importListing = {.from = 20, .to = 50, .lineBreak = kNoOffset},
    .logCut = kPlainLogCut,
    .monCut = {.from = 0, .lineBreak = 17, .insertBreak = false, .end = 34, .rangeFlag = 35, .symbol = true,
               .cleanFrom = 1, .cleanTo = 40},
    .importCut = kRx3proImportCut,
    .serialGraphCaption = kAlmoSerialCaption, .serialTableCaption = kAlmoSerialCaption,
    .switchBottomLine = kNoCode, .monRecordsPerSecond = 1,
    .exportDisplayStart = kNoOffset, .exportHeadingMessage = kNoMessage, .exportHeading = nullptr,
};
// The only listings with a line break of their own, at 33, 16 and 32. Each break falls inside its
// range, as 33 does within 16 to 47, and has to stay there when a range is changed.
constexpr Files kRx3isFiles{
    .monTimes = true, .monModuleSerial = false, .monUnits = true, .logInstrumentSerial = false,
    .logListing = {.from = 16, .to = 47, .lineBreak = 33},
    .monListing = {.from = 1, .to = 32, .lineBreak = 16},
    .importListing = {.from = 15, .to = 45, .lineBreak = 32},
    .logCut = {.from = 17, .lineBreak = 32, .insertBreak = false, .end = 48, .rangeFlag = 51, .symbol = false,
               .cleanFrom = 17, .cleanTo = 47},
    .monCut = {.from = 0, .lineBreak = 17, .insertBreak = false, .end = 34, .rangeFlag = 38, .symbol = true,
               .cleanFrom = 0, .cleanTo = 40},
    .importCut = {.from = 16, .lineBreak = 32, .insertBreak = false, .end = 48, .rangeFlag = kNoOffset, .symbol = false,
               .cleanFrom = kNoOffset, .cleanTo = kNoOffset},
    .serialGraphCaption = kViewerRx3SerialGraphCaption, .serialTableCaption = kRx3SerialTableCaption,
    .switchBottomLine = kNoCode, .monRecordsPerSecond = 1,
    .exportDisplayStart = 1, .exportHeadingMessage = kNoMessage, .exportHeading = "File: Export",
};
// Monitor records are cut in one piece from 0 to 44, without the line break, symbol and cleaning
// that the other families' monitor cuts have. This is also the only set with `logInstrumentSerial`
// and a bottom-line code; the others hold `kNoCode`.
constexpr Files kKrt581Files{
    .monTimes = true, .monModuleSerial = true, .monUnits = true, .logInstrumentSerial = true,
    .logListing = {.from = 0, .to = 35, .lineBreak = kNoOffset},
    .monListing = kReadingMonListing,
    .importListing = {.from = 20, .to = 50, .lineBreak = kNoOffset},
    .logCut = kPlainLogCut,
    .monCut = {.from = 0, .lineBreak = kNoOffset, .insertBreak = false, .end = 44, .rangeFlag = 35, .symbol = false,
               .cleanFrom = kNoOffset, .cleanTo = kNoOffset},
    .importCut = kRx3proImportCut,
    .serialGraphCaption = kKrt581SerialCaption, .serialTableCaption = kKrt581SerialCaption,
    .switchBottomLine = kKrt581SwitchCode, .monRecordsPerSecond = 1,
    .exportDisplayStart = kNoOffset, .exportHeadingMessage = kNoMessage, .exportHeading = nullptr,
};
// Both display lines span 14 places, 10 to 24 and 26 to 40, inside the text from 9 to 42. Every
// row but the RX3 IS uses this layout, so a change made for the RX3PRO also reaches the others.
constexpr DisplayLayout kRx3proDisplay{.cursorDigit = 43, .textStart = 9, .textEnd = 42, .line1From = 10, .line1To = 24,
                                       .line2From = 26, .line2To = 40, .cursorShift = 0, .electricalSymbol = kNone,
                                       .symbolCodes = true};
// The lines span 14 places as in the RX3PRO's layout, but the text starts at 0 and the second line
// begins 18 places after the first instead of 16. This is the only layout with a cursor shift and
// an electrical symbol.
constexpr DisplayLayout kRx3isDisplay{.cursorDigit = 36, .textStart = 0, .textEnd = 34, .line1From = 0, .line1To = 14,
                                      .line2From = 18, .line2To = 32, .cursorShift = 1, .electricalSymbol = '7',
                                      .symbolCodes = false};
// Index 9, counted from 0. Together with `kToTheEnd` it takes whatever follows: a unit number of
// 14 characters gives its last 5.
constexpr std::size_t kModuleSerialTail = 9;  // the module's serial number from the unit number's tenth character
constexpr std::size_t kToTheEnd = std::string_view::npos;
constexpr std::size_t kRx3proModuleSerial = 13;  // the RX3PRO's module serial number leads the unit number
// Taken whole by the rows whose readout is `none`. The other rows write out every field, so a
// value changed here does not reach them.
constexpr Panels kPlainPanels{.display = kRx3proDisplay, .configurationTitle = nullptr, .serialLabel = nullptr,
                              .moduleInOrOut = false, .moduleSerialFrom = kModuleSerialTail,
                              .moduleSerialLength = kToTheEnd, .menuLanguages = true, .resolutionCommand = true,
                              .scalesGauge = true, .avMode = false, .modeText = true,
                              .adjustsInCalibrationMode = false};

// The log graph and the viewer's graph caption the RX3 serial with different messages, 106 here
// and 271 there.
constexpr int kLogGraphRx3SerialCaption = 106;
// Shared by RX3PRO and RX3 IS. An empty model goes with a name caption; the other label sets have
// it the other way round, a fixed model text and `kNoCaption` for the name.
constexpr LogLabels kRx3Labels{.serial = kRx3SerialCaption, .graphSerial = kLogGraphRx3SerialCaption,
                               .name = kRx3NameCaption, .model = ""};
constexpr LogLabels kVlmLabels{.serial = kVlmSerialCaption, .graphSerial = kVlmSerialCaption,
                               .name = kNoCaption, .model = "VLM"};
constexpr LogLabels kAlmoLabels{.serial = kAlmoSerialCaption, .graphSerial = kAlmoSerialCaption,
                                .name = kNoCaption, .model = "ALMO"};
// The model text is all that this set gives, so code that draws the labels has to cope with three
// missing captions.
constexpr LogLabels kKrt581Labels{.serial = kNoCaption, .graphSerial = kNoCaption,
                                  .name = kNoCaption, .model = "KRT581"};
// Time and date are read in steps of two, at 6, 8, 10 and at 12, 14, 16, because no separators are
// stored. The places match the stamp of `kRx3proImportFile`. The leak text of 32 characters from
// 19 ends at 50.
constexpr DisplayRecord kRx3proRecord{.time = {6, 8, 10}, .date = {12, 14, 16}, .timeText = 6, .timeTextLength = 6,
                                      .leakText = 19, .leakTextLength = 32, .leakCleanFrom = 9, .leakCleanTo = 31,
                                      .top = 18, .altitudeTop = 24, .bottom = 35, .startPressure = 36};
// The parts of the time are three apart because separators stand between them, which makes its
// text 2 + 1 + 2 + 1 + 2 = 8 characters; the date has none and goes in twos. There is no separate
// place for an altitude, hence `kNoOffset`.
constexpr DisplayRecord kRx3isRecord{.time = {1, 4, 7}, .date = {10, 12, 14}, .timeText = 1, .timeTextLength = 8,
                                     .leakText = 17, .leakTextLength = 34, .leakCleanFrom = 0, .leakCleanTo = 32,
                                     .top = 17, .altitudeTop = kNoOffset, .bottom = 34, .startPressure = 34};
// The families that push no records of their own: the views name them as
// a VLM, and their stop key is 'M'.
constexpr Logs kPlainLogs{.recordPacketLength = 0, .settingsLetter = kNone, .intervalLetter = kNone,
                          .eventRecordWait = 0.0, .labels = kVlmLabels, .leakGraphUnits = false, .stopKey = 'M',
                          .displayRecord = nullptr};

// The lines of the exported documents.
using Piece = Export::Piece;
// The pieces are joined in order, each with its separator: 142530 at 6 and 010224 at 12 become
// 14:25:30 01/02/24, followed by 32 characters from 20. Positions 18 and 19 are in no piece, which
// keeps the range flag out. As in every list here, the last piece has separator 0.
constexpr Piece kImportLine[] = {
    {.from = 6, .length = 2, .separator = ':'},
    {.from = 8, .length = 2, .separator = ':'},
    {.from = 10, .length = 2, .separator = ' '},
    {.from = 12, .length = 2, .separator = '/'},
    {.from = 14, .length = 2, .separator = '/'},
    {.from = 16, .length = 2, .separator = ' '},
    {.from = 20, .length = 32, .separator = 0},
};
// The stored time already has its separators and goes over as one piece, while the date is still
// split in twos. The text covers 17 to 48 and so stops before the flag at 50.
constexpr Piece kRx3isImportLine[] = {
    {.from = 0, .length = 8, .separator = ' '},
    {.from = 9, .length = 2, .separator = '/'},
    {.from = 11, .length = 2, .separator = '/'},
    {.from = 13, .length = 2, .separator = ' '},
    {.from = 17, .length = 32, .separator = 0},
};
// The stamp begins at 0 and the reading at 12. Its 34 characters end at 45, before the range flag
// at 47.
constexpr Piece kRx3proLogLine[] = {
    {.from = 0, .length = 2, .separator = ':'},
    {.from = 2, .length = 2, .separator = ':'},
    {.from = 4, .length = 2, .separator = ' '},
    {.from = 6, .length = 2, .separator = '/'},
    {.from = 8, .length = 2, .separator = '/'},
    {.from = 10, .length = 2, .separator = ' '},
    {.from = 12, .length = 34, .separator = 0},
};
// Positions 0, 9 and 16 belong to no piece. The text covers 17 to 50 and stops directly before the
// flag at 51, so a longer piece would put the flag into the document.
constexpr Piece kRx3isLogLine[] = {
    {.from = 1, .length = 8, .separator = ' '},
    {.from = 10, .length = 2, .separator = '/'},
    {.from = 12, .length = 2, .separator = '/'},
    {.from = 14, .length = 2, .separator = ' '},
    {.from = 17, .length = 34, .separator = 0},
};
// The PC's time and date, then the reading.
constexpr Piece kReadingLogLine[] = {
    {.from = 39, .length = 19, .separator = ' '},
    {.from = 0, .length = 34, .separator = 0},
};
// The first piece takes time and date together, as `kReadingLogFile` places them: 8 characters,
// one between, then 10, which makes 19. The reading is 36 long, two more than in
// `kReadingLogLine`.
constexpr Piece kKrt581LogLine[] = {
    {.from = 39, .length = 19, .separator = ' '},
    {.from = 0, .length = 36, .separator = 0},
};
// Monitor records are undated, so the line has no stamp pieces, only 32 characters from 2.
constexpr Piece kMonLine[] = {
    {.from = 2, .length = 32, .separator = 0},
};
// Starts at the first character and takes 36, the same stretch as the second piece of
// `kKrt581LogLine`.
constexpr Piece kKrt581MonLine[] = {
    {.from = 0, .length = 36, .separator = 0},
};

// This offset and the next hold for the files of RX3PRO and RX3 IS; `readingFiles` takes them out
// for the other families.
constexpr int kLogModuleSerial = 96;
constexpr int kMonModuleSerial = 110;
// Also the base that `readingFiles` copies. A value changed here reaches every family except the
// RX3 IS, unless one of the two functions below replaces it.
constexpr Export kRx3proExport{.logValue = 12, .logSecond = 34, .logSwitch = 37, .logValueHeading = 21,
                               .logElectricalHeading = 31, .logOtherHeading = 30, .monValueHeading = 11,
                               .monBottomLine = 41, .noSecondLine = '<', .temperatureLine = ';',
                               .logModuleSerial = kLogModuleSerial, .monModuleSerial = kMonModuleSerial,
                               .openedModuleSerial = false, .timeAsText = false,
                               .wordedImport = false, .logLine = kRx3proLogLine, .monLine = kMonLine,
                               .importLine = kImportLine};
// Written out in full, as most offsets differ from the RX3PRO's. `logValue` is 17, where the
// reading starts in `kRx3isLogLine`, and `timeAsText` goes with the stored time of 8 characters
// that has its separators already.
constexpr Export kRx3isExport{.logValue = 17, .logSecond = 37, .logSwitch = 41, .logValueHeading = 26,
                              .logElectricalHeading = 34, .logOtherHeading = 34, .monValueHeading = 10,
                              .monBottomLine = 42, .noSecondLine = 'c', .temperatureLine = 'b',
                              .logModuleSerial = kLogModuleSerial, .monModuleSerial = kMonModuleSerial,
                              .openedModuleSerial = false, .timeAsText = true,
                              .wordedImport = true, .logLine = kRx3isLogLine, .monLine = kMonLine,
                              .importLine = kRx3isImportLine};
// The files of readings, and those of the families without records of
// their own: the offsets of the instrument's own records stay the RX3PRO's.
constexpr Export readingFiles(Export layout)
{
    // `layout` is a copy, so the RX3PRO's own constant is not touched. `kNoOffset` replaces 96 and
    // 110, and the stamped log line is put in; the monitor and import lines stay the RX3PRO's.
    layout.logModuleSerial = kNoOffset;
    layout.monModuleSerial = kNoOffset;
    layout.logLine = kReadingLogLine;
    return layout;
}
// Serves the PC, VLM and ALMO rows as well as KORBE, FENDAL, TORVIK and RX3 AV.
constexpr Export kReadingExport = readingFiles(kRx3proExport);
// A KRT581 on a daisy chain: the opener reads the module serial.
constexpr Export krt581Files(Export layout)
{
    // Both serial offsets are already `kNoOffset` in the layout passed in, so this flag is what
    // points the export to the opener's serial. The line assignments replace those that
    // `readingFiles` made.
    layout.openedModuleSerial = true;
    layout.logLine = kKrt581LogLine;
    layout.monLine = kKrt581MonLine;
    return layout;
}
// Built in two steps, from RX3PRO to readings to KRT581. Whatever neither function names, such as
// the import line, is still the RX3PRO's.
constexpr Export kKrt581Export = krt581Files(kReadingExport);

// Reaches the configuration through `loadSettingDefaults` when a new image is built. The bottom
// selection and the resolution are stored as the digits 4 and 7, the leak duration as a four-byte
// integer, and the same values are set in memory.
constexpr SettingDefaults kAlmoSettings{.bottomSelection = 4, .resolution = 7, .leakDuration = 3,
                                        .daisyChainOff = false};
// `daisyChainOff` makes `loadSettingDefaults` also zero the two daisy-chain bytes of the image,
// `g_doingDaisy` and `g_krtReadOffset`, so a new KRT581 configuration starts without a chain.
constexpr SettingDefaults kKrt581Settings{.bottomSelection = 0, .resolution = 2, .leakDuration = 30,
                                          .daisyChainOff = true};
// All three flags are off. ALMO, RX3 IS and KRT581 do not use this constant; each switches on a
// different one of the flags in its own row.
constexpr Line kFramed{.unframed = false, .textReads = false, .addressedLines = false};
using enum Logging;
using enum Readout;

// Each family's row; families that share a part name its constant.
constexpr std::array<Row, kFamilyCount> kRows = {{
    {.id = 0, .name = "PC    ", .version = kVersion, .configFile = "c:\\morvetin\\morvetin.cfg",
     .line = kFramed, .logging = instrumentTimed, .readout = none,
     .letters = {.linkTest = kNone, .display = kNone, .event = 'P', .temperature = kNone},
     .screens = {.mainPanel = 37, .menuBar = 7, .configurationPanel = 50, .webMenuItem = 0, .roles = &kRx3Panel,
                 .texts = &kResourceTexts},
     .records = kPlainRecords,
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false,
               .userUnits = false, .settingDefaults = nullptr},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = families::rx3pro, .name = "RX3PRO", .version = kVersion, .configFile = "c:\\morvetin\\morvetin.cfg",
     .line = kFramed, .logging = instrumentTimed, .readout = display,
     .letters = {.linkTest = 'A', .display = 'O', .event = 'P', .temperature = 'A'},
     .screens = {.mainPanel = 37, .menuBar = 7, .configurationPanel = 50, .webMenuItem = 45, .roles = &kRx3Panel,
                 .texts = &kRx3proTexts},
     .records = {.loggedFrom = 6, .logRecordLength = kPlainLogRecord, .monitorReadingFrom = 8, .moduleDigit = 48,
                 .limitFlag = 44, .symbols = true, .logFile = kRx3proLogFile, .monFile = kRx3proMonFile,
                 .importFile = kRx3proImportFile},
     .start = {.showsMonitorMode = true, .keepsReportedUnit = false,
               .userUnits = false, .settingDefaults = nullptr},
     .files = kRx3proFiles,
     .views = {.monitorDimsItem = 0, .monitorEndLetter = 'N', .monitorNamesBottom = false, .serialLength = 0,
               .ownFormat = false, .webRecord = true, .certificateReads = "B", .leakReads = "A",
               .leakScreen = {.statusAt = 9, .statusLength = 9, .leakWordAt = 9, .startWordAt = 14},
               .indicatorOnly = false, .ownSensorPort = true, .millivoltLine = '6',
               .serialWidth = kSerialWidth},
     .panels = {.display = kRx3proDisplay, .configurationTitle = nullptr, .serialLabel = nullptr,
                .moduleInOrOut = false, .moduleSerialFrom = 0, .moduleSerialLength = kRx3proModuleSerial,
                .menuLanguages = true, .resolutionCommand = true, .scalesGauge = true, .avMode = true,
                .modeText = true, .adjustsInCalibrationMode = false},
     .logs = {.recordPacketLength = 59, .settingsLetter = 'B', .intervalLetter = 'A', .eventRecordWait = 0.0,
              .labels = kRx3Labels, .leakGraphUnits = false, .stopKey = 'M', .displayRecord = &kRx3proRecord},
     .exportLayout = kRx3proExport,
     .ownAccuracy = true, .twoDecimals = false},
    {.id = families::vlm, .name = "VLM   ", .version = kVersion, .configFile = "c:\\morvetin\\vlm.cfg",
     .line = kFramed, .logging = instrumentTimed, .readout = reading,
     .letters = {.linkTest = 'R', .display = 'R', .event = 'E', .temperature = 'W'},
     .screens = {.mainPanel = 20, .menuBar = 3, .configurationPanel = 19, .webMenuItem = 49, .roles = &kVlmPanel,
                 .texts = &kVlmTexts},
     .records = {.loggedFrom = 6, .logRecordLength = kReadingLogRecord, .monitorReadingFrom = kVlmReadingFrom,
                 .moduleDigit = kNoOffset, .limitFlag = kNoOffset, .symbols = false, .logFile = kReadingLogFile,
                 .monFile = kReadingMonFile, .importFile = kRx3proImportFile},
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false,
               .userUnits = true, .settingDefaults = nullptr},
     .files = kVlmFiles,
     .views = {.monitorDimsItem = kVlmLogMenu, .monitorEndLetter = kNone, .monitorNamesBottom = false,
               .serialLength = 0, .ownFormat = false, .webRecord = false, .certificateReads = "B", .leakReads = "AB",
               .leakScreen = kNoLeakScreen, .indicatorOnly = true, .ownSensorPort = false, .millivoltLine = kNone,
               .serialWidth = kSerialWidth},
     .panels = {.display = kRx3proDisplay, .configurationTitle = nullptr, .serialLabel = nullptr,
                .moduleInOrOut = false, .moduleSerialFrom = kModuleSerialTail, .moduleSerialLength = kToTheEnd,
                .menuLanguages = true, .resolutionCommand = true, .scalesGauge = true, .avMode = false,
                .modeText = false, .adjustsInCalibrationMode = false},
     .logs = {.recordPacketLength = 49, .settingsLetter = 'B', .intervalLetter = 'B', .eventRecordWait = 0.0,
              .labels = kVlmLabels, .leakGraphUnits = true, .stopKey = 'M', .displayRecord = nullptr},
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = true},
    {.id = 3, .name = "KORBE ", .version = kVersion, .configFile = "c:\\morvetin\\korbe.cfg",
     .line = kFramed, .logging = instrumentTimed, .readout = none,
     .letters = {.linkTest = kNone, .display = kNone, .event = 'P', .temperature = kNone},
     .screens = {.mainPanel = 3, .menuBar = 1, .configurationPanel = 50, .webMenuItem = 0, .roles = &kKorbePanel,
                 .texts = &kKorbeTexts},
     .records = kPlainRecords,
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false,
               .userUnits = false, .settingDefaults = nullptr},
     .files = withMonTimes(kPlainFiles),
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 4, .name = "FENDAL", .version = kVersion, .configFile = "c:\\morvetin\\fendal.cfg",
     .line = kFramed, .logging = instrumentTimed, .readout = none,
     .letters = {.linkTest = kNone, .display = kNone, .event = 'P', .temperature = kNone},
     .screens = {.mainPanel = 22, .menuBar = 4, .configurationPanel = 50, .webMenuItem = 0, .roles = &kUnitPanel,
                 .texts = &kResourceTexts},
     .records = kPlainRecords,
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false,
               .userUnits = false, .settingDefaults = nullptr},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 5, .name = "TORVIK", .version = kVersion, .configFile = "c:\\morvetin\\torvik.cfg",
     .line = kFramed, .logging = instrumentTimed, .readout = none,
     .letters = {.linkTest = kNone, .display = kNone, .event = 'P', .temperature = kNone},
     .screens = {.mainPanel = 24, .menuBar = 5, .configurationPanel = 50, .webMenuItem = 0, .roles = &kUnitPanel,
                 .texts = &kResourceTexts},
     .records = kPlainRecords,
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false,
               .userUnits = false, .settingDefaults = nullptr},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = 6, .name = "RX3AV ", .version = kVersion, .configFile = "c:\\morvetin\\rx3proav.cfg",
     .line = kFramed, .logging = instrumentTimed, .readout = none,
     .letters = {.linkTest = kNone, .display = kNone, .event = 'P', .temperature = kNone},
     .screens = {.mainPanel = 2, .menuBar = 5, .configurationPanel = 50, .webMenuItem = 0, .roles = &kRx3avPanel,
                 .texts = &kResourceTexts},
     .records = kPlainRecords,
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false,
               .userUnits = false, .settingDefaults = nullptr},
     .files = kPlainFiles,
     .views = kPlainViews,
     .panels = kPlainPanels,
     .logs = kPlainLogs,
     .exportLayout = kReadingExport,
     .ownAccuracy = false, .twoDecimals = false},
    {.id = families::almo, .name = "ALMO  ", .version = kVersion, .configFile = "c:\\morvetin\\almo.cfg",
     .line = {.unframed = false, .textReads = true, .addressedLines = false},
     .logging = pcTimed, .readout = reading,
     .letters = {.linkTest = 'R', .display = kNone, .event = kNone, .temperature = kNone},
     .screens = {.mainPanel = 27, .menuBar = 6, .configurationPanel = 26, .webMenuItem = 49, .roles = &kAlmoPanel,
                 .texts = &kAlmoTexts},
     .records = {.loggedFrom = 4, .logRecordLength = kReadingLogRecord, .monitorReadingFrom = kNoOffset,
                 .moduleDigit = kNoOffset, .limitFlag = kNoOffset, .symbols = false, .logFile = kReadingLogFile,
                 .monFile = kReadingMonFile, .importFile = kRx3proImportFile},
     .start = {.showsMonitorMode = false, .keepsReportedUnit = false,
               .userUnits = true, .settingDefaults = &kAlmoSettings},
     .files = kAlmoFiles,
     .views = {.monitorDimsItem = 0, .monitorEndLetter = kNone, .monitorNamesBottom = false,
               .serialLength = kAlmoSerialLength, .ownFormat = true, .webRecord = true, .certificateReads = "B",
               .leakReads = "A", .leakScreen = kNoLeakScreen, .indicatorOnly = true, .ownSensorPort = false,
               .millivoltLine = kNone, .serialWidth = kSerialWidth},
     .panels = {.display = kRx3proDisplay, .configurationTitle = nullptr, .serialLabel = nullptr,
                .moduleInOrOut = false, .moduleSerialFrom = kModuleSerialTail, .moduleSerialLength = kToTheEnd,
                .menuLanguages = true, .resolutionCommand = false, .scalesGauge = true, .avMode = false,
                .modeText = true, .adjustsInCalibrationMode = true},
     .logs = {.recordPacketLength = 0, .settingsLetter = kNone, .intervalLetter = kNone, .eventRecordWait = 0.0,
              .labels = kAlmoLabels, .leakGraphUnits = true, .stopKey = kNone, .displayRecord = nullptr},
     .exportLayout = kReadingExport,
     .ownAccuracy = true, .twoDecimals = true},
    {.id = families::rx3is, .name = "RX3 IS", .version = kVersion, .configFile = "c:\\morvetin\\rx3is.cfg",
     .line = {.unframed = true, .textReads = false, .addressedLines = false},
     .logging = instrumentTimed, .readout = display,
     .letters = {.linkTest = 'A', .display = 'O', .event = 'P', .temperature = 'F'},
     .screens = {.mainPanel = 45, .menuBar = 9, .configurationPanel = 30, .webMenuItem = 45, .roles = &kRx3isPanel,
                 .texts = &kRx3isTexts},
     .records = {.loggedFrom = 0, .logRecordLength = kRx3isLogRecord, .monitorReadingFrom = 0, .moduleDigit = 42,
                 .limitFlag = 38, .symbols = true, .logFile = kRx3isLogFile, .monFile = kRx3isMonFile,
                 .importFile = kRx3isImportFile},
     .start = {.showsMonitorMode = true, .keepsReportedUnit = false,
               .userUnits = false, .settingDefaults = nullptr},
     .files = kRx3isFiles,
     .views = {.monitorDimsItem = 0, .monitorEndLetter = kNone, .monitorNamesBottom = false, .serialLength = 0,
               .ownFormat = false, .webRecord = true, .certificateReads = "B", .leakReads = "A",
               .leakScreen = {.statusAt = 2, .statusLength = 8, .leakWordAt = 1, .startWordAt = 7},
               .indicatorOnly = false, .ownSensorPort = false, .millivoltLine = kNone,
               .serialWidth = kSerialWidth},
     .panels = {.display = kRx3isDisplay, .configurationTitle = "RX3/IS Configuration", .serialLabel = "RX3/IS S/No:",
                .moduleInOrOut = true, .moduleSerialFrom = kModuleSerialTail, .moduleSerialLength = kToTheEnd,
                .menuLanguages = false, .resolutionCommand = true, .scalesGauge = true, .avMode = false,
                .modeText = true, .adjustsInCalibrationMode = false},
     .logs = {.recordPacketLength = 55, .settingsLetter = 'B', .intervalLetter = 'A', .eventRecordWait = 0.5,
              .labels = kRx3Labels, .leakGraphUnits = false, .stopKey = 'M', .displayRecord = &kRx3isRecord},
     .exportLayout = kRx3isExport,
     .ownAccuracy = true, .twoDecimals = false},
    {.id = families::krt581, .name = "KRT581", .version = kVersion, .configFile = "c:\\morvetin\\krt581.cfg",
     .line = {.unframed = false, .textReads = false, .addressedLines = true},
     .logging = pcTimed, .readout = reading,
     .letters = {.linkTest = 'y', .display = kNone, .event = kNone, .temperature = kNone},
     .screens = {.mainPanel = 14, .menuBar = 2, .configurationPanel = 16, .webMenuItem = 48, .roles = &kKrt581Panel,
                 .texts = &kKrt581Texts},
     .records = {.loggedFrom = 4, .logRecordLength = kReadingLogRecord, .monitorReadingFrom = kNoOffset,
                 .moduleDigit = kNoOffset, .limitFlag = kNoOffset, .symbols = true, .logFile = kReadingLogFile,
                 .monFile = kReadingMonFile, .importFile = kRx3proImportFile},
     .start = {.showsMonitorMode = true, .keepsReportedUnit = true,
               .userUnits = false, .settingDefaults = &kKrt581Settings},
     .files = kKrt581Files,
     .views = {.monitorDimsItem = 0, .monitorEndLetter = kNone, .monitorNamesBottom = true, .serialLength = 0,
               .ownFormat = true, .webRecord = true, .certificateReads = "", .leakReads = "",
               .leakScreen = kNoLeakScreen, .indicatorOnly = false, .ownSensorPort = false, .millivoltLine = kNone,
               .serialWidth = kKrt581SerialWidth},
     .panels = {.display = kRx3proDisplay, .configurationTitle = nullptr, .serialLabel = nullptr,
                .moduleInOrOut = false, .moduleSerialFrom = kModuleSerialTail, .moduleSerialLength = kToTheEnd,
                .menuLanguages = true, .resolutionCommand = true, .scalesGauge = false, .avMode = false,
                .modeText = true, .adjustsInCalibrationMode = false},
     .logs = {.recordPacketLength = 0, .settingsLetter = kNone, .intervalLetter = kNone, .eventRecordWait = 0.0,
              .labels = kKrt581Labels, .leakGraphUnits = false, .stopKey = 'M', .displayRecord = nullptr},
     .exportLayout = kKrt581Export,
     .ownAccuracy = true, .twoDecimals = false},
}};

// `of()` picks a row by position and does not compare its `id`, so a misplaced row would give one
// family the offsets and command letters of another. A new family also needs room in
// `ConfigPaths`, which has a fixed size of 10.
static_assert(inFamilyOrder(kRows), "each family's row stands at its number");

}  // namespace

// The range is tested before the cast, as a negative number would turn into a huge index. Numbers
// outside the table, such as -1, get the PC's start row and no error; a caller that must notice
// this can compare the row's `id` with its number.
const Row& of(int id) { return id >= 0 && id < kFamilyCount ? kRows[static_cast<std::size_t>(id)] : kRows[0]; }

// The row is looked up anew on each call, so a change of `g_morvefor` counts from the next call
// on. A reference kept from earlier stays valid but still shows the previous family.
const Row& loaded() { return of(g_morvefor); }

// The row's flag is true for the RX3PRO alone, so a `g_av_mode` left at 1 has no effect once
// another family is loaded. Values other than 1 count as off.
bool runsInAvMode() { return loaded().panels.avMode && g_av_mode == 1; }

}  // namespace family
