/*
 * Builds the image of an import file in memory. For one kind of import it computes the file length
 * from a packet count and fills the common header from the packets and one chosen record. For the
 * other it places a whole block behind an existing header and returns the length. Writing the file
 * is left to the caller.
 */
#include "morvetin/records/import_format.h"

#include <cstring>

#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/record_layout.h"

namespace {

constexpr int kPressureToVoltageBit = 8;

void blank(char* image, int from, int to) { std::memset(image + from, ' ', static_cast<std::size_t>(to - from)); }

void copyField(char* image, int to, const char* from, int length)
{
    std::memcpy(image + to, from, static_cast<std::size_t>(length));
}

// Where the bottom unit text stands in a record, by the display's
// bottom-line code; nullptr when the bottom line has no unit.
const char* bottomUnitOf(const char* image, const char* record)
{
    const char code = image[implayout::bottomCode];
    if (code == '<' || code == '9') {
        return nullptr;
    }
    if (code == '6' || code == '7' || code == '8') {
        // A digit '9' gives 9, which has bit 8 set and selects the converted unit; '3' gives 3 and
        // selects the electrical one.
        const bool converted = ((image[implayout::viDigit] - '0') & kPressureToVoltageBit) != 0;
        return record + (converted ? imprx3pro::convertedUnit : imprx3pro::electricalUnit);
    }
    return record + imprx3pro::bottomUnit;
}

}  // namespace

long long rx3proImportFileLength(int packets)
{
    // `packets` includes the header packets, so 13 packets make 10 records.
    return kRecordFileHeaderSize + static_cast<long long>(packets - implayout::headerPackets) * kImportRecordLength +
           implayout::closingBytes;
}

void rebuildRx3proImportHeader(char* image, int packets)
{
    // Blanks go in before the fields, so whatever is not filled below stays blank instead of
    // keeping old bytes.
    blank(image, 0, implayout::packets);
    blank(image, implayout::packetsEnd, kRecordFileHeaderSize);
    image[commonheader::familyDigit] = family::runsInAvMode() ? commonheader::avFamilyDigit : '1';
    copyField(image, commonheader::serial, image + implayout::instrumentSerial, implayout::instrumentSerialLength);
    copyField(image, commonheader::version, family::of(families::rx3pro).version, commonheader::versionLength);
    const int records = packets - implayout::headerPackets;
    if (records <= 0) {
        return;
    }
    // The half rounds down: with 11 records the second half starts at index 5.
    const int first = image[implayout::importKind] == implayout::secondHalfImport ? records / 2 : 0;
    // The chosen record must end inside the buffer before it is read; otherwise time, date and
    // units stay blank.
    if (kRecordFileHeaderSize + (first + 1) * kImportRecordLength > kImportBufferSize) {
        return;
    }
    const char* record = image + kRecordFileHeaderSize + first * kImportRecordLength;
    copyField(image, commonheader::time, record + imprx3pro::time, imprx3pro::stampLength);
    copyField(image, commonheader::date, record + imprx3pro::date, imprx3pro::stampLength);
    copyField(image, commonheader::topUnit, record + imprx3pro::topUnit, commonheader::unitLength);
    if (const char* bottomUnit = bottomUnitOf(image, record)) {
        copyField(image, commonheader::bottomUnit, bottomUnit, commonheader::unitLength);
    }
}

long long placeRx3isImportBlock(char* image, std::string_view block)
{
    // A block of 100 bytes gives 513 + 100 + 1 = 614, with the blank at index 613. The size is
    // checked before the first write, so a refused block leaves the image unchanged.
    const long long length = kRecordFileHeaderSize + static_cast<long long>(block.size()) + implayout::closingBytes;
    if (length > kImportBufferSize) {
        return -1;
    }
    image[implayout::importKind] = implayout::wholeImport;
    std::memcpy(image + kRecordFileHeaderSize, block.data(), block.size());
    image[length - 1] = ' ';
    return length;
}
