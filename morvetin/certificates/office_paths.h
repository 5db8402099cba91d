// The programs the exports start, kept per family in the configuration
// image (`msExcelPath`, `msWordPath`, 100 characters each, blank-padded)
// and edited on the paths panel with its Browse buttons.
#pragma once

#include <string>
#include <string_view>

// Menu command "File Convert Path": opens the paths panel.
void msPath();

// The programs the exports start.
enum class OfficeProgram { Excel, Word };

// Starts the program set for `program` with the file at `programFile` (a
// program path) as its one argument, without waiting for it. When the
// program cannot start, or ends with a status other than 0 within a few
// seconds (learnt from the event loop; a program that goes on running is
// left alone), a message names the program, why, and the file, so that the
// person can open it by hand. A path left empty or on a Windows drive counts
// as not set, and the message names the setting to change. The stored text
// is the program's path, blank-padded: it is never split into words or
// handed to a shell; a name without a slash is looked up on PATH.
void openInOfficeProgram(OfficeProgram program, std::string_view programFile);

// How long a started program is watched for an early end.
inline constexpr double kOfficeProgramWatch = 5.0;

void registerOfficePathCallbacks();
