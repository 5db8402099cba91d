// The program's state as a new run of the program has it, in every layer:
// the run-time's (platform::resetPlatform), every state struct at its start
// values, the images the program fills zeroed, the first language, and no
// callback bound from above (the program binds its own after it). Each
// family's driver is bound with it, as the program has them from its first
// step. Every mutable static of the program is put back here, through the
// reset of its own module (tests/architecture/static_state_test.cpp).
#pragma once

// A state of its own in any layer has its module's reset called here.
void resetAllProgramState();
