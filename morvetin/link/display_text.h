// Cleaning the RX3 family's display text: the control codes that stand for
// a superscript two and for the V/I symbols become printable characters, and
// the V/I symbol shown is noted.
#pragma once

// Every byte 2, 3 or 4 of the NUL-terminated text becomes '2'.
void striptopUnit(char* text);

// Cleans positions from..to-1 of the text (no NUL needed): codes 3 and 4
// become '2', codes 5 to 13 blanks. Except for the RX3 IS (loaded, or the
// family of the opened stored file) it also sets `g_displayingMvVMa` when a
// V/I code was there and `displayVoltSymbol` to the symbol it stands for.
void extractSDis(int from, int to, char* text);
