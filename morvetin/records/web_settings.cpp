/*
 * Carries the publishing settings between the panel, the globals in use and the configuration
 * image, then makes the running bridge match them. The panel is filled from the globals when it
 * opens. On OK the entries are checked, stored in the image, and only then is publishing switched
 * and the panel closed; a step that fails ends the sequence with the panel still open. `webP` is
 * valid only while `webPOpen` is 1.
 */
#include "morvetin/records/web_settings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "morvetin/model/config_image.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/publish_record.h"
#include "morvetin/records/web_bridge.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kWebPanelResource = 29;
constexpr int kWebPanelSelector = 29;

// Controls of the settings panel.
namespace webpanel {
constexpr int address = 3;
constexpr int password = 4;
constexpr int uploadInterval = 5;
constexpr int status = 6;
constexpr int refreshHours = 8;
constexpr int refreshMinutes = 9;
constexpr int refreshSeconds = 10;
constexpr int webRecords = 11;
}  // namespace webpanel

constexpr int kShortestRefresh = 15;  // seconds
// One less than the declared size, which leaves room for the terminating NUL.
constexpr std::size_t kAddressLength = kWebAddressSize - 1;
constexpr std::size_t kPasswordLength = kWebPasswordSize - 1;

void fillPanel()
{
    ui::setText(webP, webpanel::address, g_int_Address);
    ui::setText(webP, webpanel::password, g_int_Password);
    ui::setValue(webP, webpanel::uploadInterval, g_int_DataUpRate);
    // The ring position is the setting itself: 0 is off, 1 is on.
    ui::setRingIndex(webP, webpanel::status, g_int_Status);
    ui::setValue(webP, webpanel::refreshHours, g_int_webRefreshRate_h);
    ui::setValue(webP, webpanel::refreshMinutes, g_int_webRefreshRate_m);
    ui::setValue(webP, webpanel::refreshSeconds, g_int_webRefreshRate_s);
    ui::setValue(webP, webpanel::webRecords, g_int_webRecords);
}

// The cast drops a fraction: 2.9 becomes 2.
std::int32_t integerOf(int control) { return static_cast<std::int32_t>(ui::numericValue(webP, control)); }

// The first line of a text control, cut to the setting's size.
std::string firstLine(int control, std::size_t maxLength)
{
    const std::string text = ui::textValue(webP, control);
    // Without a line break find gives the largest size value, so the minimum falls back to
    // `maxLength`. "abc\ndef" gives "abc"; a text that starts with a line break gives an empty
    // string, which entriesAccepted treats as missing.
    return text.substr(0, std::min(text.find('\n'), maxLength));
}

void takeRefreshAndStatus()
{
    g_int_webRefreshRate_h = integerOf(webpanel::refreshHours);
    g_int_webRefreshRate_m = integerOf(webpanel::refreshMinutes);
    g_int_webRefreshRate_s = integerOf(webpanel::refreshSeconds);
    g_int_Status = ui::ringIndex(webP, webpanel::status);
}

// With publishing on, the address, the password and a refresh rate of at
// least 15 seconds are needed. False after telling what is missing.
bool entriesAccepted()
{
    // With publishing off nothing is checked, so it can be switched off even with an empty address
    // or password.
    if (g_int_Status != 1) {
        return true;
    }
    if (firstLine(webpanel::address, kAddressLength).empty()) {
        popups::message("Update Interent", "Please Enter address");
        return false;
    }
    if (firstLine(webpanel::password, kPasswordLength).empty()) {
        popups::message("Update Interent", "Please Enter Password");
        return false;
    }
    // The 64-bit factors keep large hour counts from overflowing. 0 h 0 min 14 s gives 14 and is
    // refused; 0 h 1 min 0 s gives 60 and passes.
    const long long refresh =
        g_int_webRefreshRate_h * 3600LL + g_int_webRefreshRate_m * 60LL + g_int_webRefreshRate_s;
    if (refresh < kShortestRefresh) {
        popups::message("Update Refresh Interent rate ", "Minimun is 15 seconds");
        return false;
    }
    return true;
}

void keepSetting(char* setting, std::size_t size, const std::string& text)
{
    // The zero fill removes the tail of a longer earlier text and supplies the NUL, since the copy
    // brings none. `text` must be shorter than `size`; the callers ensure this by cutting with
    // firstLine.
    std::memset(setting, 0, size);
    std::memcpy(setting, text.data(), text.size());
}

// Takes the panel's entries into the settings and writes them into the
// configuration image being patched.
void storeEntries()
{
    keepSetting(g_int_Address, sizeof g_int_Address, firstLine(webpanel::address, kAddressLength));
    // Written from the global just filled, so the image and the setting in use hold the same
    // shortened text.
    setCfgText(cfg::kWebAddress, cfg::kWebAddressSize, g_int_Address);
    keepSetting(g_int_Password, sizeof g_int_Password, firstLine(webpanel::password, kPasswordLength));
    setCfgText(cfg::kWebPassword, cfg::kWebPasswordSize, g_int_Password);
    // The upload interval is kept as a real number, so it bypasses integerOf and its fraction
    // survives.
    g_int_DataUpRate = ui::numericValue(webP, webpanel::uploadInterval);
    setCfgRealText(cfg::kUploadInterval, g_int_DataUpRate);
    setCfgByte(cfg::kWebOn, ui::ringIndex(webP, webpanel::status));
    setCfgIntegerText(cfg::kRefreshHours, g_int_webRefreshRate_h);
    setCfgIntegerText(cfg::kRefreshMinutes, g_int_webRefreshRate_m);
    setCfgIntegerText(cfg::kRefreshSeconds, g_int_webRefreshRate_s);
    g_int_webRecords = integerOf(webpanel::webRecords);
    setCfgIntegerText(cfg::kWebRecords, g_int_webRecords);
}

// Starts or stops the server, tellux and the upload timer when publishing
// was switched.
void switchPublishing()
{
    // Compares the wanted state with the running one, so saving other settings while publishing
    // stays on does not restart tellux.
    if (g_int_Status == 1 && g_ddeOn == 0) {
        startWebBridge();
        // startWebBridge leaves `g_ddeOn` at 0 when no tellux starts; the upload timer then stays
        // as it was.
        if (g_ddeOn == 1) {
            setUploadTimer(true);
        }
    } else if (g_int_Status == 0 && g_ddeOn == 1) {
        stopWebBridge();
        setUploadTimer(false);
    }
}

void showPublishingOnline()
{
    // Needs a unit online as well as a running bridge, so after a failed start the main panel does
    // not report publishing as active.
    if (unitOnline == 0 || g_int_Status != 1 || g_ddeOn != 1) {
        return;
    }
    // Also reached when switchPublishing had nothing to change, so the timer is set on here in
    // that case too.
    setUploadTimer(true);
    ui::setVisible(mainPanel, roleControl(mainrole::webStatus), true);
    ui::setText(mainPanel, roleControl(mainrole::webStatus), pMsg[kInternetActive]);
}

void closeWebPanel()
{
    ui::discardPanel(webP);
    webPOpen = 0;
}

}  // namespace

void setup_Internet(int, int, int)
{
    // A second load would overwrite `webP` and lose the handle of the panel already open.
    if (webPOpen == 1) {
        ui::setActivePanel(webP);
        return;
    }
    webP = ui::loadPanel(0, kWebPanelResource);
    loadPan(kWebPanelSelector);
    ui::displayPanel(webP);
    webPOpen = 1;
    fillPanel();
}

int update_webCfg(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // Must come before the check and the switching, which read the status and the refresh rate
    // from the globals and not from the panel.
    takeRefreshAndStatus();
    if (!entriesAccepted()) {
        return 1;
    }
    // storeEntries is handed over to run on the image while it is being patched. On failure the
    // server, tellux and the timer are left alone.
    if (!patchConfigImage(storeEntries)) {
        reportConfigNotStored();
        return 1;
    }
    switchPublishing();
    showPublishingOnline();
    closeWebPanel();
    return 0;
}

int exit_Internet(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        // Leaves without reading the entries, so what was typed is dropped.
        closeWebPanel();
    }
    return 0;
}

int exitinternet(int, int event, int, int)
{
    if (event == ui::kEventClose) {
        closeWebPanel();
    }
    return 0;
}

void registerWebCallbacks()
{
    // The panels find their callbacks by these strings, so renaming a function must not change its
    // string here.
    ui::registerMenuCallback("setup_Internet", setup_Internet);
    ui::registerControlCallback("update_webCfg", update_webCfg);
    ui::registerControlCallback("exit_Internet", exit_Internet);
    ui::registerPanelCallback("exitinternet", exitinternet);
    ui::registerControlCallback("upDateInt", upDateInt);
}
