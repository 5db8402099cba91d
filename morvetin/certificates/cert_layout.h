// The certificate header (up to two lines) and footer (up to four lines)
// with their insert switches, and the page offset: the blank lines above a
// printed certificate's title. Two panels edit them and save them into the
// loaded family's configuration file.
#pragma once

#include <string>

// The first `maxLines` lines of `text` joined by line feeds, cut so that
// a NUL still fits a field of `fieldSize` bytes.
std::string joinedLines(const std::string& text, int maxLines, int fieldSize);

// Menu commands: the header/footer panel, the page-offset panel.
void certHeaderFooter(int menuBar, int item, int panel);
void certLayout(int menuBar, int item, int panel);

// Header/footer panel: Update (1 when it refuses), Cancel and close box.
int certHFUpdate(int panel, int control, int event, int eventData1, int eventData2);
int exitCertHF(int panel, int control, int event, int eventData1, int eventData2);
int exitcerthf(int panel, int event, int eventData1, int eventData2);

// Page-offset panel: Apply, Cancel and close box.
int setPageOffset(int panel, int control, int event, int eventData1, int eventData2);
int cancelPageOffset(int panel, int control, int event, int eventData1, int eventData2);
int exitpageoffset(int panel, int event, int eventData1, int eventData2);

void registerCertLayoutCallbacks();
