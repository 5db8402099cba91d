#include "morvetin/link/display_text.h"

#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"

namespace {

// The V/I symbol of a display code; 0 for codes 8 and 9, which mark an
// electrical reading without changing the symbol.
char symbolFor(char code)
{
    switch (code) {
    case 6: return '6';
    case 7: return '7';
    case 10: return 'a';
    case 11: return 'b';
    case 12: return 'c';
    case 13: return 'd';
    default: return 0;
    }
}

// Codes 6 to 13 of the display text are its electrical symbols, for the
// loaded family and the opened file's alike.
bool marksSymbols()
{
    return family::loaded().panels.display.symbolCodes && family::of(f_instrumentID).panels.display.symbolCodes;
}

}  // namespace

void striptopUnit(char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text >= 2 && *text <= 4) {
            *text = '2';
        }
    }
}

void extractSDis(int from, int to, char* text)
{
    const bool noteSymbols = marksSymbols();
    if (noteSymbols) {
        g_displayingMvVMa = 0;
    }
    for (int i = from; i < to; ++i) {
        const char code = text[i];
        if (code == 3 || code == 4) {
            text[i] = '2';
        } else if (code >= 5 && code <= 13) {
            text[i] = ' ';
            if (noteSymbols && code >= 6) {
                g_displayingMvVMa = 1;
                if (const char symbol = symbolFor(code)) {
                    displayVoltSymbol = symbol;
                }
            }
        }
    }
}
