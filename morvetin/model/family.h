// What each instrument family is, one row per family: its names and files,
// its line, who times its logs, the letters the program sends it outside the
// link's own exchanges, its screens, its records and its flags. Every layer
// reads the rows; a difference between families that is a value belongs
// here, not in an `if` on the family. The link's wire tables (reply lengths,
// decoders) stay in the link. Variants an instrument reports at run time
// (an RX3PRO in AV mode, a KRT581 IS) are instrument state, not rows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "morvetin/model/link_state.h"

inline constexpr int kMainPanelRoles = 26;
using MainPanelRoles = std::array<std::int32_t, kMainPanelRoles>;

namespace family {

// How the family's replies travel.
enum class Line : std::uint8_t {
    framed,       // packets with a header and a checksum
    rawBytes,     // the RX3 IS: fixed-length replies with no frame
    almoAscii,    // ALMO text lines
    krt581Ascii,  // KRT581 text lines, addressed on a daisy chain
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
    char event;        // the key of a log's EVENT request (none: the PC takes the reading)
    char temperature;  // the temperature a certificate point reads
};

struct Screens {
    int mainPanel;           // resource number of the main panel
    int menuBar;             // and of its menu bar
    int configurationPanel;  // the instrument's configuration panel
    int webMenuItem;         // the menu bar's web-publishing item, 0: none
    const MainPanelRoles* roles;  // the main panel's control of each role
};

inline constexpr int kNoOffset = -1;

struct Records {
    int loggedFrom;          // where a record to log waits in the receive buffer (kNoOffset: none is logged)
    int logRecordLength;     // bytes of one .log record
    int monitorReadingFrom;  // where a monitor record begins in the scan's reply
    int moduleDigit;         // where the display reply names the module or port shown
    int limitFlag;           // where the display reply holds the bottom line's limit flag
    bool symbols;            // records carry the display's status symbols
};

inline constexpr int kNoCaption = -1;
inline constexpr int kNoSelection = -1;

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
    int unitNumberLength;       // the views' unit number is ended after as many characters (0: shown whole)
    int switchSelection;        // the bottom-line selection plotted as a switch, Off or On (kNoSelection: none)
    bool showsLeakStartUnit;    // the leak graph shows the unit of the start pressure from its opening
    char leakGraphStopKey;      // the key the leak graph's EXIT sends the instrument (kNoLetter: none)
    const DisplayRecord* displayRecord;  // the layout of a pushed display record (nullptr: none is pushed)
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
    Logs logs;
    bool ownAccuracy;  // a certificate takes the standard's accuracy from the instrument
    bool twoDecimals;  // a temperature or percent bottom line is shown with 2 decimals
};

// The row of family `id`; an id no family has gives the PC's row (family 0).
const Row& of(int id);

// The row of the family whose user interface is loaded (`g_morvefor`).
const Row& loaded();

}  // namespace family
