// Stored record files in the data folder as the File menu handles them:
// printed as a text listing (the path, the header lines and one block of
// text per record, laid out per file type and family) or deleted.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The listing of the record file at `path` of `kind` (.log, .imp or .mon)
// whose opener has just run; at most as long as the monitor buffer holds.
std::string recordFileListing(const std::string& path, int kind);

// The parts of a listing each family lays out its own way (the steps of its
// driver): the lines of a .mon header (none for a family whose .mon header
// is not listed), and the time and date of a .log record and of an .imp
// record that carries its date.
std::string listMonSerials(const char* header);
std::string listKrt581MonHeader(const char* header);
std::string listNoMonHeader(const char* header);
std::string listRx3isLogStamp(const char* record);
std::string listReadingLogStamp(const char* record);
std::string listRx3proLogStamp(const char* record);
std::string listRx3isImportStamp(const char* record);
std::string listRx3proImportStamp(const char* record);

// The printable text of a calibration procedure file (.cal) from its
// bytes, given by the procedure printer; none when it cannot be made.
using ProcedureListing = std::function<std::optional<std::string>(std::string_view procedureFile)>;
// Installed by the calibration procedures; without one a .cal file is
// reported as not printed.
void setProcedureListing(ProcedureListing listing);
// None installed.
void resetProcedureListing();

// The File menu's print and delete commands (menu callbacks).
void File_Print(int menuBar, int item, int panel);
void File_Delete(int menuBar, int item, int panel);

void registerListingCallbacks();
