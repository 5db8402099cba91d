#include "morvetin/shell/language.h"

#include <array>
#include <cstring>

#include "morvetin/link/helpers.h"
#include "morvetin/shell/config_image.h"
#include "morvetin/shell/localisation.h"
#include "morvetin/shell/main_panel.h"
#include "morvetin/shell/run_flags.h"
#include "morvetin/shell/shell_state.h"
#include "morvetin/shell/texts.h"
#include "platform/ui.h"

namespace {

constexpr int kVlmFamily = 2;
constexpr int kModeTextRole = 21;
constexpr int kMonitorText = 248;
constexpr int kControlText = 249;

void selectLanguage(std::uint8_t language)
{
    whichLanguage = language;
    writetocfg(static_cast<std::int8_t>(language));
}

// Patches the language byte into the stored image. When the file cannot be
// read, nothing is written and the image in memory stays as it was, so that
// no later writer takes a blank image for the family's settings.
void storeLanguage(std::int8_t language)
{
    std::array<char, kConfigImageSize> held;
    std::memcpy(held.data(), cfg_buffer, held.size());
    clearBuf(cfg_buffer, kConfigImageSize, ' ');
    if (!readConfigImage()) {
        std::memcpy(cfg_buffer, held.data(), held.size());
        return;
    }
    setCfgDigit(cfg::kLanguage, language);
    cfg_buffer[cfg::kWritten] = 0;
    writeConfigImage();
}

void showModeText(std::int8_t language)
{
    if (g_morvefor == kVlmFamily || g_morvefor >= mainPBoxID.size()) {
        return;
    }
    const int text = unitMode == 1 ? kControlText : kMonitorText;
    ui::setText(mainPanel, mainPBoxID[g_morvefor][kModeTextRole], messageText(language, text));
}

}  // namespace

void setToEnglish(int, int, int) { selectLanguage(0); }
void setToTQC(int, int, int) { selectLanguage(1); }
void setToGerman(int, int, int) { selectLanguage(2); }
void setToFrench(int, int, int) { selectLanguage(3); }
void setToSpanish(int, int, int) { selectLanguage(4); }
void setToItialian(int, int, int) { selectLanguage(5); }
void setLanguage(int, int, int) {}

void writetocfg(std::int8_t language)
{
    storeLanguage(language);
    loadPan(kMainPanelSelector);
    loadPan(kMenuBarSelector);
    showModeText(language);
}

void registerLanguageCallbacks()
{
    ui::registerMenuCallback("setToEnglish", setToEnglish);
    ui::registerMenuCallback("setToTQC", setToTQC);
    ui::registerMenuCallback("setToGerman", setToGerman);
    ui::registerMenuCallback("setToFrench", setToFrench);
    ui::registerMenuCallback("setToSpanish", setToSpanish);
    ui::registerMenuCallback("setToItialian", setToItialian);
    ui::registerMenuCallback("setLanguage", setLanguage);
}
