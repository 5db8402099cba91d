// The program's state as a new run of the program has it: every layer's
// state struct at its start values and the first language. Start-up begins
// from it, and each test begins from it. The images the program fills
// before it reads them (the session's, the monitor's, the viewer's and the
// import's buffers) are not part of it. Each family's driver is bound
// with it, as the program has them from its first step.
#pragma once

// A state struct of its own in any layer has its reset called here.
void resetAllProgramState();
