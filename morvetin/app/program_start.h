// The program's entry steps before the event loop.
#pragma once

// Printing, the logging time text, the data folder (made when missing,
// cleared of the temporaries of writes that a crash cut short), the family
// choice and `startitoff(1)`.
void startProgram();
