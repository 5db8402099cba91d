/*
 * Builds a calibration certificate twice in one pass, as a printable text in `printBuffer` and a
 * fixed-width record in `certBuf`, and prints it or saves both as a pair of files.
 * `startCertificateImages` comes first: it blanks both images and sets the shared positions
 * `printoffset` and `certoffset`, which the put functions then move forward. `formatlog` makes
 * those calls in page order, and that order places the fields behind the header at the offsets
 * `certrec` names. Printing and saving take the text through `certificateText`, so they need a
 * completed build.
 */
#include "morvetin/certificates/cert_document.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "morvetin/certificates/cert_common.h"
#include "morvetin/certificates/cert_params.h"
#include "morvetin/certificates/cert_results.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_document_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/control_numbers.h"
#include "morvetin/model/family.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/import_format.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/record_header.h"
#include "morvetin/shell/password.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/print.h"
#include "platform/ui.h"

namespace {

// Content that would run past the end of the image is cut there. `offset` must not be negative.
void writeAt(char* image, int offset, std::string_view content)
{
    const auto room = static_cast<std::size_t>(std::max(0, kCertImageSize - offset));
    std::memcpy(image + offset, content.data(), std::min(content.size(), room));
}

// Only shortens: content below `width` comes back unpadded, and the blanks already in the image
// fill the rest of its field.
std::string cut(std::string_view content, int width) { return std::string(content.substr(0, static_cast<std::size_t>(width))); }

bool panelLoaded(int panel) { return panel > 0 && ui::panelExists(panel); }

// The lines of an area kept in one image, each followed by `lineEnd`; the
// line ends still owed follow as bare line feeds, and the last byte
// becomes a blank.
std::string areaImage(const std::vector<std::string>& lines, std::string_view lineEnd, int lineLimit, int width)
{
    std::string area;
    for (const std::string& line : lines) {
        area += line;
        area += lineEnd;
    }
    // Needs at most `lineLimit` lines, or the unsigned subtraction wraps; `areaLines` keeps to
    // that limit.
    area.append(static_cast<std::size_t>(lineLimit) - lines.size(), '\n');
    area.resize(std::min(area.size(), static_cast<std::size_t>(width)));
    // Needs a non-empty area, which a `lineLimit` of at least 1 ensures. One line "Lab" with a
    // limit of 2 and "\n" as line end becomes "Lab\n\n", then "Lab\n ".
    area.back() = ' ';
    return area;
}

std::vector<std::string> areaLines(std::string_view text, int lineLimit)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Empty text gives no lines, while text ending in a line feed gives an empty last line when
    // the limit allows. "A\nB\nC" with a limit of 2 keeps A and B.
    while (!text.empty() && start <= text.size() && static_cast<int>(lines.size()) < lineLimit) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The unit headings: normal slots of 6 bytes with 9 and 7 blanks between
// them; altitude headings (up to "Local(ft)") in slots of 15, 13 and 9.
void putUnitHeadings()
{
    constexpr int kHeadingBoxes[3] = {datactl::readingHeading, datactl::appliedUnitHeading, datactl::errorHeading};
    const bool altitude = normalAltitudeMode();
    constexpr int kNormalSlots[3] = {15, 13, 6};
    constexpr int kAltitudeSlots[3] = {15, 13, 9};
    // Both layouts fill 44 columns of text: 7 + 15 + 13 + 9 for altitude, 10 + 15 + 13 + 6
    // otherwise. In the record they differ, 27 bytes against 18, so the rows begin at 878 in
    // altitude mode and at 869 otherwise.
    putBlanks(altitude ? 7 : 10);
    for (int i = 0; i < 3; ++i) {
        const std::string heading = panelLoaded(certDataPanel) ? firstLine(certDataPanel, kHeadingBoxes[i]) : "";
        if (altitude) {
            putField(heading, kAltitudeSlots[i], certrec::altitudeHeadingWidth);
        } else {
            putField(heading, certrec::headingWidth, certrec::headingWidth);
            // Pads the text only; the record holds the headings back to back at 851, 857 and 863.
            // The last slot needs no blanks (6 - 6).
            putBlanks(kNormalSlots[i] - certrec::headingWidth);
        }
    }
    putLineFeeds(2);
}

// Writes at absolute offsets inside the header area, below `kCertBodyStart`, and leaves
// `certoffset` alone. It has to follow `startCertificateImages`, which would blank it.
void putParameterBlock()
{
    putParameter(certrec::kind, textfmt::integer(logLeakCert), 1);
    putParameter(certrec::type, textfmt::integer(calCertType), certrec::typeWidth);
    putParameter(certrec::bottomConverted, textfmt::integer(bottomUnitsConverted), 1);
    constexpr int kReals[] = {paramsctl::outputZero, paramsctl::outputFull, paramsctl::pressureZero,
                              paramsctl::pressureFull, paramsctl::calZero,   paramsctl::calFull};
    // The order of the two control lists is the record's layout. Six reals of 8 bytes lead from 63
    // to 111 (`pointsUp`), and four counts of 4 bytes from there to 127 (`userName`).
    int offset = certrec::outputZero;
    for (int control : kReals) {
        putParameter(offset, threeDecimals(certParamsPanel, control), certrec::realWidth);
        offset += certrec::realWidth;
    }
    constexpr int kCounts[] = {paramsctl::pointsUp, paramsctl::pointsDown, paramsctl::vacuumUp, paramsctl::vacuumDown};
    for (int control : kCounts) {
        putParameter(offset, textfmt::integer(static_cast<long long>(ui::numericValue(certParamsPanel, control))),
                     certrec::countWidth);
        offset += certrec::countWidth;
    }
    putUserNameParameter(certrec::userName);
    writeAt(certBuf, certrec::version, versionEntry());
}

int secondHeadingMessage()
{
    // Altitude is tested first and wins if both modes are set.
    if (normalAltitudeMode()) {
        return 356;
    }
    return normalVelocityMode() ? 357 : 282;
}

}  // namespace

void startCertificateImages()
{
    // The blank fill goes before the file headers, which it would otherwise wipe out. Fields
    // shorter than their width rely on it for padding.
    std::memset(printBuffer, ' ', sizeof printBuffer);
    std::memset(certBuf, ' ', sizeof certBuf);
    insertfileheader(printBuffer);
    insertfileheader(certBuf);
    printoffset = kCertBodyStart;
    certoffset = kCertBodyStart;
}

// Goes to the printable text only, as do the blanks, line feeds and labels built on it; the record
// holds just field contents.
void putText(std::string_view text)
{
    writeAt(printBuffer, printoffset, text);
    printoffset += static_cast<std::int32_t>(text.size());
}

void putBlanks(int count) { putText(std::string(static_cast<std::size_t>(count), ' ')); }

void putLineFeeds(int count) { putText(std::string(static_cast<std::size_t>(std::max(0, count)), '\n')); }

void putLabel(int message, int width)
{
    const std::string_view label = msgs[message];
    putText(width == 0 ? std::string(label) : textfmt::field(label, static_cast<std::size_t>(width)));
}

// The positions move by the full widths even when `content` is short or empty, so a missing value
// never shifts the fields after it.
void putField(std::string_view content, int textWidth, int recordWidth)
{
    writeAt(printBuffer, printoffset, cut(content, textWidth));
    writeAt(certBuf, certoffset, cut(content, recordWidth));
    printoffset += textWidth;
    certoffset += recordWidth;
}

void putLineArea(std::string_view lines, int lineLimit, int width)
{
    const std::vector<std::string> kept = areaLines(lines, lineLimit);
    // The text indents each following line by three blanks, in step with the three its callers put
    // before the area; the record keeps plain line feeds.
    writeAt(printBuffer, printoffset, areaImage(kept, "\n   ", lineLimit, width));
    writeAt(certBuf, certoffset, areaImage(kept, "\n", lineLimit, width));
    printoffset += width;
    certoffset += width;
}

void putParameter(int offset, std::string_view text, int width)
{
    std::string scratch(text);
    // The NUL survives only when the text is shorter than the field: "12" in 4 bytes is stored as
    // "12", NUL and a blank, while "1234" fills the field without one.
    scratch.push_back('\0');
    scratch.resize(std::max(scratch.size(), static_cast<std::size_t>(width)), ' ');
    writeAt(certBuf, offset, cut(scratch, width));
}

void putDocumentOpening()
{
    putBlanks(5);
    // An offset of 0 gives -1 here, which `putLineFeeds` treats as none.
    putLineFeeds(certHeaderOffset - 1);
    putLabel(271, 53);
    putLabel(272, 27);
}

void putTestInstrumentDetails()
{
    putDocumentOpening();
    putLabel(273, 17);
    putField(firstLine(certPanel, certctl::serial), 20, 20);
    putBlanks(6);
    putLabel(274, 20);
    putField(firstLine(certPanel, certctl::certificateNumber), 20, 20);
    putLabel(275, 17);
    putField(firstLine(certPanel, certctl::description), 20, 20);
    putBlanks(6);
    putLabel(276, 20);
    putField(firstLine(certPanel, certctl::date), 20, 20);
    putLabel(279, 17);
    putField(firstLine(certPanel, certctl::range), 24, 24);
    putBlanks(2);
}

void putStandardDetailsAndNotes()
{
    putLabel(278, 33);
    putLabel(273, 17);
    putField(firstLine(certPanel, certctl::standardSerial), 20, 20);
    putBlanks(6);
    putLabel(277, 20);
    putField(threeDecimals(certPanel, certctl::standardAccuracy), 20, 20);
    putLabel(275, 17);
    putField(firstLine(certPanel, certctl::standardDescription), 30, 30);
    putBlanks(36);
    // Leaves 20 blank bytes in the record only: the description ends at 731, and the notes must
    // begin at 751.
    putField("", 0, 20);
    putText("\n\n   ");
    putLineArea(ui::textValue(certPanel, certctl::header), 2, certrec::notesWidth);
}

// The view has a fixed length, so bytes behind the name's NUL are copied too; `certUserName` stops
// at the NUL instead.
void putUserNameParameter(int offset) { writeAt(certBuf, offset, std::string_view(cfgCertUserName, certrec::nameWidth)); }

std::string certUserName() { return std::string(cfgCertUserName, strnlen(cfgCertUserName, sizeof cfgCertUserName)); }

void endRecordImage()
{
    certBuf[certoffset] = '\0';
    // The position now counts the NUL as part of the record's length.
    ++certoffset;
}

std::string firstLine(int panel, int control)
{
    const std::string text = ui::textValue(panel, control);
    // Without a line feed `find` returns npos, and the whole text is kept.
    return text.substr(0, text.find('\n'));
}

std::string threeDecimals(int panel, int control) { return textfmt::real(ui::numericValue(panel, control), 3); }

std::string_view versionEntry()
{
    // Taken by length so that the NUL after a four-character version is included.
    return std::string_view(family::loaded().version, certrec::versionWidth);
}

bool normalAltitudeMode()
{
    // Live data is judged by the `g_` flag, data from any other source by the `f_` flag.
    return certDataStoredReal == kCertDataLive ? g_altitude == 1 : f_altitude == 1;
}

bool normalVelocityMode()
{
    return certDataStoredReal == kCertDataLive ? g_velocity == 1 : f_velocity == 1;
}

std::string certificateText()
{
    // The 1 taken off is the closing NUL, so a builder must put exactly one such byte last in the
    // text.
    return std::string(printBuffer + kCertBodyStart, static_cast<std::size_t>(printoffset - kCertBodyStart - 1));
}

// Adds one row: 61 bytes of text and 41 of record (four values of 10 and the mark), which is
// `certrec::rowWidth`. Without the data panel the row is blank but just as long.
void getpressuredata(int readingCtrl, int appliedCtrl, int errorCtrl, int percentCtrl, int markCtrl)
{
    const bool loaded = panelLoaded(certDataPanel);
    auto value = [loaded](int control) { return loaded ? firstLine(certDataPanel, control) : std::string(); };
    constexpr int kBlanksBefore[] = {5, 6, 3, 3};
    const int valueControls[] = {readingCtrl, appliedCtrl, errorCtrl, percentCtrl};
    for (int i = 0; i < 4; ++i) {
        putBlanks(kBlanksBefore[i]);
        putField(value(valueControls[i]), certrec::valueWidth, certrec::valueWidth);
    }
    putBlanks(1);
    // `field` makes the mark exactly one character, a blank when the box is empty.
    putField(textfmt::field(value(markCtrl), 1), 1, 1);
    putText(" \n");
}

// Reordering, adding or resizing a `putField` or `putLineArea` call here or in its helpers moves
// every later field of the record, and the `certrec` offsets must then follow.
void formatlog(int mode)
{
    startCertificateImages();
    putTestInstrumentDetails();
    putLabel(277, 20);
    // The widths differ on purpose: 30 columns of text, but 20 bytes of record, from 617 to
    // `secondRange` at 637.
    putField(threeDecimals(certPanel, certctl::accuracy), 30, 20);
    putText("\n");
    putBlanks(16);
    putField(firstLine(certPanel, certctl::secondRange), 24, 24);
    putStandardDetailsAndNotes();
    putLabel(280, 18);
    putLabel(281, 60);
    putLabel(secondHeadingMessage(), 60);
    putText("\n");
    putUnitHeadings();
    // Empty rows are written as well, so the footer's place does not depend on how many points
    // were measured.
    for (const auto& row : rowid) {
        getpressuredata(row[kReadingBox], row[kAppliedBox], row[kErrorBox], row[kPercentBox], row[kMarkBox]);
    }
    putText("\n\n   ");
    putLineArea(ui::textValue(certPanel, certctl::footer), 4, certrec::footerWidth);
    putLabel(283, 21);
    putField(firstLine(certPanel, certctl::userName), 30, 30);
    putLabel(284, 16);
    putLabel(285, 41);
    putLabel(369, 0);
    putText(versionEntry());
    // The parameters exist only in the record, so a build for printing does without them.
    if (mode == kBuildForSave) {
        putParameterBlock();
    }
    // The length is given because a view made from the bare literal would end at the NUL and be
    // empty.
    putText(std::string_view("\0", 1));
    endRecordImage();
}

void printCertificateText()
{
    const std::string text = certificateText();
    // The size counts the ending NUL. `langBuffer` takes no more than it can hold, while the
    // printer gets the whole text.
    std::memcpy(langBuffer, text.c_str(), std::min(text.size() + 1, sizeof langBuffer));
    print::printText(text);
}

namespace {

constexpr std::string_view kTextExtension = ".txt";
constexpr std::string_view kRecordExtension = ".cer";

// The file of extension `own` that `typed` means, where `partner` is the
// other extension of its pair.
std::string fileOfPair(std::string_view typed, std::string_view own, std::string_view partner)
{
    const std::string extension = nameExtension(typed);
    if (extension == own) {
        return std::string(typed);
    }
    // Only the partner's extension is taken off; an unrelated one stays part of the name, so
    // "cert1.v2" becomes "cert1.v2.txt" and "cert1.v2.cer".
    if (extension == partner) {
        typed.remove_suffix(partner.size());
    }
    return std::string(typed) + std::string(own);
}

// The files on disk of the pair: its text and record under any letter
// case of their extensions.
std::vector<std::string> filesOfPair(const CertificateFiles& pair)
{
    std::vector<std::string> found;
    for (const std::string_view file : {std::string_view(pair.text), std::string_view(pair.record)}) {
        // The dot stays with the name, as `extensionSpellings` expects. `fileOfPair` has given
        // both names an extension, so a dot is always found.
        const std::size_t extensionAt = file.rfind('.') + 1;
        const std::string_view nameWithDot = file.substr(0, extensionAt);
        const std::string_view extension = file.substr(extensionAt);
        for (const std::string& spelling : extensionSpellings(nameWithDot, extension)) {
            if (files::exists(spelling)) {
                found.push_back(spelling);
            }
        }
    }
    return found;
}

}  // namespace

CertificateFiles certificateFilesNamed(std::string_view typed)
{
    return {fileOfPair(typed, kTextExtension, kRecordExtension), fileOfPair(typed, kRecordExtension, kTextExtension)};
}

std::optional<CertificateFiles> chooseCertificateFiles(int overwriteMessage)
{
    for (;;) {
        // The dialog leaves the overwrite question to this loop, which knows both files of the
        // pair and can cover them with one question.
        const std::optional<std::string> chosen =
            popups::selectFile(defaultPath, "*.txt", msgs[217], true, popups::Overwrite::callerAsks);
        if (!chosen) {
            return std::nullopt;
        }
        CertificateFiles pair = certificateFilesNamed(*chosen);
        const std::vector<std::string> old = filesOfPair(pair);
        // Answering No opens the file dialog again; only cancelling that dialog ends the loop
        // without a pair.
        if (!old.empty() && popups::confirm(msgs[166], msgs[overwriteMessage], popups::Preset::No) == 0) {
            continue;
        }
        // Nothing is written yet: an existing pair stays whole until the
        // new one replaces it.
        if (files::canReplace(pair.text) && files::canReplace(pair.record)) {
            // The two names about to be written are left out, since `replaced` lists files to be
            // removed.
            std::copy_if(old.begin(), old.end(), std::back_inserter(pair.replaced),
                         [&pair](const std::string& file) { return file != pair.text && file != pair.record; });
            return pair;
        }
        popups::message(msgs[kOpenFileTitle], withFailureReason(msgs[kOpenFileError]));
    }
}

// `recordLength` must lie within `certBuf`. It is passed explicitly because the record contains
// NULs and cannot be measured as a C string.
void writeCertificatePair(const CertificateFiles& pair, int savedTitleMessage, int recordLength)
{
    const std::string text = certificateText();
    std::memcpy(langBuffer, text.c_str(), std::min(text.size() + 1, sizeof langBuffer));
    // The text and the record are saved as a pair, both whole, before the
    // person is told so; a failed write is said so and replaces neither.
    if (!files::writeWholeTogether(
            {{pair.text, text}, {pair.record, std::string_view(certBuf, static_cast<std::size_t>(recordLength))}},
            pair.replaced)) {
        popups::message(msgs[kOpenFileTitle], withFailureReason(msgs[kOpenFileError]));
        // Leaves before the message that reports a successful save.
        return;
    }
    popups::message(msgs[savedTitleMessage], msgs[173]);
}
