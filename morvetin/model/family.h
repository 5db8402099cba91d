// What each instrument family is, one row per family: its names and files,
// its line, who times its logs, the letters the program sends it outside the
// link's own exchanges, its screens, its records and its flags. Every layer
// reads the rows; a difference between families that is a value belongs
// here, not in an `if` on the family. The link's wire tables (reply lengths,
// decoders) stay in the link. Variants an instrument reports at run time
// (an RX3PRO in AV mode, a KRT581 IS) are instrument state, not rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "morvetin/model/family_texts.h"
#include "morvetin/model/link_state.h"

inline constexpr int kMainPanelRoles = 26;
using MainPanelRoles = std::array<std::int32_t, kMainPanelRoles>;

namespace family {

// How the family's commands and replies travel: in packets with a header
// and a checksum unless told otherwise.
struct Line {
    bool unframed;        // a command is its bare letter, its reply fixed-length bytes with no frame
    bool textReads;       // its settings and readings (A, B, N, R, W) are asked for by text commands
    bool addressedLines;  // its text lines begin with '#', or '*' and the addresses on a daisy chain
};

// Who times the records of a log: the instrument pushes them, or the PC's
// logging timer reads one at each tick.
enum class Logging : std::uint8_t { instrumentTimed, pcTimed };

// What the scan reads and what a log record holds.
enum class Readout : std::uint8_t {
    none,     // no scan: PC, KORBE, FENDAL, TORVIK, RX3 AV
    display,  // the display text is mirrored; log records are the instrument's own (RX3PRO, RX3 IS)
    reading,  // a reading in numbers; log records are the PC's reading images (VLM, ALMO, KRT581)
};

inline constexpr char kNoLetter = '\0';

struct Letters {
    char linkTest;     // the harmless read of the RS-232 panel's link test
    char display;      // what a log's start reads to see that a pressure is shown
    char event;        // the key that starts an instrument-timed log, and its EVENT (none: the PC takes the reading)
    char temperature;  // the temperature a certificate point reads
};

struct Screens {
    int mainPanel;           // resource number of the main panel
    int menuBar;             // and of its menu bar
    int configurationPanel;  // the instrument's configuration panel
    int webMenuItem;         // the menu bar's web-publishing item, 0: none
    const MainPanelRoles* roles;  // the main panel's control of each role
    const ScreenTexts* texts;     // the texts of its menu bar, main panel and configuration panel
};

inline constexpr int kNoOffset = -1;

// Where a stored record holds its time, its date and its range flag
// (kNoOffset: it holds none; a record without a range flag shows no
// details under the viewer's cursor).
struct StoredRecord {
    int time;
    int timeWidth;
    int date;
    int dateWidth;
    int rangeFlag;
};

struct Records {
    int loggedFrom;          // where a record to log waits in the receive buffer (kNoOffset: none is logged)
    int logRecordLength;     // bytes of one .log record
    int monitorReadingFrom;  // where a monitor record begins in the scan's reply
    int moduleDigit;         // where the display reply names the module or port shown
    int limitFlag;           // where the display reply holds the bottom line's limit flag
    bool symbols;            // records carry the display's status symbols
    StoredRecord logFile;     // a record of a .log file
    StoredRecord monFile;     // of a .mon file
    StoredRecord importFile;  // of an .imp file
};

// Bytes `from`..`to` of a record as a listing prints them, byte `lineBreak`
// printed as a line break (kNoOffset: none).
struct ListedText {
    int from;
    int to;
    int lineBreak;
};

// How the viewer's table view shows a record: bytes `from` up to `end`,
// byte `lineBreak` a line break (in place of the byte, or before it when
// `insertBreak`), the range flag at `rangeFlag` (kNoOffset: the one shown
// stays), the V/I symbol when `symbol`, and bytes `cleanFrom`..`cleanTo`
// cleaned of display codes first (kNoOffset: none).
struct TableCut {
    int from;
    int lineBreak;
    bool insertBreak;
    int end;
    int rangeFlag;
    bool symbol;
    int cleanFrom;
    int cleanTo;
};

inline constexpr int kNoMessage = -1;
// A code no record's one-byte code can hold.
inline constexpr int kNoCode = -1000;

// What the family's stored record files are: what their headers hold, how
// a listing and the viewer show them, and whether the instrument exports
// files of its own.
struct Files {
    bool monTimes;         // a .mon header holds the session's start and end
    bool monModuleSerial;  // the monitor writes the module's serial in a .mon header, apart from the instrument's
    // A .mon header holds the unit digits; the module serial is then the
    // instrument's when the header has none of its own.
    bool monUnits;
    bool logInstrumentSerial;  // a .log header of readings holds the instrument's own serial apart from the unit's
    ListedText logListing;     // the text of a .log record in a listing
    ListedText monListing;     // and of a .mon record
    ListedText importListing;  // and of an .imp record
    TableCut logCut;           // a .log record in the viewer's table view
    TableCut monCut;           // a .mon record
    TableCut importCut;        // an .imp record but in a 'C' import
    int serialGraphCaption;    // caption of the instrument serial in the graph view
    int serialTableCaption;    // and in the table view
    int switchBottomLine;      // the bottom-line code and selection of a switch, shown Off and On (kNoCode: none)
    int monRecordsPerSecond;   // readings a second of the monitor and its .mon file (not 1: the time axis is in s)
    int exportDisplayStart;    // where the export screen's display text stands in a reply (kNoOffset: no export)
    int exportHeadingMessage;  // the export screen's heading, a message of the loaded language (kNoMessage: fixed)
    const char* exportHeading;  // or the heading in the instrument's own fixed words
};

// What a new configuration file sets the instrument's settings to, for a
// family whose file keeps them.
struct SettingDefaults {
    int bottomSelection;
    int resolution;
    std::int32_t leakDuration;
    bool daisyChainOff;  // the daisy chain is switched off and read again from its start
};

// Start-up and going online.
struct Start {
    bool showsMonitorMode;   // start-up shows the monitor mode in the mode text
    bool keepsReportedUnit;  // the unit the instrument reported outlives the defaults of a new configuration file
    bool userUnits;          // a new configuration file holds the user's two units and their factors
    const SettingDefaults* settingDefaults;  // and the instrument's settings (null: it holds none)
};

// Where an RX3 display reply shows why a leak test may not start: the
// status text (no module, not calibrated) and the words LEAK and START.
struct LeakScreen {
    int statusAt;
    int statusLength;
    int leakWordAt;
    int startWordAt;
};

// What the monitor, web publishing and certificates show and read.
struct Views {
    int monitorDimsItem;              // the menu-bar item the graph monitor dims while it runs, 0: none
    char monitorEndLetter;            // sent as the graph monitor ends
    bool monitorNamesBottom;          // the graph monitor names its bottom graph as it opens
    // Characters of the unit number held that are the module's serial, 0: all
    // (the ALMO's accuracy follows them); the monitor, the log views and the
    // certificates end the unit number there.
    int serialLength;
    bool ownFormat;                     // the top reading is shown in the instrument's display format
    bool webRecord;                     // its readings are published on the web
    std::string_view certificateReads;  // the letters read as a certificate is started
    std::string_view leakReads;         // the letters read as a live leak test is prepared
    LeakScreen leakScreen;
    bool indicatorOnly;  // a live calibration certificate is always an indicator's
    bool ownSensorPort;  // port 0 is the instrument's own sensor, which a certificate names by the instrument's serial
    char millivoltLine;  // the bottom-line code of millivolts, whose actual value a certificate may show in volts
    int serialWidth;     // characters of the instrument serial a record file's header gives and an export shows
};

// Where the display reply the main panel mirrors keeps its parts in the
// receive buffer.
struct DisplayLayout {
    int cursorDigit;
    int textStart;  // first byte shown
    int textEnd;    // NUL put here: the shown text ends before it
    int line1From;  // the two lines cleaned of display codes (inclusive)
    int line1To;
    int line2From;
    int line2To;
    int cursorShift;        // the cursor counted one further
    char electricalSymbol;  // the V symbol of an electrical reading whose text carries none (kNoLetter: the text's own)
    bool symbolCodes;       // codes 6 to 13 of the text are its electrical symbols (false: blanks alone)
};

// What the instrument's panels show and change for the family.
struct Panels {
    DisplayLayout display;
    const char* configurationTitle;  // the configuration panel's title (null: the panel's own)
    const char* serialLabel;         // and its serial number's label (null: the panel's own)
    bool moduleInOrOut;              // the module is named internal or external, not by its port
    std::size_t moduleSerialFrom;    // where the module's serial number stands in the unit number held
    std::size_t moduleSerialLength;  // and how long it is (npos: to the end)
    bool menuLanguages;              // the instrument's menus have languages (false: English only)
    bool resolutionCommand;          // the instrument takes the display resolution command
    // The program scales the main panel's gauge and meters to the range, at
    // start-up too (false: the panel keeps its own; the instrument sets them online).
    bool scalesGauge;
    // The instrument may run in AV mode (`g_av_mode`): the bottom line may be
    // altitude and the top velocity, which the gauge and a live certificate
    // follow, and its record files name the AV family.
    bool avMode;
    bool modeText;                   // the main panel shows the control or monitor mode text
    // The zero and span are adjusted by text commands in the instrument's
    // calibration mode, whose password is the serial number (false: by the
    // zero and span commands in packets, the password from the unit number).
    bool adjustsInCalibrationMode;
};

inline constexpr int kNoCaption = -1;

// Where the fields of a record an RX3 family pushes stand in the receive
// buffer, for the log and leak views.
struct DisplayRecord {
    std::array<int, 3> time;  // its hours, minutes and seconds, two digits each
    std::array<int, 3> date;  // its day, month and year, two digits each
    int timeText;             // the time as one text, and its length
    int timeTextLength;
    int leakText;             // the display text a leak view shows, its length
    int leakTextLength;
    int leakCleanFrom;        // and the part of that text cleaned of symbols
    int leakCleanTo;
    int top;                  // the top line's value
    int altitudeTop;          // the top line's altitude under test (kNoOffset: the family tests none)
    int bottom;               // the bottom line's field
    int startPressure;        // the start pressure of a leak test
};

// The labels of the log views: captions of the loaded language, or where a
// caption is kNoCaption, the model name.
struct LogLabels {
    int serial;       // the serial number's box
    int graphSerial;  // and the graph view's
    int name;         // the record box
    const char* model;
};

// What a log and a leak test need to know of the family.
struct Logs {
    int recordPacketLength;     // bytes of the packet or block a pushed record comes in (0: none is pushed)
    char settingsLetter;        // what the log set-up reads for the logging status (kNoLetter: none)
    char intervalLetter;        // and for the logging interval
    double eventRecordWait;     // seconds the graph view gives the record an EVENT asks the instrument for
    LogLabels labels;
    bool leakGraphUnits;        // the leak graph names the pressure unit of its start (a live test's: and end) at once
    char stopKey;               // the key that stops an instrument-timed log, and a leak view's EXIT (kNoLetter: none)
    const DisplayRecord* displayRecord;  // the layout of a pushed display record (nullptr: none is pushed)
};

// What the spreadsheet and document exports read of a record file beyond
// the time, date and range flag its records keep (`records`). The offsets
// of .log and .mon records are those of the instrument's own records
// (`Readout::display`); records of readings have one layout for every family.
struct Export {
    // Bytes of a record a document line copies, each followed by its separator (0: none).
    struct Piece {
        int from;
        int length;
        char separator;
    };

    int logValue;                       // a .log record's value
    int logSecond;                      // its second value
    int logSwitch;                      // its switch state, the second value of a switch
    int logValueHeading;                // the value's heading
    int logElectricalHeading;           // the heading of an electrical second value
    int logOtherHeading;                // and of any other second value
    int monValueHeading;                // a .mon record's value heading
    int monBottomLine;                  // its bottom-line code
    char noSecondLine;                  // the bottom-line code of records without second value
    char temperatureLine;               // and of a temperature second value
    int logModuleSerial;                // where a .log header holds the module serial (kNoOffset: the instrument's)
    int monModuleSerial;                // and a .mon header
    bool openedModuleSerial;            // the module serial is the one the file's opener read from its header
    bool timeAsText;                    // a record's time is stored as its text hh:mm:ss, not six digits
    bool wordedImport;                  // an import record names its second value in words, in its own layout
    std::span<const Piece> logLine;     // a document's line of a .log record
    std::span<const Piece> monLine;     // of a .mon record
    std::span<const Piece> importLine;  // of an .imp record (the first half of a 'C' import aside)
};

struct Row {
    std::uint8_t id;
    const char* name;     // model name, 6 characters
    const char* version;  // the program's version text of its files, 4 characters
    std::string_view configFile;
    Line line;
    Logging logging;
    Readout readout;
    Letters letters;
    Screens screens;
    Records records;
    Start start;
    Files files;
    Views views;
    Panels panels;
    Logs logs;
    Export exportLayout;
    bool ownAccuracy;  // a certificate takes the standard's accuracy from the instrument
    bool twoDecimals;  // a temperature or percent bottom line is shown with 2 decimals
};

// Whether each entry of a table of one entry per family stands at its
// family's number.
template <typename Table>
constexpr bool inFamilyOrder(const Table& table)
{
    for (std::size_t id = 0; id < table.size(); ++id) {
        if (table[id].id != id) {
            return false;
        }
    }
    return true;
}

// The row of family `id`; an id no family has gives the PC's row (family 0).
const Row& of(int id);

// The row of the family whose user interface is loaded (`g_morvefor`).
const Row& loaded();

// The loaded family can run in AV mode and the instrument reports it does.
bool runsInAvMode();

}  // namespace family
