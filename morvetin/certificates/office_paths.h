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
// program path) as its one argument, at once and without waiting for it.
// Returns "" when it started, else why not, naming the path; a path left
// empty or on a Windows drive counts as not set, and the text names the
// setting to change. The stored text is the program's path, blank-padded:
// it is never split into words or handed to a shell; a name without a
// slash is looked up on PATH.
std::string startOfficeProgram(OfficeProgram program, std::string_view programFile);

void registerOfficePathCallbacks();
