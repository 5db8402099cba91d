// The programs the exports start, kept per family in the configuration
// image (`msExcelPath`, `msWordPath`, 100 characters each, blank-padded)
// and edited on the paths panel with its Browse buttons.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

// Menu command "File Convert Path": opens the paths panel.
void msPath();

// Starts the program a stored path names, with `args` after its name. The
// stored text is the program's path, blank-padded: it is never split into
// words or handed to a shell.
process::Launch launchConfiguredProgram(std::string_view storedPath, const std::vector<std::string>& args);

void registerOfficePathCallbacks();
