/*
 * Shows one leak test's outcome on a panel of its own, filled from the shared leak results, which
 * must be set before `openLeakPanel` runs. Opening goes through `loadLeakPanel`, which first
 * discards a panel already loaded, so `leakResultPanel` refers to one panel at a time and
 * `leakResultPanelOpen` tells whether it is loaded.
 */
#include "morvetin/certificates/leak_result.h"

#include "morvetin/certificates/leak_record.h"
#include "morvetin/model/cert_document_state.h"
#include "morvetin/model/leak_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "platform/format.h"
#include "platform/ui.h"

// Altitude wins over velocity, and pressure is what remains when neither mode holds.
const char* leakQuantityLabel()
{
    if (leakAltitudeMode()) {
        return msgs[kAltitudeLabel];
    }
    return leakVelocityMode() ? msgs[kVelocityLabel] : pMsg[kPressureLabel];
}

void loadLeakPanel()
{
    discardLeakPanel();
    leakResultPanel = ui::loadPanel(mainPanel, kLeakResultPanelResource);
    loadPan(kLeakResultSelector);
    leakResultPanelOpen = 1;
}

void discardLeakPanel()
{
    if (leakResultPanelOpen != 0) {
        ui::discardPanel(leakResultPanel);
        // Handle and flag are cleared together, so a second call does nothing.
        leakResultPanel = 0;
        leakResultPanelOpen = 0;
    }
}

void openLeakPanel()
{
    loadLeakPanel();
    ui::setText(leakResultPanel, leakctl::startTime, timestarted);
    ui::setText(leakResultPanel, leakctl::endTime, timefinished);
    ui::setText(leakResultPanel, leakctl::duration, leakTimeDurationText);
    ui::setText(leakResultPanel, leakctl::rateTimeUnit, leakTimeTypeText);
    ui::setText(leakResultPanel, leakctl::startDate, datestarted);
    ui::setText(leakResultPanel, leakctl::endDate, datefinished);
    ui::setText(leakResultPanel, leakctl::change, leakFormatted(leakPressureChange));
    ui::setText(leakResultPanel, leakctl::startPressure, leakFormatted(leakStartPressure));
    ui::setText(leakResultPanel, leakctl::endPressure, leakFormatted(leakEndPressure));
    ui::setText(leakResultPanel, leakctl::rate, leakFormatted(leakRate));
    ui::setText(leakResultPanel, leakctl::unit, leakPressureUnit);
    // The permissible rate is formatted separately with 3 decimals, not in the leak format used
    // for the measured values.
    ui::setText(leakResultPanel, leakctl::permissibleRate, textfmt::real(testInstrumentAccuracy, 3));
    ui::setText(leakResultPanel, leakctl::verdict, leakVerdict());
    ui::setLabel(leakResultPanel, leakctl::startPressure, leakQuantityLabel());
}
