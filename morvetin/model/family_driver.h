// What each instrument family does differently where that is more than a
// value: the steps of its scan, its logs, its records and its certificates.
// The steps live in the layers that own them; app binds one driver per
// family (app/family_drivers.cpp) and a layer calls the loaded family's
// driver instead of asking which family is loaded. Every entry must be
// given: a driver that leaves one out does not compile, and a family whose
// driver was never bound stops the program at its first call.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "morvetin/model/link_state.h"

namespace family {

// A step a driver must give: a function, never null.
template <typename Signature>
class Step;

template <typename Result, typename... Args>
class Step<Result(Args...)> {
public:
    using Function = Result (*)(Args...);
    consteval Step(Function function) : function_(function)
    {
        if (function == nullptr) {
            throw "a driver step must be a function";
        }
    }
    Result operator()(Args... args) const { return function_(args...); }

private:
    Function function_;
};

// The live scan's steps.
struct ScanSteps {
    Step<void()> tick;  // one tick of the live scan: read and show
};

// Start-up, going online and shutdown.
struct OnlineSteps {
    Step<void()> applyStoredSettings;  // start-up takes the family's own settings from its configuration file
    Step<void()> finishStart;          // the last of start-up, on the new main panel
    Step<bool()> readSettings;         // reads an identified instrument's settings; false: it stays offline
    Step<void()> afterRebuild;         // the interface rebuilt for the family takes back what the instrument reported
    Step<void()> showSettings;         // shows what the settings read: unit, bottom line, gauge
    Step<void()> showOnline;           // the last step of going online, before the timers resume
    Step<void()> whenConnected;        // Connect brought the instrument online
    Step<void()> whenDisconnected;     // Disconnect took it offline
    Step<void()> atQuit;               // the orderly quit stores what the family keeps
};

// The steps of a family's stored record files (a file's family being the
// digit of its header) and of the import of a file the instrument stored.
struct RecordSteps {
    Step<void(long long size)> openImport;           // reads the .imp header in `readBuffer` and fixes the layout
    Step<void(int index, int mode)> decodeLog;       // a .log record: its units (at index 0) and values
    Step<void(int index, int mode)> decodeMon;       // a .mon record
    Step<void(int index, int mode)> decodeImport;    // an .imp record, with the start, end and time axis
    Step<std::string_view(int code)> topUnitText;    // the top unit of a record of readings by its header's code
    Step<std::string(const char* header)> listMonHeader;  // a listing's lines of a .mon header
    Step<std::string(const char* record)> listLogStamp;   // a listing's time and date of a .log record
    Step<std::string(const char* record)> listImportStamp;  // of an .imp record taken with its date
    Step<bool()> askForExport;  // tells the instrument to send its stored file; false when it refused
    Step<void()> receiveImport;  // takes what the instrument sent of its stored file
};

// What the graph monitor and web publishing take from a reading.
struct LiveSteps {
    Step<void()> monitorFlags;    // shows the reading's flags on the graph monitor
    Step<int()> webReading;       // reads the instrument for a web record, 0: read
    Step<std::string()> webPart;  // the web record's family part, from the reading
};

// The steps of the instrument's panels.
struct ShellSteps {
    Step<void()> showConfiguration;  // reads the instrument as far as the family needs and shows its configuration panel
    Step<int()> tare;                // the main panel's tare button: 0, or 1 after the failure's popup
    Step<int()> resetMaxMin;         // its maximum and minimum reset button: the same
    Step<bool(std::int32_t)> changeUnit;        // takes a pressure unit into use; false when it was not taken
    Step<void(std::int32_t)> selectBottomLine;  // shows another value on the display's bottom line
    Step<const char*()> statusIcon1;            // the display mirror's status icon 1 (null: it stays blank)
};

// The steps of a log and of a leak test.
struct LogSteps {
    Step<int()> startTimedLog;   // switches the timed logging on; 0 when done
    Step<int()> stopTimedLog;    // and off
    Step<int()> requestEvent;    // an EVENT: the key, or the PC's reading taken now; 0 when it went through
    Step<bool()> receiveRecord;  // takes the session's waiting record in; false when none came whole
    Step<void(char*)> convertReading;            // readies a reading image before it is stamped and stored
    Step<std::string()> textRecord;              // the stored record as the log text view shows it
    Step<std::optional<int>()> leakTestRefusal;  // the set-up's check for a leak test: its result when refused
    Step<bool()> startLeakTest;  // the instrument's part of the second START; false when the test did not start
    Step<int()> endLeakTest;     // the instrument's part of a leak test's completion; 0 when done
    Step<void()> noteLeakUnit;   // takes the quantity and unit under test from the display just read
};

struct Driver {
    std::uint8_t id;
    ScanSteps scan;
    OnlineSteps online;
    RecordSteps record;
    LiveSteps live;
    ShellSteps shell;
    LogSteps log;
};

// Binds the drivers, one per family at its number.
void bindDrivers(std::span<const Driver, kFamilyCount> drivers);
// No drivers bound.
void resetDrivers();

// The driver of family `id` (an id no family has gives the PC's); the
// program stops with a message when no drivers were bound.
const Driver& driver(int id);

// The driver of the family whose user interface is loaded (`g_morvefor`).
const Driver& loadedDriver();

}  // namespace family
