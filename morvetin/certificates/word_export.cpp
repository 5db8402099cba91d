/*
 * Exports a log, import or monitor file as plain text under a .doc name and opens it in Word.
 * exportToWord checks the file type and record count, getWordData builds the text, and the session
 * is ended once the write was tried. Records pass one at a time through the shared readBuffer, so
 * the line and time helpers describe whichever record readCleanRecord fetched last.
 */
#include "morvetin/certificates/word_export.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "morvetin/certificates/export_data.h"
#include "morvetin/certificates/export_session.h"
#include "morvetin/certificates/office_paths.h"
#include "morvetin/link/display_text.h"
#include "morvetin/model/export_state.h"
#include "morvetin/model/family.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/record_layout.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"

namespace {

// Messages.
constexpr int kSavedAsDoc = 207;

constexpr int kMarkedBytes = 32;  // the text of a first-half import record
constexpr char kMark = '\x11';

// A view into readBuffer, valid only until the next record is read; bytesAt and wordAt return
// copies.
std::string_view recordBytes() { return std::string_view(readBuffer, kExportRecordBytes); }
std::string bytesAt(int from, int length) { return std::string(recordBytes().substr(from, length)); }
std::string wordAt(int from, std::size_t width)
{
    return textfmt::scanWord(recordBytes().substr(static_cast<std::size_t>(from)), width).value_or("");
}

// Reads record `index` cleaned of the instrument's display codes.
void readCleanRecord(int index)
{
    readExportRecord(msMorveFileName, index);
    extractSDis(0, kExportRecordBytes, readBuffer);
}

// ---- the lines of the records ----

const family::Row& fileRow() { return family::of(f_instrumentID); }

// The pieces of a record's line in the file's document.
std::span<const family::Export::Piece> linePieces()
{
    const family::Export& layout = fileRow().exportLayout;
    if (g_fileType == kMonFile) {
        return layout.monLine;
    }
    return g_fileType == kLogFile ? layout.logLine : layout.importLine;
}

// The line of the record in `readBuffer`.
std::string recordLine()
{
    // The family's table names the byte ranges to print. A separator of 0 means the next piece
    // follows directly.
    std::string line;
    for (const family::Export::Piece& piece : linePieces()) {
        line += bytesAt(piece.from, piece.length);
        if (piece.separator != 0) {
            line += piece.separator;
        }
    }
    return line + "\n";
}

// A record of the first half of a 'C' import: its time and date digits and
// its text up to the first mark byte.
std::string firstHalfImportLine()
{
    std::string text = bytesAt(20, kMarkedBytes);
    const std::size_t mark = text.find(kMark);
    if (mark != std::string::npos) {
        // Blanks instead of cutting, so the line keeps its 12 + 32 characters wherever the mark
        // stands.
        std::fill(text.begin() + static_cast<long>(mark), text.end(), ' ');
    }
    return bytesAt(6, 12) + text + "\n";
}

// ---- start and end lines ----

struct TimeAndDate {
    std::string time;
    std::string date;
};

// The stored time and date of the record in `readBuffer`.
TimeAndDate storedTimeAndDate()
{
    const family::Row& row = fileRow();
    if (g_fileType == kImpFile || row.readout == family::Readout::display) {
        const family::StoredRecord& stored = g_fileType == kImpFile ? row.records.importFile : row.records.logFile;
        return {wordAt(stored.time, static_cast<std::size_t>(stored.timeWidth)),
                wordAt(stored.date, static_cast<std::size_t>(stored.dateWidth))};
    }
    // With "12:34:56" at 39 and "31/12/2024" at 48 this gives "123456" and "311224"; position 56
    // skips the century.
    return {bytesAt(39, 2) + bytesAt(42, 2) + bytesAt(45, 2), bytesAt(48, 2) + bytesAt(51, 2) + bytesAt(56, 2)};
}

// Joins three two-digit groups: "311224" with '/' and "20" becomes "31/12/2024". Groups missing
// from short input come out as two blanks, since substr would throw when started past the end.
std::string pairs(std::string_view digits, char separator, std::string_view century)
{
    const auto part = [digits](std::size_t from) {
        return textfmt::field(from < digits.size() ? digits.substr(from, 2) : "", 2);
    };
    return textfmt::join(part(0), separator, part(2), separator, century, part(4));
}

std::string timeText(const std::string& stored)
{
    return fileRow().exportLayout.timeAsText ? textfmt::field(stored, 8) : pairs(stored, ':', "");
}

std::string timeLine(int label, const TimeAndDate& at)
{
    return textfmt::join(msgs[label], " ", timeText(at.time), " ", pairs(at.date, '/', "20"), "\n");
}

// A monitor file's start or end from its header: the date gets its slashes.
std::string monitorLine(int label, const char* time, const char* date)
{
    // Padding to 10 characters guarantees that positions 2 and 5 exist, even for an empty date.
    std::string slashed = textfmt::field(std::string_view(date, strnlen(date, 10)), 10);
    slashed[2] = '/';
    slashed[5] = '/';
    return textfmt::join(msgs[label], " ", textfmt::field(std::string_view(time, strnlen(time, 8)), 8), " ", slashed,
                         "\n");
}

void copyInto(char* target, const std::string& text)
{
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(kFileTextSize - 1));
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

std::string headerLines()
{
    // The serial numbers are read with a length limit, so an array filled to its end without a
    // terminator is not overrun.
    const std::size_t serialWidth = exportedSerialWidth();
    const std::string_view serial(f_instrumentserialno, strnlen(f_instrumentserialno, kFileTextSize));
    return textfmt::join(msgs[kFileNameLabel], msMorveFileName, "\n", textfmt::field(serial, serialWidth), "\n",
                         std::string_view(f_pmserialno, strnlen(f_pmserialno, kFileTextSize)), "\n");
}

// Swaps the last three characters, so "run.log" becomes "run.doc"; the name must end in a
// three-letter extension.
std::string docPathOf(const std::string& recordFile)
{
    return recordFile.substr(0, recordFile.size() - std::min<std::size_t>(3, recordFile.size())) + "doc";
}

}  // namespace

// Builds the header, the start and end lines and one line per record. At least one record is
// needed, because the last one is read first.
std::string getWordData()
{
    const int count = exportedRecordCount();
    std::string text = headerLines();
    if (g_fileType == kMonFile) {
        text += monitorLine(kStartTimeDate, f_timestarted, f_datestarted);
        text += monitorLine(kEndTimeDate, f_timefinished, f_datefinished);
    }
    // In a half import the data starts in the middle: with 10 records, 0 to 4 are first-half lines
    // and the start and end lines come before record 5.
    const int firstData = isHalfImport() ? count / 2 : 0;
    // The last record is fetched ahead of the loop because its time is printed before the data;
    // the loop then overwrites readBuffer.
    readCleanRecord(count - 1);
    const TimeAndDate last = storedTimeAndDate();
    for (int i = 0; i < count; ++i) {
        readCleanRecord(i);
        if (g_fileType != kMonFile && i == firstData) {
            text += timeLine(kStartTimeDate, storedTimeAndDate());
            text += timeLine(kEndTimeDate, last);
        }
        text += isHalfImport() && i < firstData ? firstHalfImportLine() : recordLine();
    }
    if (g_fileType != kMonFile) {
        copyInto(f_timestarted, last.time);
        copyInto(f_datestarted, last.date);
    }
    msIndex = static_cast<std::int32_t>(text.size());
    return text;
}

// Returns 1 when the file type or record count rules the export out, and 0 once an export was
// tried, even if writing failed.
int exportToWord()
{
    if (g_fileType != kLogFile && g_fileType != kImpFile && g_fileType != kMonFile) {
        popups::message("Word Convert ", "Invalid Extension");
        return 1;
    }
    if (numberOfRecords <= 0) {
        popups::message("Word convert", "No records found ");
        return 1;
    }
    const std::string text = getWordData();
    // The name may change only after the text is built, because the records are read through
    // msMorveFileName. From here on it names the .doc file.
    msMorveFileName = docPathOf(msMorveFileName);
    // A word processor here reads plain text as UTF-8.
    if (!files::writeWholeUtf8(msMorveFileName, text)) {
        popups::message(msgs[kWordTitle], withFailureReason(msgs[kOpenFileError]));
        endExportSession();
        return 0;
    }
    popups::message(msgs[kWordTitle], textfmt::join(msgs[kSavedAsDoc], "\n", files::shownPath(msMorveFileName)));
    openInOfficeProgram(OfficeProgram::Word, msMorveFileName);
    endExportSession();
    return 0;
}
