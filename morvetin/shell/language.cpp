/*
 * Switches the program's language while it runs. Each menu callback hands its fixed row number to
 * selectLanguage, which sets whichLanguage and then has writetocfg store the row and refresh the
 * main panel and menu bar. The callbacks can be reached from the menu only after
 * registerLanguageCallbacks has bound them.
 */
#include "morvetin/shell/language.h"

#include "morvetin/model/config_image.h"
#include "morvetin/model/family.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/ui.h"

namespace {

void selectLanguage(std::uint8_t language)
{
    // Set before writetocfg runs, because the loadPan calls there are given only a panel selector
    // and no language.
    whichLanguage = language;
    writetocfg(static_cast<std::int8_t>(language));
}

void showModeText(std::int8_t language)
{
    if (!family::loaded().panels.modeText) {
        return;
    }
    // unitMode 1 selects the control text; every other value selects the monitor text.
    const int text = unitMode == 1 ? kControlText : kMonitorText;
    ui::setText(mainPanel, roleControl(mainrole::modeText), messageText(language, text));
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
    if (!patchConfigDigit(cfg::kLanguage, language)) {
        reportConfigNotStored();
    }
    loadPan(kMainPanelSelector);
    loadPan(kMenuBarSelector);
    showModeText(language);
}

void registerLanguageCallbacks()
{
    // These strings are lookup names, so a spelling such as setToItialian can change only together
    // with the resource file.
    ui::registerMenuCallback("setToEnglish", setToEnglish);
    ui::registerMenuCallback("setToTQC", setToTQC);
    ui::registerMenuCallback("setToGerman", setToGerman);
    ui::registerMenuCallback("setToFrench", setToFrench);
    ui::registerMenuCallback("setToSpanish", setToSpanish);
    ui::registerMenuCallback("setToItialian", setToItialian);
    ui::registerMenuCallback("setLanguage", setLanguage);
}
