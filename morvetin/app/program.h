// The program as a whole, as `main` and the benchmarks start it: every
// callback that the user-interface resource names, bound by name, and the
// program state that the automation channel reports.
#pragma once

#include "platform/automation.h"

void registerProgramCallbacks();
automation::ProgramState programState();
// Escape does what a panel's close box does (on a panel of settings its
// Cancel, what was typed dropped with it), except where the close would end
// a session, abort an adjustment or drop what was typed into a document.
bool escapeCloses(int panel);
