#include "morvetin/records/viewer_units.h"

#include <cstdint>
#include <string>

#include "morvetin/link/display_text.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "platform/ui.h"

namespace {

// The unit boxes of the graph view (panel 21) and the table view (panel
// 46).
namespace graphview {
constexpr int topUnits[] = {15, 16, 19};
constexpr int bottomUnits[] = {17, 18, 20};
}  // namespace graphview

namespace tableview {
constexpr int topUnit = 14;
constexpr int bottomUnit = 15;
}  // namespace tableview

// What the unit boxes of the open view show. The record decoder reports
// the units at every record, and a file's units seldom change.
struct ShownUnits {
    int panel = 0;
    int mode = 0;
    std::string top;
    std::string bottom;
    std::int32_t bottomLine = 0;
    bool operator==(const ShownUnits&) const = default;
};
ShownUnits shownUnits;

bool unitsAlreadyShown(int mode)
{
    const ShownUnits now{viewFileHandle, mode, f_topUnitText, f_bottomUnitText, f_display2ndGraph};
    if (now == shownUnits) {
        return true;
    }
    shownUnits = now;
    return false;
}

}  // namespace

void setUnitTypeFile(int mode)
{
    if (viewFileHandle <= 0 || !ui::panelExists(viewFileHandle) || unitsAlreadyShown(mode)) {
        return;
    }
    std::string top = f_topUnitText;
    std::string bottom = f_bottomUnitText;
    striptopUnit(top.data());
    striptopUnit(bottom.data());
    if (mode == kViewerGraphMode) {
        for (const int control : graphview::topUnits) {
            ui::setText(viewFileHandle, control, top);
        }
        for (const int control : graphview::bottomUnits) {
            ui::setText(viewFileHandle, control, bottom);
        }
        return;
    }
    ui::setText(viewFileHandle, tableview::topUnit, top);
    if (f_display2ndGraph != 0) {
        ui::setText(viewFileHandle, tableview::bottomUnit, bottom);
    }
}

void forgetShownUnits() { shownUnits = ShownUnits{}; }
