/*
 * Decides whether closing a panel would lose typed work, from the change state the ui keeps per
 * panel and the certificate's readings.
 */
#include "morvetin/certificates/typed_entries.h"

#include <algorithm>
#include <iterator>

#include "morvetin/model/cert_state.h"
#include "morvetin/model/panel_handles.h"
#include "platform/ui.h"

namespace {

// A handle of 0 or a panel that no longer exists counts as unchanged.
bool changed(int panel) { return panel != 0 && ui::panelExists(panel) && ui::changedByPerson(panel); }

bool readingTaken()
{
    return std::any_of(std::begin(certReadingTaken), std::end(certReadingTaken), [](auto taken) { return taken != 0; });
}

}  // namespace

bool closeDropsEntries(int panel)
{
    if (panel == 0) {
        return false;
    }
    if (panel == certPanel) {
        return changed(certPanel) || changed(certDataPanel) || changed(certParamsPanel) || readingTaken();
    }
    const bool entryPanel = panel == calPanel || panel == certParamsPanel;
    return entryPanel && changed(panel);
}
