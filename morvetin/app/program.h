// The program as a whole, as `main` and the benchmarks start it: every
// callback that the user-interface resource names, bound by name, and the
// program state that the automation channel reports.
#pragma once

#include "platform/automation.h"

void registerProgramCallbacks();
automation::ProgramState programState();
// Escape closes a panel only where that loses nothing a person made or
// started: no running session, nothing typed on it.
bool escapeCloses(int panel);
