/*
 * Keeps two program paths in step between a panel, global fields and the configuration image, and
 * starts one of the programs on an exported file. msPath copies the fields into the panel's boxes;
 * Browse changes just a box, and the OK callback moves both boxes into the fields and then into
 * the image before it closes the panel. openInOfficeProgram reads the fields alone, so text typed
 * but not confirmed has no effect on it. The callbacks share msPathPanel and msPathPanelOpened,
 * which allow one panel at a time.
 */
#include "morvetin/certificates/office_paths.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "morvetin/model/config_image.h"
#include "morvetin/model/export_state.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/process.h"
#include "platform/ui.h"

namespace {

constexpr int kPathsPanel = 41;
constexpr int kPathsSelector = 23;
constexpr int kExcelBox = 2;
constexpr int kWordBox = 6;

constexpr const char* kBrowseFolder = "c:\\Morvetin\\data";
// Programs here carry no .EXE or .COM ending, so every file is offered.
constexpr const char* kProgramPattern = "*";
// The three captions index pMsg, while the message numbers after them index msgs, so the two
// groups cannot be swapped.
constexpr int kPathsMenuCaption = 27;
constexpr int kExcelPathCaption = 263;
constexpr int kWordPathCaption = 264;
constexpr int kExcelBrowseTitle = 213;
constexpr int kWordBrowseTitle = 215;
constexpr int kCheckExcelPath = 197;
constexpr int kExcelPathTitle = 214;
constexpr int kPathForWord = 215;

void closePathsPanel()
{
    ui::discardPanel(msPathPanel);
    msPathPanel = 0;
    msPathPanelOpened = 0;
}

void browseInto(int box, int title)
{
    const std::optional<std::string> chosen = popups::selectFile(kBrowseFolder, kProgramPattern, msgs[title], false);
    if (chosen) {
        ui::setText(msPathPanel, box, *chosen);
    }
}

// The text of `box`, blank-padded to the field, with the NUL behind it.
void takePath(int box, char (&path)[cfg::kPathSize + 1])
{
    const std::string text = ui::textValue(msPathPanel, box);
    std::memset(path, ' ', cfg::kPathSize);
    // The copy stops at the field size, so a longer text loses its end; a text of 5 characters in
    // the 100-character field leaves 95 blanks behind it.
    std::memcpy(path, text.data(), std::min<std::size_t>(text.size(), cfg::kPathSize));
    path[cfg::kPathSize] = '\0';
}

void storePaths()
{
    // The fields change before the image is patched, so openInOfficeProgram uses the new paths
    // even when the image could not be stored.
    takePath(kExcelBox, msExcelPath);
    takePath(kWordBox, msWordPath);
    const bool stored = patchConfigImage([] {
        setCfgBytes(cfg::kExcelPath, msExcelPath, cfg::kPathSize);
        setCfgBytes(cfg::kWordPath, msWordPath, cfg::kPathSize);
        resetCfgWrittenMark();
    });
    if (!stored) {
        reportConfigNotStored();
    }
}

// The stored path without the blanks (and NULs) that pad it.
std::string storedProgram(std::string_view stored)
{
    // The length 2 is given because a plain literal would end at its NUL, and the search would
    // then skip blanks alone. A field of blanks finds no end and yields an empty string, which
    // openInOfficeProgram treats as not set.
    const std::size_t end = stored.find_last_not_of(std::string_view(" \0", 2));
    return std::string(end == std::string_view::npos ? std::string_view{} : stored.substr(0, end + 1));
}

std::string notSet(const std::string& why, int setting)
{
    return textfmt::join(why, " Set \"", pMsg[setting], "\" under \"", pMsg[kPathsMenuCaption], "\".");
}

int onCommit(int event, void (*action)())
{
    if (event == ui::kEventCommit) {
        action();
    }
    return 0;
}

}  // namespace

void msPath()
{
    // A second load would overwrite the handle of the open panel, and closePathsPanel could no
    // longer discard the first one.
    if (msPathPanelOpened == 1) {
        return;
    }
    msPathPanel = ui::loadPanel(0, kPathsPanel);
    loadPan(kPathsSelector);
    ui::displayPanel(msPathPanel);
    msPathPanelOpened = 1;
    ui::setText(msPathPanel, kExcelBox, msExcelPath);
    ui::setText(msPathPanel, kWordBox, msWordPath);
}

void openInOfficeProgram(OfficeProgram program, std::string_view programFile)
{
    const bool excel = program == OfficeProgram::Excel;
    const std::string path = storedProgram(excel ? msExcelPath : msWordPath);
    const int setting = excel ? kExcelPathCaption : kWordPathCaption;
    const std::string file(programFile);
    // The lambda holds its own copies because the watch callback can run it after this function
    // has returned.
    const auto tell = [excel, file](const std::string& why) {
        popups::message(msgs[excel ? kExcelPathTitle : kWordTitle],
                        textfmt::join(msgs[excel ? kCheckExcelPath : kPathForWord], "\n", why, "\nFile written: ",
                                      files::shownPath(file)));
    };
    if (path.empty()) {
        tell(notSet("No program is set.", setting));
        return;
    }
    if (files::isOtherDrivePath(path)) {
        tell(notSet(path + " is a Windows path and counts as not set.", setting));
        return;
    }
    const process::Launch launch = process::launch(files::map(path).string(), {files::map(programFile).string()});
    if (!launch.ok()) {
        tell(launch.error);
        return;
    }
    // The message is passed to events::deliverInput instead of being shown inside the watch
    // callback; both lambdas copy what they need, since the locals are gone by then.
    process::watchEarlyEnd(launch.handle, kOfficeProgramWatch, [tell, path](int status) {
        events::deliverInput([tell, path, status] {
            tell(textfmt::join(path, " could not open the file (exit status ", std::to_string(status), ")."));
        });
    });
}

void registerOfficePathCallbacks()
{
    ui::registerMenuCallback("msPath", [](int, int, int) { msPath(); });
    ui::registerControlCallback("msExcelPathBrowse", [](int, int, int event, int, int) {
        return onCommit(event, [] { browseInto(kExcelBox, kExcelBrowseTitle); });
    });
    ui::registerControlCallback("msWordPathBrowse", [](int, int, int event, int, int) {
        return onCommit(event, [] { browseInto(kWordBox, kWordBrowseTitle); });
    });
    ui::registerControlCallback("msPathOk", [](int, int, int event, int, int) {
        return onCommit(event, [] {
            storePaths();
            closePathsPanel();
        });
    });
    ui::registerControlCallback("msPathCancel",
                                [](int, int, int event, int, int) { return onCommit(event, closePathsPanel); });
    // Closing the window acts like Cancel: the boxes are dropped without reaching the fields.
    ui::registerPanelCallback("exitmspath", [](int, int event, int, int) {
        if (event == ui::kEventClose) {
            closePathsPanel();
        }
        return 0;
    });
}
