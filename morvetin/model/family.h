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
    bool scalesGauge;                // the main panel's gauge is scaled to the range (false: the panel keeps its own)
    bool knotsAsVelocity;            // in AV mode a reading in knots is a velocity on the gauge
    bool modeText;                   // the main panel shows the control or monitor mode text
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
    Panels panels;
    bool ownAccuracy;  // a certificate takes the standard's accuracy from the instrument
    bool twoDecimals;  // a temperature or percent bottom line is shown with 2 decimals
};

// The row of family `id`; an id no family has gives the PC's row (family 0).
const Row& of(int id);

// The row of the family whose user interface is loaded (`g_morvefor`).
const Row& loaded();

}  // namespace family
