/*
 * Fills a log's header into a caller-supplied buffer at fixed byte positions and turns the filled
 * buffer into the bytes of the file. A header takes one of two forms: an axis writer plus
 * writeRx3LogHeader, or writeReadingLogHeader on its own. Values come from global state at the
 * moment of the call. Header and records must be in place before logFileBytes ends the image,
 * since writeLogFile passes on what that returns and nothing is added later.
 */
#include "morvetin/records/log_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/record_layout.h"
#include "platform/files.h"
#include "platform/format.h"

namespace {

void put(char* image, int at, std::string_view text, int width)
{
    const std::string field = textfmt::field(text, static_cast<std::size_t>(width));
    std::memcpy(image + at, field.data(), field.size());
}

char digitChar(int value) { return static_cast<char>('0' + value); }

void putViFlags(char* image, bool leakTest)
{
    const std::int8_t flags[loglayout::viFlagCount] = {g_VIActualorConverted, g_VIMeasureorSource, g_VIRootStatus,
                                                       g_VIPtoV};
    for (int i = 0; i < loglayout::viFlagCount; ++i) {
        image[loglayout::viFlags + i] = leakTest ? ' ' : static_cast<char>(flags[i]);
    }
}

}  // namespace

long long logFileLength(int records, int recordLength)
{
    // The cast widens the count before the multiplication, so a large count cannot wrap an int
    // before logFileBytes compares the length with the buffer size.
    return kRecordFileHeaderSize + static_cast<long long>(records) * recordLength + loglayout::closingBytes;
}

std::string timedAxisText(int intervalCount, std::string_view unitWord)
{
    return textfmt::join(" time  ( x ", textfmt::integer(intervalCount), ") ", unitWord);
}

void writeTimedAxis(char* image, int intervalCount, std::string_view unitWord)
{
    const std::string text = timedAxisText(intervalCount, unitWord).substr(0, loglayout::axisTextLength);
    put(image, loglayout::axisText, text, loglayout::axisFieldEnd - loglayout::axisText + 1);
}

void writeKeyedAxis(char* image)
{
    const std::string_view word = msgs[kEventWord];
    const std::size_t length = std::min<std::size_t>(word.size(), loglayout::keyedWordLength);
    std::memcpy(image + loglayout::axisText, word.data(), length);
    // Only a shorter word is ended with a NUL; one that fills the field, or was cut to it, runs to
    // the last byte with no end mark.
    if (length < loglayout::keyedWordLength) {
        image[loglayout::axisText + static_cast<int>(length)] = '\0';
    }
}

void writeRx3LogHeader(char* image, bool leakTest)
{
    std::memcpy(image + loglayout::instrumentSerial, g_instrumentserialno, loglayout::serialLength);
    std::memcpy(image + loglayout::moduleSerial, g_pmUnitNumber, loglayout::serialLength);
    std::memcpy(image + loglayout::accuracy, g_unitAccuracy, loglayout::accuracyLength);
    image[loglayout::bottomCode] = leakTest ? loglayout::leakBottomCode : static_cast<char>(g_BottomLineDisplay);
    putViFlags(image, leakTest);
}

void writeReadingLogHeader(char* image, bool leakTest)
{
    image[loglayout::leakFlag] = leakTest ? '1' : '0';
    image[loglayout::timedFlag] = loggingMode != 0 ? '1' : '0';
    image[loglayout::intervalUnit] = digitChar(g_event_unit);
    put(image, loglayout::leakDuration, textfmt::integer(g_leak_duration, loglayout::numberWidth),
        loglayout::numberWidth);
    put(image, loglayout::interval, textfmt::integer(g_event_time, loglayout::numberWidth), loglayout::numberWidth);
    const PcClock clock = pcClock();
    // Characters 3 and 4 go before characters 0 and 1, so a clock text AB-CD-EFGH is stored as
    // CD/AB/EFGH; whatever separates the parts is dropped.
    const std::string date =
        textfmt::join(clock.date.substr(3, 2), "/", clock.date.substr(0, 2), "/", clock.date.substr(6, 4));
    const std::string started = textfmt::join(clock.time, " ", date);
    std::memcpy(image + loglayout::started, started.data(), started.size());
    std::memcpy(image + loglayout::unitSerial, g_pmUnitNumber, loglayout::serialLength);
    std::memcpy(image + loglayout::unitAccuracy, g_unitAccuracy, loglayout::accuracyLength);
    const family::Row& row = family::loaded();
    image[loglayout::family] = static_cast<char>(row.id);
    std::memcpy(image + loglayout::model, row.name, loglayout::modelLength);
    image[loglayout::pressureUnit] = digitChar(g_uomSelected);
    image[loglayout::bottomSelection] = digitChar(g_bottomUnit);
}

std::optional<std::string_view> logFileBytes(char* image, int records, int recordLength)
{
    const long long length = logFileLength(records, recordLength);
    // The count's sign is tested as well, because a negative count gives a small or negative
    // length that would pass the size test and then be used as an index.
    if (records < 0 || length > kTargetBufferSize) {
        return std::nullopt;
    }
    // The closing byte is already counted in the length, so it lands at index length - 1, behind
    // the last record. The view returned points into the image and copies nothing, so the buffer
    // must stay unchanged while it is used.
    image[length - 1] = '\0';
    return std::string_view(image, static_cast<std::size_t>(length));
}

int writeLogFile(const std::string& path, char* image, int records, int recordLength)
{
    const std::optional<std::string_view> bytes = logFileBytes(image, records, recordLength);
    return bytes && files::writeWhole(path, *bytes) ? 0 : -1;
}
