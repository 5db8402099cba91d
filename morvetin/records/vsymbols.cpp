/*
 * Turns a symbol code into one of a fixed set of bitmaps and puts it into the picture control of
 * the requested view. Whether a symbol may appear depends on the family: the live log graph asks
 * about the loaded instrument, the viewer about the instrument of the opened file. Both outcomes
 * end in one image call, so a picture left by an earlier record is always replaced.
 */
#include "morvetin/records/vsymbols.h"

#include "morvetin/model/family.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/records/log_view_controls.h"
#include "platform/ui.h"

namespace {

struct SymbolPicture {
    int code;
    char character;
    const char* picture;
};

constexpr SymbolPicture kSymbolPictures[] = {
    {6, '6', "nudgedn.bmp"}, {7, '7', "measure.bmp"}, {8, '8', "downar.bmp"},    {9, '9', "uparrow.bmp"},
    {10, 'a', "root.bmp"},   {11, 'b', "rampup.bmp"}, {12, 'c', "rampdown.bmp"}, {13, 'd', "nudgeup.bmp"},
};
constexpr const char* kBlankPicture = "blank.bmp";

// Picture controls by view.
constexpr int kViewerGraphPicture = 29;
constexpr int kViewerTablePicture = 22;

}  // namespace

const char* symbolPicture(int code)
{
    for (const SymbolPicture& symbol : kSymbolPictures) {
        // Either form matches: 10 and 'a' both give root.bmp. The numbers 6 to 13 lie far below
        // the character values, so no code fits two rows.
        if (code == symbol.code || code == symbol.character) {
            return symbol.picture;
        }
    }
    return kBlankPicture;
}

void displayVSymbols(int code, int view)
{
    const bool liveLog = view == kLogGraphSymbol;
    const int id = liveLog ? g_morvefor : f_instrumentID;
    const char* picture = family::of(id).records.symbols ? symbolPicture(code) : kBlankPicture;
    if (liveLog) {
        ui::setImage(logGraphHandle, loggraph::symbol, picture);
    } else {
        ui::setImage(viewFileHandle, view == kViewerGraphSymbol ? kViewerGraphPicture : kViewerTablePicture, picture);
    }
}
