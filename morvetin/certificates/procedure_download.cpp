/*
 * Turns the procedure on the panel into fixed-width records and sends them one after the other,
 * stopping at the first that is not accepted. newCalDownload checks the connection, the
 * calibrator's screen and the name, then transfer sends the header, the range and the points in
 * that order. Records go out through the shared packetBuffer and replies are read from rxBuffer,
 * so an exchange overwrites what the one before it left there. The version query made for the
 * range record uses the same buffers, which is why that record is built in calBuffer.
 */
#include "morvetin/certificates/procedure_download.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "morvetin/certificates/procedure_editor.h"
#include "morvetin/certificates/procedure_file.h"
#include "morvetin/link/framed.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/procedure_state.h"
#include "morvetin/model/texts.h"
#include "platform/events.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

using textfmt::field;

constexpr char kRecordLetter = 'H';

// The firmware version request: memory address 842, 8 bytes.
constexpr char kVersionLetter = 'I';
constexpr int kVersionNumber = 73;
constexpr int kVersionRequestSize = 12;
constexpr int kVersionReplySize = 26;
constexpr int kVersionAddress = 842;
constexpr int kVersionLength = 8;
// The memory bytes start at this offset of the reply as hex digits, two to a byte: 8 bytes take
// offsets 8 to 23 of the 26.
constexpr int kReplyData = 8;
constexpr float kWideRangeVersion = 2.01f;

constexpr int kAccuracyDecimals = 3;
constexpr int kOutputDecimals = 4;
constexpr int kShortOutputDecimals = 1;

constexpr int kHeaderClear = 60;
constexpr int kPointClear = 100;
constexpr int kRangeWorkArea = 2000;

// The import screen in the last display reply.
constexpr int kImportScreenAt = 9;
constexpr int kImportScreenWidth = 12;
constexpr int kImportWordAt = 15;
constexpr int kImportWordInMessage = 6;
constexpr int kImportWordWidth = 6;

// Messages.
constexpr int kDownloadTitle = 229;
constexpr int kFileImport = 303;
constexpr int kNotSetUp = 304;
constexpr int kLogImport = 305;
constexpr int kRefusedTitle = 237;
constexpr int kDirectoryFull = 231;
constexpr int kDuplicateName = 233;
constexpr int kNoSpace = 234;
constexpr int kPointFailed = 236;
constexpr int kDoneTitle = 230;
constexpr int kAllDone = 238;

// The calibrator's reasons for refusing the header.
struct Refusal {
    // The reason is a character code, so '1' here is not the number 1; 0 stays free to mean that
    // the record was accepted.
    int reason;
    int message;
};
constexpr Refusal kRefusals[] = {{'1', kDirectoryFull}, {'2', kDuplicateName}, {'3', kNoSpace}};

int refusalMessage(int result)
{
    for (const Refusal& refusal : kRefusals) {
        if (refusal.reason == result) {
            return refusal.message;
        }
    }
    // A result outside the table, such as a link failure, still gets a message.
    return kUnknownResponse;
}

// Compares the reply with the localised messages. The file screen must match 12 characters from
// offset 9, the log screen just the second half of that span: 6 characters from offset 15 against
// characters 6 to 11 of its message. The size tests come first because substr throws when it
// starts beyond the end of a short text, and a shortened text could not match the full width
// anyway.
bool showsImportScreen()
{
    const std::string_view shown(rxBuffer, kRxBufferSize);
    const std::string_view fileImport(msgs[kFileImport]);
    const std::string_view logImport(msgs[kLogImport]);
    const bool fileScreen = fileImport.size() >= static_cast<std::size_t>(kImportScreenWidth) &&
                            shown.substr(kImportScreenAt, kImportScreenWidth) == fileImport.substr(0, kImportScreenWidth);
    const bool logScreen =
        logImport.size() >= static_cast<std::size_t>(kImportWordInMessage + kImportWordWidth) &&
        shown.substr(kImportWordAt, kImportWordWidth) == logImport.substr(kImportWordInMessage, kImportWordWidth);
    return fileScreen || logScreen;
}

// Copies as many bytes as the text has and adds no NUL, so the text must already have the width of
// its field; a longer one would run into the next field.
void put(char* record, int offset, const std::string& text) { std::memcpy(record + offset, text.data(), text.size()); }

// The line is cut to the width and then padded to it; an empty control becomes a field of blanks.
std::string panelText(int control, int width)
{
    return field(calPanelLine(control, static_cast<std::size_t>(width)).value_or(""), static_cast<std::size_t>(width));
}

// The clamp also keeps the doubled count within the two digits of the header field: 22 points give
// 44.
int procedurePoints() { return std::clamp(static_cast<int>(calPanelNumber(calctl::total)), 0, kCalMaxPoints); }

// Expects packetBuffer to be cleared to blanks by the caller, because the fields do not cover the
// record: the count ends at offset 9 and the serial number starts at 14, so offsets 10 to 13 keep
// the blanks.
void buildHeader(const std::string& name, int points)
{
    put(packetBuffer, calrecord::name, field(name, calrecord::nameWidth));
    put(packetBuffer, calrecord::count, field(textfmt::integer(2 * points, calrecord::countWidth), calrecord::countWidth));
    put(packetBuffer, calrecord::serial, panelText(calctl::serial, calrecord::serialWidth));
    put(packetBuffer, calrecord::description, panelText(calctl::description, calrecord::descriptionWidth));
    packetBuffer[calrecord::type] = calPanelChar(calctl::type);
    put(packetBuffer, calrecord::setText, panelText(calctl::setText, calrecord::setTextWidth));
    packetBuffer[calrecord::headerSize] = 0;
}

std::string panelReal(int control, int decimals, std::size_t width)
{
    return field(textfmt::real(calPanelNumber(control), decimals, width), width);
}

std::string panelFormit(int control, int decimals)
{
    return formit(static_cast<float>(calPanelNumber(control)), calrecord::wideWidth, decimals);
}

// Builds the range record in the work area; returns its length.
int buildRange(char* area, bool wide)
{
    const std::string accuracy = panelReal(calctl::accuracy, kAccuracyDecimals, calrecord::accuracyWidth);
    // The two layouts differ in field widths and decimals as well as in offsets, so a value cannot
    // be moved from one to the other. The wide fields all take 8 characters, while the short ones
    // take 4 or 6 and give the outputs one decimal instead of four.
    if (wide) {
        put(area, calrecord::wideLow, panelFormit(calctl::rangeLow, calfile::rangeDecimals));
        put(area, calrecord::wideHigh, panelFormit(calctl::rangeHigh, calfile::rangeDecimals));
        put(area, calrecord::wideOutputLow, panelFormit(calctl::outputLow, kOutputDecimals));
        put(area, calrecord::wideOutputHigh, panelFormit(calctl::outputHigh, kOutputDecimals));
        put(area, calrecord::wideAccuracy, accuracy);
        area[calrecord::widePressureUnit] = calPanelChar(calctl::pressureUnit);
        area[calrecord::wideElectricalUnit] = calPanelChar(calctl::electricalUnit);
        return calrecord::wideRangeSize;
    }
    put(area, calrecord::shortLow,
        panelReal(calctl::rangeLow, textfmt::kDefaultDecimals, calrecord::shortLowWidth));
    put(area, calrecord::shortHigh,
        panelReal(calctl::rangeHigh, textfmt::kDefaultDecimals, calrecord::shortHighWidth));
    put(area, calrecord::shortOutputLow,
        panelReal(calctl::outputLow, kShortOutputDecimals, calrecord::shortOutputWidth));
    put(area, calrecord::shortOutputHigh,
        panelReal(calctl::outputHigh, kShortOutputDecimals, calrecord::shortOutputWidth));
    put(area, calrecord::shortAccuracy, accuracy);
    area[calrecord::shortPressureUnit] = calPanelChar(calctl::pressureUnit);
    area[calrecord::shortElectricalUnit] = calPanelChar(calctl::electricalUnit);
    return calrecord::shortRangeSize;
}

void buildPoint(int entry)
{
    put(packetBuffer, calrecord::pointValue,
        formit(static_cast<float>(calValue[entry]), calrecord::pointValueWidth, calfile::pointValueDecimals));
    // The text row is copied at its full length, with its end mark if it has one, and not cut to
    // the visible text.
    std::memcpy(packetBuffer + calrecord::pointText, calTextLine1[entry], kCalTextLength);
}

// checkRX3Ver writes its request into packetBuffer, so the record is built in calBuffer and copied
// over once the version is known. The query thus runs between the header and the range record.
bool sendRange()
{
    clearBuf(calBuffer, kRangeWorkArea, ' ');
    const int length = buildRange(calBuffer, checkRX3Ver() == 1);
    std::memcpy(packetBuffer, calBuffer, static_cast<std::size_t>(length));
    return formatPacket(packetBuffer, kRecordLetter, length, calrecord::rangeNumber) == 0;
}

bool sendPoints(int points)
{
    // For 5 points the records are numbered 3 to 12 and take table entries 0 to 9. The header
    // announces the same figures, with a count of 10 and its own number 13, so the two
    // calculations must change together.
    const int last = 2 * points + calrecord::firstPointNumber - 1;
    for (int number = calrecord::firstPointNumber; number <= last; ++number) {
        clearBuf(packetBuffer, kPointClear, ' ');
        buildPoint(number - calrecord::firstPointNumber);
        if (formatPacket(packetBuffer, kRecordLetter, calrecord::pointSize, number) != 0) {
            return false;
        }
    }
    return true;
}

// The transfer itself, with the busy cursor on.
void transfer(const std::string& name)
{
    const int points = procedurePoints();
    buildHeader(name, points);
    // The result is 0 or one of the calibrator's reasons, which is why the header alone has a
    // message per reason. Returning early sends nothing to withdraw the records accepted before.
    const int header = formatPacket(packetBuffer, kRecordLetter, calrecord::headerSize, 2 * points + 3);
    if (header != 0) {
        popups::message(msgs[kRefusedTitle], msgs[refusalMessage(header)]);
        return;
    }
    if (!sendRange()) {
        popups::message("Download Cal procedure", "Failed \n Aborting download");
        return;
    }
    if (!sendPoints(points)) {
        popups::message(msgs[kRefusedTitle], msgs[kPointFailed]);
        return;
    }
    popups::message(msgs[kDoneTitle], msgs[kAllDone]);
}

// The version number after "Ver" in the memory bytes; none without "Ver".
std::optional<float> versionOf(const std::uint8_t (&memory)[kVersionLength])
{
    if (std::memcmp(memory, "Ver", 3) != 0) {
        return std::nullopt;
    }
    // Takes the 4 characters after "Ver" and leaves the eighth byte unread: "Ver2.01" gives
    // "2.01". The value is narrowed to float like kWideRangeVersion, so that exactly 2.01 compares
    // as equal and counts as wide.
    const std::string_view number(reinterpret_cast<const char*>(memory) + 3, 4);
    const std::optional<double> value = textfmt::scanReal(number);
    return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
}

}  // namespace

int checkRX3Ver()
{
    // The request text is "0", the address and the length, here "00084200008".
    const std::string request = textfmt::join("0", textfmt::zeroPadded(kVersionAddress, 5),
                                              textfmt::zeroPadded(kVersionLength, 5));
    request.copy(packetBuffer, request.size());
    // When the request fails, the busy cursor goes off and waiting events are handled before 0 is
    // returned; sendRange then carries on with the short record.
    if (formatPacketrx(packetBuffer, kVersionLetter, kVersionRequestSize, kVersionNumber, kVersionReplySize) != 0) {
        events::setBusy(false);
        events::processEvents();
        return 0;
    }
    std::uint8_t memory[kVersionLength] = {};
    hex_to_byte(kVersionLength, rxBuffer + kReplyData, memory);
    const std::optional<float> version = versionOf(memory);
    return version && *version >= kWideRangeVersion ? 1 : 0;
}

int newCalDownload(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    if (checkOnline(msgs[kDownloadTitle]) != 0) {
        return 1;
    }
    // The check reads the display reply still in rxBuffer, so an exchange added before it would
    // leave it comparing something else.
    if (!showsImportScreen()) {
        popups::message(msgs[kImportTitle], msgs[kNotSetUp]);
        return 0;
    }
    // Clears more than the 47 header bytes, and must come before buildHeader, which leaves gaps.
    clearBuf(packetBuffer, kHeaderClear, ' ');
    const std::optional<std::string> name = calPanelLine(calctl::name, calrecord::nameWidth);
    if (!name) {
        popups::message(msgs[kNoNameTitle], msgs[kNoName]);
        return 1;
    }
    events::setBusy(true);
    transfer(*name);
    events::setBusy(false);
    return 0;
}

void registerProcedureDownloadCallbacks() { ui::registerControlCallback("newCalDownload", newCalDownload); }
