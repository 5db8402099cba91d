// The export to Word: the record file written as a plain text file (UTF-8)
// with the ending .doc beside it, then the configured Word program started
// with that file.
#pragma once

#include <string>

// The OK of the export panel with Word chosen. Returns 1 when the file is
// refused (the session stays open), else 0 (the session has ended).
int exportToWord();

// The text of the Word file for the opened record file `msMorveFileName`;
// sets `msIndex` to its length.
std::string getWordData();
