/*
 * Turns a record file picked in a popup into one printable text, or removes a picked file after a
 * confirmation. Printing goes from the popup through a size check and the kind told by the name; a
 * calibration procedure goes to the installed listing maker, and other kinds are opened first and
 * then listed. The listing is the path, the header lines and one block per record, each record
 * being read into readBuffer and formatted from a copy. The layout is looked up by f_instrumentID,
 * so that must be set from the file's header before any header line or record block is built.
 */
#include "morvetin/records/file_listing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "morvetin/link/display_text.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/record_layout.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/print.h"
#include "platform/ui.h"

namespace {

constexpr const char* kRecordFilePattern = "*.log;*.imp;*.mon";
// The most bytes of a procedure file that printProcedure reads; a longer file is listed from its
// first 20000 bytes.
constexpr std::size_t kProcedureFileSize = 20000;
// The listing fits the buffer it is printed from, NUL included.
constexpr std::size_t kListingLimit = kMonitorBufferSize - 1;

// Messages.
constexpr int kDeleteFileTitle = 101;
constexpr int kTimeStarted = 105;
constexpr int kTimeFinished = 106;
constexpr int kListingPrintTitle = 108;
// Both captions are brought to this width, so that the start and finish times stand in one column
// whatever the length of the message texts.
constexpr std::size_t kCaptionWidth = 15;

// The function object lives inside the accessor so that it is constructed on first use; a call of
// setProcedureListing during static initialisation then still finds it ready.
ProcedureListing& procedureListing()
{
    static ProcedureListing listing;
    return listing;
}

// Bytes a..b of a header or record as they stand; a NUL would end the
// printed text early, so it prints as a blank.
class ListedBytes {
public:
    explicit ListedBytes(const char* bytes) : bytes_(bytes) {}
    std::string range(int a, int b) const
    {
        // Both ends are included, so range(6, 18) gives 13 characters. Nothing is checked against
        // the buffer's size, so the offsets must lie inside it.
        std::string text(bytes_ + a, bytes_ + b + 1);
        std::replace(text.begin(), text.end(), '\0', ' ');
        return text;
    }
    // The range with byte `k` replaced by a line feed.
    std::string range(int a, int b, int k) const
    {
        std::string text = range(a, b);
        // Like a and b, k counts from the start of the record and must lie between them: range(10,
        // 20, 15) changes text[5].
        text[static_cast<std::size_t>(k - a)] = '\n';
        return text;
    }

private:
    const char* bytes_;
};

// ---- header lines ----

std::string startedAndFinished(const ListedBytes& h)
{
    using monlayout::dateTimeLength;
    using monlayout::timeLength;
    // Each end offset is start + length - 1 because range includes its last byte.
    return textfmt::join(textfmt::field(msgs[kTimeStarted], kCaptionWidth),
                         h.range(monlayout::startTime, monlayout::startTime + timeLength - 1), " ",
                         h.range(monlayout::startDate, monlayout::startDate + dateTimeLength - 1), "\n",
                         textfmt::field(msgs[kTimeFinished], kCaptionWidth),
                         h.range(monlayout::endTime, monlayout::endTime + timeLength - 1), " ",
                         h.range(monlayout::endDate, monlayout::endDate + dateTimeLength - 1), "\n");
}

std::string serialLines(const ListedBytes& h, int first, int second, int length)
{
    return textfmt::join(h.range(first, first + length - 1), "\n", h.range(second, second + length - 1), "\n");
}

constexpr int kSerialLength = 13;

// Gives the lines between the path and the first record block. A kind that is neither .log nor
// .imp is taken as .mon and left to the family's driver.
std::string headerLines(const char* header, int kind)
{
    const ListedBytes h(header);
    if (kind == kLogFile) {
        return family::of(f_instrumentID).readout == family::Readout::display
                   ? serialLines(h, loglayout::instrumentSerial, loglayout::moduleSerial, kSerialLength)
                   : serialLines(h, commonheader::serial, loglayout::unitSerial, kSerialLength);
    }
    if (kind == kImpFile) {
        return serialLines(h, commonheader::serial, implayout::moduleSerial, kSerialLength);
    }
    return family::driver(f_instrumentID).record.listMonHeader(header);
}

// ---- record blocks ----

std::string datePairs(const ListedBytes& r, int day, int month, int year)
{
    // Each offset names the first of two adjacent digits, so "05", "11" and "24" give "05/11/24".
    return textfmt::join(r.range(day, day + 1), "/", r.range(month, month + 1), "/", r.range(year, year + 1));
}

// hh:mm:ss dd/mm/yy from the pairs of digits at the offsets given.
std::string pairedStamp(const ListedBytes& r, int hours, int minutes, int seconds, int day, int month, int year)
{
    return textfmt::join(r.range(hours, hours + 1), ":", r.range(minutes, minutes + 1), ":",
                         r.range(seconds, seconds + 1), " ", datePairs(r, day, month, year));
}

std::string listed(const ListedBytes& r, const family::ListedText& text)
{
    // kNoOffset means the text stays on one line. Otherwise the byte at lineBreak is lost to the
    // line feed, so that offset must name a separator inside from..to and not data.
    return text.lineBreak == family::kNoOffset ? r.range(text.from, text.to)
                                               : r.range(text.from, text.to, text.lineBreak);
}

std::string logRecordBlock(const char* record)
{
    // The block opens with a line feed and has none at its end; the next block's opening feed ends
    // its last line. Import blocks work the other way round and close with their own feed.
    return textfmt::join("\n", family::driver(f_instrumentID).record.listLogStamp(record), "\n",
                         listed(ListedBytes(record), family::of(f_instrumentID).files.logListing));
}

std::string importRecordBlock(const char* record, int index)
{
    const ListedBytes r(record);
    // In a second-half import only the later half of the records gets the family's full stamp.
    // With 40 records, 0 to 19 show bytes 6 to 18 as they stand and 20 to 39 get the stamp.
    const bool fullTime = g_importFileType == implayout::wholeImport ||
                          (g_importFileType == implayout::secondHalfImport && index >= numberOfRecords / 2);
    const std::string time = fullTime ? family::driver(f_instrumentID).record.listImportStamp(record) : r.range(6, 18);
    return textfmt::join(time, "\n", listed(r, family::of(f_instrumentID).files.importListing), "\n");
}

std::string monRecordBlock(const char* record)
{
    return "\n" + listed(ListedBytes(record), family::of(f_instrumentID).files.monListing);
}

// The display codes of RX3-family records become printable; an import's
// control bytes become blanks.
void cleanRecord(char* record, int kind)
{
    constexpr int kCleanedBytes = 60;
    constexpr int kImportBytes = 52;
    if (family::of(f_instrumentID).readout == family::Readout::display) {
        extractSDis(0, kCleanedBytes, record);
    }
    if (kind == kImpFile) {
        // The codes 5 to 17 include line feed and carriage return, so the data cannot break lines
        // by itself; the breaks in the listing come from the layout alone. NUL bytes are left here
        // and become blanks in ListedBytes.
        std::replace_if(
            record, record + kImportBytes, [](char c) { return c >= 5 && c <= 17; }, ' ');
    }
}

// The block of record `index`, which `readBuffer` holds.
std::string recordBlock(int kind, int index)
{
    char record[kReadBufferSize];
    // cleanRecord changes bytes in place, so it works on a copy and readBuffer keeps the record as
    // it was read.
    std::memcpy(record, readBuffer, sizeof record);
    cleanRecord(record, kind);
    if (kind == kLogFile) {
        return logRecordBlock(record);
    }
    return kind == kImpFile ? importRecordBlock(record, index) : monRecordBlock(record);
}

void printListing(const std::string& text)
{
    if (!print::printText(text)) {
        popups::message(msgs[kPrintTitle], msgs[kNotPrinted]);
    }
}

void printProcedure(const std::string& path)
{
    std::string procedure(kProcedureFileSize, '\0');
    // Shrinks the text to the number of bytes read, so that the listing maker does not see the
    // zero filling behind them.
    procedure.resize(static_cast<std::size_t>(readInto(path, 0, procedure.data(), kProcedureFileSize)));
    const ProcedureListing& listing = procedureListing();
    // With no maker installed the result is the same as from a maker that could not do it: no
    // text, and the "not printed" message.
    const std::optional<std::string> text = listing ? listing(procedure) : std::nullopt;
    if (!text) {
        popups::message(msgs[kPrintTitle], msgs[kNotPrinted]);
        return;
    }
    printListing(*text);
}

}  // namespace

std::string listMonSerials(const char* header)
{
    const ListedBytes h(header);
    return serialLines(h, commonheader::serial, monlayout::moduleSerial, kSerialLength) + startedAndFinished(h);
}

std::string listKrt581MonHeader(const char* header)
{
    const ListedBytes h(header);
    const std::string unitSerial(f_pmserialno);
    // The last character of f_pmserialno is dropped. The test for an empty text is needed because
    // size() - 1 would otherwise wrap round to a huge length.
    return textfmt::join(h.range(commonheader::serial, commonheader::serial + commonheader::serialLength), "   \n",
                         unitSerial.substr(0, unitSerial.empty() ? 0 : unitSerial.size() - 1), "\n",
                         startedAndFinished(h));
}

std::string listNoMonHeader(const char*) { return ""; }

std::string listRx3isLogStamp(const char* record)
{
    const ListedBytes r(record);
    // Bytes 1 to 9 are taken as they stand and the date digits follow directly in pairs. The
    // import stamp of this family has the same shape one byte earlier.
    return r.range(1, 9) + datePairs(r, 10, 12, 14);
}

// The first pairs start three bytes apart, so the byte between two pairs is skipped and
// pairedStamp puts in its own separator.
std::string listReadingLogStamp(const char* record) { return pairedStamp(ListedBytes(record), 39, 42, 45, 48, 51, 56); }

// The twelve digits are packed without separators: "143005110624" becomes "14:30:05 11/06/24". The
// import record holds the same run six bytes further on.
std::string listRx3proLogStamp(const char* record) { return pairedStamp(ListedBytes(record), 0, 2, 4, 6, 8, 10); }

std::string listRx3isImportStamp(const char* record)
{
    const ListedBytes r(record);
    return r.range(0, 8) + datePairs(r, 9, 11, 13);
}

std::string listRx3proImportStamp(const char* record)
{
    return pairedStamp(ListedBytes(record), 6, 8, 10, 12, 14, 16);
}

std::string recordFileListing(const std::string& path, int kind)
{
    char header[kRecordFileHeaderSize];
    // Blanks first, so that a file shorter than a header lists blanks in place of uninitialised
    // bytes.
    std::memset(header, ' ', sizeof header);
    readInto(path, 0, header, kRecordFileHeaderSize);
    // This has to come before headerLines and recordBlock, which both choose offsets and driver
    // steps by f_instrumentID.
    f_instrumentID = familyOfDigit(header[commonheader::familyDigit]);
    f_av_mode = header[commonheader::familyDigit] == commonheader::avFamilyDigit ? 1 : 0;
    std::string listing = textfmt::join(path, "\n", headerLines(header, kind));
    // The size is tested before next(), so no further record is read once the text is full. The
    // last block added may still run past the limit and is cut below.
    for (RecordReader records(path, numberOfRecords); listing.size() < kListingLimit && records.next();) {
        listing += recordBlock(kind, records.index());
    }
    // The smaller of the two sizes is used because resizing a short listing to the limit would pad
    // it with NULs.
    listing.resize(std::min(listing.size(), kListingLimit));
    return listing;
}

void setProcedureListing(ProcedureListing listing) { procedureListing() = std::move(listing); }

// Each check ends the command with its own message, while a cancelled popup ends it silently.
// numberOfRecords is tested only after openByKind, since it belongs to the file opened last.
void File_Print(int, int, int)
{
    const std::optional<std::string> path =
        popups::selectFile(defaultPath, kRecordFilePattern, msgs[kListingPrintTitle], false);
    if (!path) {
        return;
    }
    f_fileName = *path;
    const long long size = files::size(*path);
    if (size < 0) {
        popups::message(msgs[kFileErrorTitle], msgs[kCannotGetSize]);
        return;
    }
    const int kind = fileKindByName(*path, true);
    if (kind == 0) {
        popups::message(msgs[kFileExtensionTitle], msgs[kInvalidExtension]);
        return;
    }
    // A procedure file has no records to open, so it leaves here before openByKind.
    if (kind == kCalFile) {
        printProcedure(*path);
        return;
    }
    openByKind(kind, *path, size);
    if (numberOfRecords <= 0) {
        popups::message(msgs[kFileErrorTitle], msgs[kFileEmpty]);
        return;
    }
    printListing(recordFileListing(*path, kind));
}

void File_Delete(int, int, int)
{
    const std::optional<std::string> path =
        popups::selectFile(defaultPath, kRecordFilePattern, msgs[kDeleteFileTitle], false);
    // The path is tested first, so a cancelled popup never reaches *path. Only the answer 1
    // deletes, and the question comes up with No preset.
    if (!path || popups::confirm(msgs[kDeleteTitle], textfmt::join(" ", *path, " "), popups::Preset::No) != 1) {
        return;
    }
    if (!files::remove(*path)) {
        popups::message(msgs[kDeleteTitle], msgs[kNotDeleted]);
    }
}

void registerListingCallbacks()
{
    ui::registerMenuCallback("File_Print", File_Print);
    ui::registerMenuCallback("File_Delete", File_Delete);
}
