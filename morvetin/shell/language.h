// The language commands of the main menu bar: each selects one row of the
// text tables, stores it in the loaded family's configuration file and
// shows the main panel and its menu bar in it at once. Other panels take
// the new row the next time they are loaded.
#pragma once

#include <cstdint>

// Menu callbacks (menu bar, item, panel; all ignored).
void setToEnglish(int menuBar, int item, int panel);
void setToTQC(int menuBar, int item, int panel);
void setToGerman(int menuBar, int item, int panel);
void setToFrench(int menuBar, int item, int panel);
void setToSpanish(int menuBar, int item, int panel);
void setToItialian(int menuBar, int item, int panel);
// The Language menu itself: does nothing.
void setLanguage(int menuBar, int item, int panel);

// Stores row `language` (0..5) at byte 571 of the loaded family's
// configuration file, then localises the main panel and menu bar and, when
// the family's main panel shows the mode text (all but the VLM's),
// rewrites it in the new row. A file that cannot be read is not written:
// the row stays in force for the run.
void writetocfg(std::int8_t language);

// Binds the commands above to their names for the resource file.
void registerLanguageCallbacks();
