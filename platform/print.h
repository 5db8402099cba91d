// Printing of texts and panels. With a display the person chooses a printer
// in the print dialog. Without one (headless, or while the automation
// channel is on) printed text is written to the spool folder below the
// root, one file per print in the order printed, and kept for the
// automation channel to read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace print {

// The font of printed texts; start-up sets a fixed-width one so columns
// stay aligned.
void setFont(const std::string& family, int pointSize);

// Prints a Windows-1252 text. False when it was not printed (the dialog was
// cancelled, the printer failed, or the spool file could not be written).
bool printText(std::string_view text);

// Prints a panel as its window shows it; without a display, its title and
// the labels and values of its controls as text.
bool printPanel(int panel);

// True when printing goes to the spool folder rather than a printer.
bool spooling();
// Texts spooled since the last call, oldest first.
std::vector<std::string> takePrinted();

// The first font and nothing printed.
void resetPrint();

}  // namespace print
