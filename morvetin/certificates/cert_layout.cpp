/*
 * Two panels edit the certificate's header and footer texts and its page offset. A menu callback
 * loads its panel and fills it from the values in memory; the Update or Apply callback trims or
 * clamps the input and writes it through patchConfigImage. Each panel has a handle and an open
 * flag that change together: the flag stops a second load, and the close helpers clear it so that
 * the menu command can load the panel again.
 */
#include "morvetin/certificates/cert_layout.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "morvetin/model/config_image.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/localisation.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/procedure_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kHeaderFooterResource = 7;
constexpr int kHeaderFooterSelector = 26;
constexpr int kLayoutResource = 31;
constexpr int kLayoutSelector = 4;

namespace hfctl {
constexpr int header = 2;
constexpr int footer = 3;
constexpr int insertHeader = 5;
constexpr int insertFooter = 6;
}  // namespace hfctl
constexpr int kOffsetControl = 2;

constexpr int kHeaderLines = 2;
constexpr int kFooterLines = 4;
constexpr int kLargestOffset = 10;

constexpr int kOffsetTitle = 219;
constexpr int kOffsetUpdated = 220;

std::int8_t checkBox(int control) { return ui::numericValue(certHFP, control) != 0 ? 1 : 0; }

// A field of `size` bytes: blanks with the text and its NUL at the start.
std::string fieldBytes(const std::string& text, int size)
{
    // The text must be shorter than `size`, which joinedLines ensures by cutting to size - 1. With
    // size 8, "abc" gives those three bytes, a NUL and four blanks, so a save overwrites the whole
    // field.
    std::string bytes(static_cast<std::size_t>(size), ' ');
    bytes.replace(0, text.size(), text);
    bytes[text.size()] = '\0';
    return bytes;
}

void closeHeaderFooter()
{
    ui::discardPanel(certHFP);
    certHFPOpen = 0;
}

void closeLayout()
{
    ui::discardPanel(certLayoutPanel);
    certLayoutPanelOpen = 0;
}

bool committed(int event) { return event == ui::kEventCommit; }

}  // namespace

std::string joinedLines(const std::string& text, int maxLines, int fieldSize)
{
    std::string joined;
    std::size_t start = 0;
    // A start equal to the text's length still counts as a line, an empty one, so "a\n" keeps its
    // line feed when two lines are allowed. After a last line without a line feed, start passes
    // the length and the loop ends. "a\nb\nc" with two lines gives "a\nb".
    for (int line = 0; line < maxLines && start <= text.size(); ++line) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (line > 0) {
            joined += '\n';
        }
        joined += text.substr(start, end - start);
        start = end + 1;
    }
    joined.resize(std::min(joined.size(), static_cast<std::size_t>(fieldSize - 1)));
    return joined;
}

void certHeaderFooter(int, int, int)
{
    // Loading again would overwrite the handle of the open panel, so that panel is only made
    // active.
    if (certHFPOpen == 1) {
        ui::setActivePanel(certHFP);
        return;
    }
    certHFP = ui::loadPanel(0, kHeaderFooterResource);
    loadPan(kHeaderFooterSelector);
    ui::displayPanel(certHFP);
    certHFPOpen = 1;
    ui::setText(certHFP, hfctl::header, g_headerText);
    ui::setValue(certHFP, hfctl::insertHeader, g_insertHeader);
    ui::setText(certHFP, hfctl::footer, g_footerText);
    ui::setValue(certHFP, hfctl::insertFooter, g_insertFooter);
}

int certHFUpdate(int, int, int event, int, int)
{
    if (!committed(event)) {
        return 0;
    }
    g_insertHeader = g_insertFooter = 0;
    g_insertHeader = checkBox(hfctl::insertHeader);
    const std::string headerText = ui::textValue(certHFP, hfctl::header);
    // Each text is required even when its insert switch is off. The refusal returns before the
    // patch, so the file is unchanged and the panel stays open for another try.
    if (headerText.empty()) {
        popups::message("Save Header", "No text entered ");
        return 1;
    }
    const std::string header = fieldBytes(joinedLines(headerText, kHeaderLines, cfg::kHeaderTextSize), cfg::kHeaderTextSize);
    g_insertFooter = checkBox(hfctl::insertFooter);
    const std::string footerText = ui::textValue(certHFP, hfctl::footer);
    if (footerText.empty()) {
        popups::message("Footer", "No text entered");
        return 1;
    }
    const std::string footer = fieldBytes(joinedLines(footerText, kFooterLines, cfg::kFooterTextSize), cfg::kFooterTextSize);
    // Switches and texts go through one patch, after both texts have been checked, so a refused
    // footer cannot leave a new header in the file.
    const bool stored = patchConfigImage([&] {
        setCfgByte(cfg::kInsertHeader, g_insertHeader);
        setCfgBytes(cfg::kHeaderText, header.data(), static_cast<int>(header.size()));
        setCfgByte(cfg::kInsertFooter, g_insertFooter);
        setCfgBytes(cfg::kFooterText, footer.data(), static_cast<int>(footer.size()));
        resetCfgWrittenMark();
    });
    if (!stored) {
        popups::message("Open configuration File", "Could not open file ");
        return 1;
    }
    if (g_insertHeader == 1) {
        // The copy ends at the NUL placed by fieldBytes, so the padding blanks stay out and at
        // most the field's size is written, NUL included.
        std::strcpy(g_headerText, header.c_str());
    }
    if (g_insertFooter == 1) {
        std::strcpy(g_footerText, footer.c_str());
    }
    popups::message("Update Header/Footer", "Done");
    closeHeaderFooter();
    return 0;
}

int exitCertHF(int, int, int event, int, int)
{
    if (committed(event)) {
        closeHeaderFooter();
    }
    return 0;
}

int exitcerthf(int, int event, int, int)
{
    if (event == ui::kEventClose) {
        closeHeaderFooter();
    }
    return 0;
}

void certLayout(int, int, int)
{
    if (certLayoutPanelOpen == 1) {
        return;
    }
    certLayoutPanel = ui::loadPanel(0, kLayoutResource);
    loadPan(kLayoutSelector);
    ui::setValue(certLayoutPanel, kOffsetControl, certHeaderOffset);
    ui::displayPanel(certLayoutPanel);
    certLayoutPanelOpen = 1;
}

int setPageOffset(int, int, int event, int, int)
{
    if (!committed(event)) {
        return 0;
    }
    const int offset = static_cast<int>(ui::numericValue(certLayoutPanel, kOffsetControl));
    // Clamping makes the value fit a signed byte: 14 becomes 10 and -3 becomes 0. It is assigned
    // before the patch because the lambda reads it from this variable.
    certHeaderOffset = static_cast<std::int8_t>(std::clamp(offset, 0, kLargestOffset));
    const bool stored = patchConfigImage([] {
        setCfgByte(cfg::kPageOffset, certHeaderOffset);
        resetCfgWrittenMark();
    });
    if (stored) {
        popups::message(msgs[kOffsetTitle], msgs[kOffsetUpdated]);
    } else {
        popups::message(msgs[kOpenFileTitle], withFailureReason(msgs[kOpenFileError]));
    }
    // The panel closes whether or not the file was written, and the new offset stays in use in
    // memory either way.
    closeLayout();
    return 0;
}

int cancelPageOffset(int, int, int event, int, int)
{
    if (committed(event)) {
        closeLayout();
    }
    return 0;
}

int exitpageoffset(int, int event, int, int)
{
    if (event == ui::kEventClose) {
        closeLayout();
    }
    return 0;
}

void registerCertLayoutCallbacks()
{
    ui::registerMenuCallback("certHeaderFooter", certHeaderFooter);
    ui::registerMenuCallback("certLayout", certLayout);
    ui::registerControlCallback("certHFUpdate", certHFUpdate);
    // This name and the next differ only in case. The first handles the Cancel button's commit,
    // the second the panel's close event, and their signatures differ.
    ui::registerControlCallback("exitCertHF", exitCertHF);
    ui::registerPanelCallback("exitcerthf", exitcerthf);
    ui::registerControlCallback("setPageOffset", setPageOffset);
    ui::registerControlCallback("cancelPageOffset", cancelPageOffset);
    ui::registerPanelCallback("exitpageoffset", exitpageoffset);
}
