#include "morvetin/app/shutdown.h"

#include <cstdint>

#include "morvetin/app/startup.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/records/session_file.h"
#include "morvetin/records/web_bridge.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {

// Stops the timers and closes the port when an instrument is online; the
// orderly quit hangs up a modem line first.
void closePortWhenOnline(bool hangUpModem)
{
    if (unitOnline == 0) {
        return;
    }
    ui::suspendTimers();
    if (hangUpModem) {
        checkmodemstatus();
    }
    comsStatus = serial::close(comsport);
}

void writeOwnCfg()
{
    if (!files::writeWhole(kOwnCfgPath, files::Bytes{static_cast<std::uint8_t>('0' + g_morvefor), 0})) {
        reportConfigNotStored();
    }
}

void endWebBridge()
{
    if (g_ddeOn != 0) {
        stopWebBridge();
    }
}

}  // namespace

// Counts are stored as whole numbers, cut toward zero. A missing file is
// not created; a file that is there and cannot be written is reported.
void storeOverloadHistory()
{
    const bool stored = patchConfigImage([] {
        for (int i = 0; i < kAlmoOverloadSlots; ++i) {
            const int slot = cfg::kOverloadSlotStride * i;
            setCfgInt32(cfg::kOverloadSerials + slot, g_almoOverLoads[i].serial);
            setCfgInt32(cfg::kOverloadCounts + slot, static_cast<std::int32_t>(g_almoOverLoads[i].count));
        }
        setCfgDigit(cfg::kOverloadSlotAssigned, g_almocfgIndexAt);
        resetCfgWrittenMark();
    });
    if (!stored && files::exists(configFileName())) {
        reportConfigNotStored();
    }
}

int Quit_Pressed(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        closeshop();
    }
    return 0;
}

int closeall(int, int event, int, int)
{
    if (event == ui::kEventClose) {
        closeshop();
    }
    return 0;
}

int exitall(int, int event, int, int)
{
    if (event == ui::kEventClose) {
        quitall();
    }
    return 0;
}

// A log the person has not saved never takes the place of a file they had,
// and its records are kept for the next start.
void closeshop()
{
    keepSessionRecordsForNextStart();
    closePortWhenOnline(true);
    ui::discardPanel(mainPanel);
    writeOwnCfg();
    family::loadedDriver().online.atQuit();
    endWebBridge();
    events::quit(0);
}

// The web bridge is ended here too: nothing else would end it once this
// program is gone.
void quitall()
{
    keepSessionRecordsForNextStart();
    closePortWhenOnline(false);
    ui::discardPanel(mainPanel);
    endWebBridge();
    events::quit(0);
}

void registerShutdownCallbacks()
{
    ui::registerControlCallback("Quit_Pressed", Quit_Pressed);
    ui::registerPanelCallback("closeall", closeall);
    ui::registerPanelCallback("exitall", exitall);
}
