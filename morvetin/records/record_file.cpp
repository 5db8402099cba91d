/*
 * Opens recorded files and reads their records into the shared `readBuffer`. `openByKind` passes a
 * file to the opener of its kind, which reads the header, finds the family and sets the layout
 * (`g_recStart`, `g_recLen`, `numberOfRecords`). `readRecord` and `RecordReader` rely on that
 * layout, so a file must be opened before its records are read. Header and records use the same
 * buffer, so header fields have to be taken before the first record replaces them. `readInto` does
 * the file access, through the held file when it is the one asked for.
 */
#include "morvetin/records/record_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "morvetin/link/reply_fields.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/decoding_steps.h"
#include "morvetin/records/log_file.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/record_layout.h"
#include "platform/files.h"
#include "platform/held_file.h"

namespace {

constexpr float kDefaultAccuracy = 0.05f;
// Both limits are themselves accepted; an accuracy outside them in an RX3 .log header is replaced
// by the default.
constexpr float kLowestAccuracy = 0.001f;
constexpr float kHighestAccuracy = 10.0f;
constexpr float kRangesInWideFields = 2.01f;  // file version from which ranges have 8 characters
constexpr int kBottomTextWidth = 6;

// (size - header) / record length, truncated toward zero: negative for a
// file shorter than its header.
void setLayout(int kind, int headerLength, int recordLength, long long size)
{
    g_fileType = kind;
    g_recStart = headerLength;
    g_recLen = recordLength;
    // With a header of 100 bytes, records of 50 and a size of 270 this gives 3: the 20 bytes left
    // over are not a record. `recordLength` must not be 0. The result is clamped so that a huge
    // file can't overflow the 32-bit count.
    const long long count = (size - headerLength) / recordLength;
    numberOfRecords = static_cast<std::int32_t>(std::clamp<long long>(count, std::numeric_limits<std::int32_t>::min(),
                                                                      std::numeric_limits<std::int32_t>::max()));
    // Blanks the symbols of the new file's records. The count may be negative or exceed the table,
    // so it is clamped before it becomes a size.
    std::memset(vsymbol, ' ', static_cast<std::size_t>(std::clamp(numberOfRecords, 0, kRecordTableSize)));
}

// A short file leaves blanks, not the previous file's header, behind its end.
void readHeader(std::string_view file)
{
    std::memset(readBuffer, ' ', kReadBufferSize);
    readInto(file, 0, readBuffer, kRecordFileHeaderSize);
}

// A view into `readBuffer`, not a copy: it is valid only until the next read into that buffer.
RecordBytes header() { return RecordBytes(std::string_view(readBuffer, kRecordFileHeaderSize)); }

template <typename Target>
void keep(Target& target, const std::optional<double>& value)
{
    // A field that holds no number leaves the target as it was.
    if (value) {
        target = static_cast<Target>(*value);
    }
}

// ---- .log ----

void readReadingLogHeader(const RecordBytes& h)
{
    reply::copyText(f_pmserialno, h.wordIn(loglayout::unitSerial, loglayout::serialLength));
    // Families without an instrument serial in the header show the unit's serial in both places,
    // so `f_pmserialno` has to be filled first.
    if (family::of(f_instrumentID).files.logInstrumentSerial) {
        reply::copyText(f_instrumentserialno, h.raw(commonheader::serial, commonheader::serialLength));
    } else {
        reply::copyText(f_instrumentserialno, f_pmserialno);
    }
    keep(f_stdaccuracy, h.accuracyCode(loglayout::unitAccuracy));
    // Selections are stored as numbers here: '3' becomes 3. A blank from a short header becomes
    // -16, so they need a range check before they index a table, as `readingFamilyUnits` does for
    // the bottom one.
    f_topUnit = static_cast<std::int8_t>(h.at(loglayout::pressureUnit) - '0');
    f_bottomUnit = static_cast<std::int8_t>(h.at(loglayout::bottomSelection) - '0');
}

void readRx3LogHeader(const RecordBytes& h)
{
    reply::copyText(timedLoggingFormat, h.raw(loglayout::axisText, loglayout::axisTextLength));
    reply::copyText(f_instrumentserialno, h.wordIn(loglayout::instrumentSerial, loglayout::serialLength));
    reply::copyText(f_pmserialno, h.wordIn(loglayout::moduleSerial, loglayout::serialLength));
    if (h.at(loglayout::accuracy) != ' ') {
        keep(f_stdaccuracy, h.accuracyCode(loglayout::accuracy));
    }
    // A code such as "000" reads as 0, below the lowest limit, and gives 0.05 instead.
    if (f_stdaccuracy < kLowestAccuracy || f_stdaccuracy > kHighestAccuracy) {
        f_stdaccuracy = kDefaultAccuracy;
    }
    // Unlike the reading families' selection, this code is kept as the character itself, which is
    // what the decoders compare with.
    f_bottomUnit = static_cast<std::int8_t>(h.at(loglayout::bottomCode));
    f_displayingMvVMa = isElectricalCode(h.at(loglayout::bottomCode)) ? 1 : 0;
    if (f_displayingMvVMa != 0) {
        // The order of this table is the order of the flags in the header, one byte each from
        // `viFlags` on.
        std::int8_t* flags[loglayout::viFlagCount] = {&f_VIActualorConverted, &f_VIMeasureorSource, &f_VIRootStatus,
                                                      &f_VIPtoV};
        for (int i = 0; i < loglayout::viFlagCount; ++i) {
            *flags[i] = static_cast<std::int8_t>(h.at(loglayout::viFlags + i));
        }
    }
}

// ---- .imp ----

void readImportRanges(const RecordBytes& h)
{
    // Both the "Ver" mark and a version of at least 2.01 are needed; a header with no readable
    // version counts as 0 and is read with the old, narrower fields. The number is compared as a
    // float, so a written 2.01 equals the constant.
    const bool wide =
        h.holds(implayout::versionMark, "Ver") &&
        static_cast<float>(h.numberIn(implayout::versionNumber, implayout::versionNumberWidth).value_or(0.0)) >=
            kRangesInWideFields;
    if (wide) {
        keep(g_pressureRangeZero, h.numberIn(implayout::pressureZero, implayout::rangeWidth));
        keep(g_pressureRangeFull, h.numberIn(implayout::pressureFull, implayout::rangeWidth));
        keep(g_bottomRangeZero, h.numberIn(implayout::bottomZero, implayout::rangeWidth));
        keep(g_bottomRangeFull, h.numberIn(implayout::bottomFull, implayout::rangeWidth));
    } else {
        keep(g_pressureRangeZero, h.numberIn(implayout::oldPressureZero, implayout::oldRangeWidth));
        keep(g_pressureRangeFull, h.numberIn(implayout::oldPressureFull, implayout::oldRangeWidth));
        keep(g_bottomRangeZero, h.numberIn(implayout::oldBottomZero, implayout::oldRangeWidth));
        keep(g_bottomRangeFull, h.numberIn(implayout::oldBottomFull, implayout::oldRangeWidth));
    }
}

void readImportBottomLine(const RecordBytes& h)
{
    const char code = h.at(implayout::bottomCode);
    f_bottomUnit = static_cast<std::int8_t>(code);
    // The same three codes mean "no bottom line" in the RX3PRO's record decoders; a change here
    // has to be made there too.
    f_display2ndGraph = code == '9' || code == ':' || code == '<' ? 0 : 1;
    f_displayingMvVMa = isElectricalCode(code) ? 1 : 0;
    if (f_displayingMvVMa != 0) {
        // One digit carries four flags, each kept as its masked bit and not as 0 or 1: '5' gives 1
        // for actual-or-converted, 0 for measure-or-source, 4 for root and 0 for the last. Test
        // them for nonzero.
        const int d = h.at(implayout::viDigit) - '0';
        f_VIActualorConverted = static_cast<std::int8_t>(d & 1);
        f_VIMeasureorSource = static_cast<std::int8_t>(d & 2);
        f_VIRootStatus = static_cast<std::int8_t>(d & 4);
        f_VIPtoV = static_cast<std::int8_t>(d & 8);
    }
    if (code == ';') {
        reply::copyText(f_bottomUnitText, std::string_view(msgs[kDegreesText]).substr(0, kBottomTextWidth));
    } else if (code == '4') {
        reply::copyText(f_bottomUnitText, std::string_view(msgs[kPercentText]).substr(0, kBottomTextWidth));
    }
}

// ---- .mon ----

void readMonTimes(const RecordBytes& h)
{
    reply::copyText(f_datestarted, h.wordIn(monlayout::startDate, monlayout::dateTimeLength));
    reply::copyText(f_timestarted, h.wordIn(monlayout::startTime, monlayout::timeLength));
    reply::copyText(f_datefinished, h.wordIn(monlayout::endDate, monlayout::dateTimeLength));
    reply::copyText(f_timefinished, h.wordIn(monlayout::endTime, monlayout::timeLength));
}

void readMonUnits(const RecordBytes& h)
{
    f_topUnit = static_cast<std::int8_t>(h.at(monlayout::unit) - '0');
    f_bottomUnit = static_cast<std::int8_t>(h.at(monlayout::bottomLine) - '0');
}

}  // namespace

std::int8_t familyOfDigit(char digit)
{
    // The AV has a digit of its own but is handled as an RX3PRO; any other digit is the family
    // number itself.
    return digit == commonheader::avFamilyDigit ? static_cast<std::int8_t>(families::rx3pro)
                                                : static_cast<std::int8_t>(digit - '0');
}

void setLOG(std::string_view file, long long size)
{
    g_importFileType = 0;
    readHeader(file);
    const RecordBytes h = header();
    // The family must be known before the layout is set, because the length of a .log record
    // depends on it.
    f_instrumentID = familyOfDigit(h.at(commonheader::familyDigit));
    setLayout(kLogFile, kRecordFileHeaderSize, family::of(f_instrumentID).records.logRecordLength, size);
    if (family::of(f_instrumentID).readout == family::Readout::reading) {
        f_display2ndGraph = 1;
        readReadingLogHeader(h);
    } else if (family::of(f_instrumentID).readout == family::Readout::display) {
        readRx3LogHeader(h);
    }
}

void setIMP(std::string_view file, long long size)
{
    readHeader(file);
    const RecordBytes h = header();
    reply::copyText(f_instrumentserialno, h.wordIn(implayout::instrumentSerial, implayout::instrumentSerialLength));
    reply::copyText(f_pmserialno, h.wordIn(implayout::moduleSerial, implayout::moduleSerialLength));
    g_importFileType = static_cast<std::uint8_t>(h.at(implayout::importKind));
    f_instrumentID = familyOfDigit(h.at(commonheader::familyDigit));
    // Start and length of .imp records differ by family, so the family's own opener sets the
    // layout. It works on the header still in `readBuffer` and may replace the serials taken
    // above, as `openRx3isImport` does.
    family::driver(f_instrumentID).record.openImport(size);
}

void openRx3isImport(long long size)
{
    const RecordBytes h = header();
    reply::copyText(f_instrumentserialno, h.wordIn(implayout::rx3isSerial, implayout::rx3isSerialLength));
    setLayout(kImpFile, implayout::rx3isRecordStart, kRx3isImportRecordLength, size);
    // The RX3 IS opener takes no module serial, so the one `setIMP` read at the common offset is
    // cleared.
    f_pmserialno[0] = '\0';
    f_stdaccuracy = kDefaultAccuracy;
    // The first record tells the bottom line; no code of an earlier file
    // may stand in for it.
    f_bottomUnit = 0;
}

void openRx3proImport(long long size)
{
    const RecordBytes h = header();
    setLayout(kImpFile, kRecordFileHeaderSize, kImportRecordLength, size);
    readImportBottomLine(h);
    readImportRanges(h);
    // Two different accuracies: the test instrument's is written as a plain percentage, the
    // standard's as a three-digit code.
    keep(testInstrumentAccuracy, h.numberIn(implayout::accuracyPercent, implayout::accuracyPercentWidth));
    keep(f_stdaccuracy, h.accuracyCode(implayout::accuracyCode));
}

void setMON(std::string_view file, long long size)
{
    g_importFileType = 0;
    readHeader(file);
    const RecordBytes h = header();
    // All families share one .mon record length, so the layout can be set before the family is
    // known, unlike in `setLOG`.
    setLayout(kMonFile, kRecordFileHeaderSize, kMonitorRecordLength, size);
    f_instrumentID = familyOfDigit(h.at(commonheader::familyDigit));
    if (family::of(f_instrumentID).readout == family::Readout::reading) {
        f_display2ndGraph = 1;
    }
    reply::copyText(f_instrumentserialno, h.wordIn(commonheader::serial, monlayout::moduleSerialLength));
    const family::Files& files = family::of(f_instrumentID).files;
    if (files.monTimes) {
        readMonTimes(h);
    }
    if (files.monModuleSerial) {
        reply::copyText(f_pmserialno, h.wordIn(monlayout::moduleSerial, monlayout::moduleSerialLength));
    } else if (files.monUnits) {
        // A family that stores units but no module serial uses the instrument's serial for both,
        // so this must follow the copy above.
        reply::copyText(f_pmserialno, std::string_view(f_instrumentserialno).substr(0, monlayout::moduleSerialLength));
    }
    if (files.monUnits) {
        readMonUnits(h);
    }
}

int fileKindByName(std::string_view path, bool withProcedures)
{
    struct Extension {
        const char* text;
        int kind;
    };
    constexpr Extension kExtensions[] = {
        {".imp", kImpFile}, {".log", kLogFile}, {".mon", kMonFile}, {".cal", kCalFile}};
    const std::string extension = nameExtension(path);
    for (const Extension& known : kExtensions) {
        // ".cal" is recognised only when the caller asks for procedures; otherwise it gives 0,
        // like an unknown extension.
        if ((withProcedures || known.kind != kCalFile) && extension == known.text) {
            return known.kind;
        }
    }
    return 0;
}

void openByKind(int kind, std::string_view file, long long size)
{
    // Any other kind, ".cal" included, opens nothing and leaves the current layout in place.
    if (kind == kImpFile) {
        setIMP(file, size);
    } else if (kind == kLogFile) {
        setLOG(file, size);
    } else if (kind == kMonFile) {
        setMON(file, size);
    }
}

namespace {

files::HeldFile heldFile;

// Bounds what is copied into `readBuffer`: a longer record is cut to the buffer, and a negative
// length counts as 0.
std::size_t recordBytes() { return static_cast<std::size_t>(std::clamp(g_recLen, 0, kReadBufferSize)); }

}  // namespace

void holdRecordFile(std::string_view file) { heldFile.open(file); }

void releaseRecordFile() { heldFile.close(); }

void resetHeldRecordFile() { heldFile.close(); }

int readInto(std::string_view file, long long offset, char* target, std::size_t count)
{
    // The held file serves only the exact path it was opened with; a read of any other file goes
    // through `files::readAt`. The return value is the number of bytes read, 0 on failure, and
    // `target` must have room for `count`.
    if (heldFile.isOpen() && heldFile.path() == file) {
        return static_cast<int>(heldFile.readAt(offset, target, count));
    }
    const auto bytes = files::readAt(file, offset, count);
    if (!bytes) {
        return 0;
    }
    std::copy(bytes->begin(), bytes->end(), target);
    return static_cast<int>(bytes->size());
}

int readRecord(std::string_view file, int index)
{
    // The index is widened before the multiplication, so an offset beyond the 32-bit range does
    // not overflow.
    const long long offset = g_recStart + static_cast<long long>(index) * g_recLen;
    return readInto(file, offset, readBuffer, recordBytes());
}

// A record length of 0 or less makes the count 0, so `next` ends at once and the division below is
// never reached with it. The layout must stay unchanged while the reader is in use, since the
// block is sized for this `g_recLen`.
RecordReader::RecordReader(std::string_view file, int count) : file_(file), count_(recordBytes() == 0 ? 0 : count)
{
    constexpr std::size_t kBlockBytes = 1 << 16;
    if (count_ > 0) {
        // Blocks hold whole records: at 100 bytes each, 65536 / 100 gives 655 per block. A record
        // longer than a block still gets room for one.
        perBlock_ = static_cast<int>(std::max<std::size_t>(1, kBlockBytes / static_cast<std::size_t>(g_recLen)));
        block_.resize(static_cast<std::size_t>(perBlock_) * static_cast<std::size_t>(g_recLen));
    }
}

void RecordReader::readBlock()
{
    blockFirst_ = index_;
    // The last block may hold fewer records, and a file that ends early gives fewer bytes still;
    // `blockBytes_` keeps what was really read.
    const int inBlock = std::min(perBlock_, count_ - blockFirst_);
    const long long offset = g_recStart + static_cast<long long>(blockFirst_) * g_recLen;
    blockBytes_ = static_cast<std::size_t>(
        readInto(file_, offset, block_.data(), static_cast<std::size_t>(inBlock) * static_cast<std::size_t>(g_recLen)));
}

bool RecordReader::next()
{
    if (index_ + 1 >= count_) {
        return false;
    }
    ++index_;
    // Loads a block at the first record and whenever the index steps past the loaded one: with 655
    // per block, at index 655, 1310 and so on. This works because the index only moves forward by
    // one.
    if (index_ == 0 || index_ - blockFirst_ == perBlock_) {
        readBlock();
    }
    const std::size_t start = static_cast<std::size_t>(index_ - blockFirst_) * static_cast<std::size_t>(g_recLen);
    // Limits the copy to the bytes the block really holds, so nothing behind the end of the data
    // is taken for a record.
    const std::size_t present = start < blockBytes_ ? std::min(recordBytes(), blockBytes_ - start) : 0;
    std::copy_n(block_.data() + start, present, readBuffer);
    return true;
}

RecordBytes currentRecord()
{
    // Spans the layout's record length, even when the last read brought fewer bytes, and changes
    // with the next read.
    return RecordBytes(
        std::string_view(readBuffer, static_cast<std::size_t>(std::clamp(g_recLen, 0, kReadBufferSize))));
}

char symbolOf(int index) { return index >= 0 && index < kRecordTableSize ? vsymbol[index] : '\0'; }

void storeSymbol(int index, char code)
{
    // Symbols of records beyond the table are dropped, and `symbolOf` answers NUL for them, so a
    // long recording can still be decoded.
    if (index >= 0 && index < kRecordTableSize) {
        vsymbol[index] = code;
    }
}
