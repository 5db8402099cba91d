/*
 * Leads a stored record file from the menu command to the chosen exporter. msFileCof asks for the
 * file, checks its size, suspends the timers, opens the file and shows the panel. From then on the
 * panel callbacks are in control: the selector sets msType, OK starts the Excel or Word export,
 * and Cancel ends the session. Once the timers are suspended, a refused file has to resume them,
 * while an accepted one leaves that to the end of the session.
 */
#include "morvetin/certificates/export.h"

#include <optional>
#include <string>

#include "morvetin/certificates/excel_export.h"
#include "morvetin/certificates/office_paths.h"
#include "morvetin/certificates/word_export.h"
#include "morvetin/model/export_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/record_file.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kExportPanel = 40;
constexpr int kExportSelector = 6;
constexpr int kFileNameBox = 2;

constexpr const char* kDataFolder = "c:\\Morvetin\\data";
constexpr const char* kRecordFilePattern = "*.log;*.imp;*.mon";

// Messages.
constexpr int kConversionTitle = 208;
constexpr int kChooseFileTitle = 211;

// Refuses the chosen file before the panel opens; the timers run again.
void refuseFile(int title, int text)
{
    popups::message(msgs[title], msgs[text]);
    ui::resumeTimers();
}

// Opens the chosen file with its opener; false (with the reason shown) when
// it is no record file or holds no record.
bool openChosenFile(long long size)
{
    const int kind = fileKindByName(msMorveFileName, false);
    if (kind == 0) {
        refuseFile(kFileExtensionTitle, kInvalidExtension);
        return false;
    }
    // The record count tested next is that of the file just opened, so the opener has to run
    // before the test.
    openByKind(kind, msMorveFileName, size);
    // A count below zero is a file shorter than its header: nothing to export.
    if (numberOfRecords <= 0) {
        refuseFile(kConversionTitle, kFileEmpty);
        return false;
    }
    return true;
}

void showExportPanel()
{
    // Makes msFileCof return at once while an export is in progress.
    displayMsPanel = 1;
    msFileConvertPanel = ui::loadPanel(mainPanel, kExportPanel);
    loadPan(kExportSelector);
    ui::displayPanel(msFileConvertPanel);
    ui::setText(msFileConvertPanel, kFileNameBox, msMorveFileName);
}

int msTypeSelect(int panel, int control, int event, int, int)
{
    if (event == ui::kEventCommit) {
        msType = static_cast<std::int32_t>(ui::numericValue(panel, control));
    }
    return 0;
}

int msFileConvertCancel(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        endExportSession();
    }
    return 0;
}

int msFileConvertOk(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    // Any type other than kExportToExcel goes to Word. The exporters end the session themselves,
    // so nothing is closed here.
    return msType == kExportToExcel ? exportToExcel() : exportToWord();
}

}  // namespace

void msFileCof()
{
    if (displayMsPanel == 1) {
        return;
    }
    // Sets the type before the panel exists, so OK exports to Excel if the selector is never
    // touched.
    msType = kExportToExcel;
    const std::optional<std::string> chosen =
        popups::selectFile(kDataFolder, kRecordFilePattern, msgs[kChooseFileTitle], false);
    if (!chosen) {
        return;
    }
    msMorveFileName = *chosen;
    const long long size = files::size(msMorveFileName);
    if (size < 0) {
        popups::message(msgs[kFileErrorTitle], msgs[kCannotGetSize]);
        return;
    }
    // Suspended only after the dialog and the size check, whose early returns therefore have
    // nothing to undo. If openChosenFile fails, refuseFile has already resumed the timers.
    ui::suspendTimers();
    if (openChosenFile(size)) {
        showExportPanel();
    }
}

void registerExportCallbacks()
{
    ui::registerMenuCallback("msFileCof", [](int, int, int) { msFileCof(); });
    ui::registerControlCallback("msTypeSelect", msTypeSelect);
    ui::registerControlCallback("msFileConvertOk", msFileConvertOk);
    ui::registerControlCallback("msFileConvertCancel", msFileConvertCancel);
    registerOfficePathCallbacks();
}
