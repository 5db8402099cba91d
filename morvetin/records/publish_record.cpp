#include "morvetin/records/publish_record.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/display_text.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/records/record_header.h"
#include "morvetin/records/upload_timer.h"
#include "morvetin/records/web_bridge.h"
#include "morvetin/shell/readers.h"
#include "morvetin/shell/units.h"
#include "platform/format.h"
#include "platform/ui.h"

namespace {

using textfmt::join;

constexpr char kResetNo[] = "RESETNO";
constexpr char kNoReset[] = "NORESET";
constexpr char kSeparator = ';';

// ---- the common fields ----

constexpr int kRx3SerialAt = 9;  // the serial's last four characters
constexpr int kRx3SerialLength = 4;
constexpr std::size_t kUnitNumberDigits = 13;
constexpr std::size_t kNumberField = 8;

bool publishedFamily() { return family::loaded().views.webRecord; }

std::string_view textIn(const char* buffer, std::size_t size) { return {buffer, strnlen(buffer, size)}; }

std::string serialField()
{
    if (family::loaded().readout == family::Readout::display) {
        return std::string(textIn(g_instrumentserialno + kRx3SerialAt, kRx3SerialLength));
    }
    const std::string_view unitNumber = textIn(g_pmUnitNumber, sizeof g_pmUnitNumber);
    const auto firstOther =
        std::find_if(unitNumber.begin(), unitNumber.end(), [](char c) { return c < '0' || c > '9'; });
    const std::size_t digits = static_cast<std::size_t>(firstOther - unitNumber.begin());
    return std::string(unitNumber.substr(0, std::min(digits, kUnitNumberDigits)));
}

std::string integerField(long long value) { return textfmt::field(textfmt::integer(value, kNumberField), kNumberField); }

std::string realField(double value)
{
    return textfmt::field(textfmt::real(value, textfmt::kDefaultDecimals, kNumberField), kNumberField);
}

// "hh:mm:ss dd/mm/yyyy" from the PC clock's time and MM-DD-YYYY date.
std::string timeAndDateField()
{
    const PcClock clock = pcClock();
    const std::string_view date = clock.date;
    return join(clock.time, " ", date.substr(3, 2), "/", date.substr(0, 2), "/", date.substr(6, 4));
}

// Fields 1 and 2; the reset flag turns to "NORESET" once it is copied.
std::string addressAndResetFields()
{
    std::string fields = join(textIn(g_int_Address, sizeof g_int_Address), kSeparator,
                              textIn(g_resetinternet, sizeof g_resetinternet), kSeparator);
    if (std::strcmp(g_resetinternet, kResetNo) == 0) {
        std::strcpy(g_resetinternet, kNoReset);
    }
    return fields;
}

// Fields 3 to 12.
std::string settingFields()
{
    return join(textIn(g_int_Password, sizeof g_int_Password), kSeparator, serialField(), kSeparator,
                std::string_view(family::loaded().name, 6), kSeparator, integerField(g_int_webRefreshRate_h),
                kSeparator, integerField(g_int_webRefreshRate_m), kSeparator, integerField(g_int_webRefreshRate_s),
                kSeparator, integerField(g_int_webRecords), kSeparator, realField(g_topMax), kSeparator,
                realField(g_topMin), kSeparator, timeAndDateField(), kSeparator);
}

// ---- the family part ----

// D: the 33 characters of the display text that the family part starts from.
constexpr std::size_t kDisplayLength = 33;
constexpr std::size_t kUnitAt = 9;  // D9: the top unit
constexpr std::size_t kBottomValueAt = 22;
constexpr std::size_t kReadingDigitsAt = 1;  // D1..D7: the reading's digits
constexpr std::size_t kReadingDigits = 7;
constexpr std::size_t kBottomValueTail = 29;  // D29..D31
constexpr std::size_t kBottomValueTailLength = 3;
constexpr std::size_t kScrubFrom = 21;  // D21..D31 lose the unit sign of their value
constexpr std::size_t kScrubTo = 32;

std::string statusEnd(char status) { return join(status, kSeparator); }

// A NUL would end the record's text early; it shows as a blank.
std::string displayText(const char* source)
{
    std::string d(source, kDisplayLength);
    std::replace(d.begin(), d.end(), '\0', ' ');
    return d;
}

void blankOut(std::string& d, char sign)
{
    std::replace(d.begin() + kScrubFrom, d.begin() + kScrubTo, sign, ' ');
}

// The RX3PRO and the RX3 IS differ only in where their display text lies
// and in the positions and codes of its bottom line.
struct Rx3Layout {
    std::size_t displayAt;     // D0 in the display reply
    int cleanedLength;         // glyph codes cleaned in D0 onwards
    std::array<std::size_t, 4> separators;
    std::size_t labelAt;       // the bottom-line label
    std::size_t labelLength;   // copied from the unit when the line has no value
    char percentCode;
    char temperatureCode;
    std::string_view temperatureText;
    std::string_view noValueCodes;
};

constexpr Rx3Layout kRx3ProLayout{10, 33, {8, 15, 21, 32}, 16, 5, '4', ';', "degC ", "9<:"};
constexpr Rx3Layout kRx3IsLayout{2, 31, {8, 16, 21, 32}, 17, 4, '4', 'b', "degC", "a9c"};
constexpr std::string_view kPercentText = "pect";

std::string rx3Display(const Rx3Layout& layout)
{
    std::string d = displayText(rxBuffer + layout.displayAt);
    extractSDis(0, layout.cleanedLength, d.data());
    return d;
}

std::string rx3Part(const Rx3Layout& layout)
{
    std::string d = rx3Display(layout);
    for (const std::size_t at : layout.separators) {
        d[at] = kSeparator;
    }
    const char code = static_cast<char>(g_BottomLineDisplay);
    char status = '1';
    if (code == layout.percentCode) {
        d.replace(layout.labelAt, kPercentText.size(), kPercentText);
        blankOut(d, '%');
    } else if (code == layout.temperatureCode) {
        d.replace(layout.labelAt, layout.temperatureText.size(), layout.temperatureText);
        blankOut(d, 'C');
    } else if (code != '\0' && layout.noValueCodes.find(code) != std::string_view::npos) {
        // A line without a value repeats the top reading and its unit.
        d.replace(layout.labelAt, layout.labelLength, d.substr(kUnitAt, layout.labelLength));
        d.replace(kBottomValueAt, kReadingDigits, d.substr(kReadingDigitsAt, kReadingDigits));
        d.replace(kBottomValueTail, kBottomValueTailLength, kBottomValueTailLength, ' ');
        status = '0';
    }
    return d + statusEnd(status);
}

// Altitude and velocity mode with a "Local" bottom line: the label, the
// altitude unit in brackets and the altitude.
constexpr std::size_t kAvLabelEnd = 22;  // D16..D21 keep the label
constexpr std::size_t kAvWordAt = 27;
constexpr std::string_view kAvWord = "Local";
constexpr std::size_t kAvValueAt = 32;
constexpr std::size_t kAvUnitAt = 40;

bool avLocalLine()
{
    return g_av_mode == 1 && std::string_view(rxBuffer + kAvWordAt, kAvWord.size()) == kAvWord;
}

std::string rx3AvPart()
{
    std::string d = rx3Display(kRx3ProLayout);
    d[8] = kSeparator;
    d[15] = kSeparator;
    const double altitude =
        textfmt::scanReal(textIn(rxBuffer + kAvValueAt, kRxBufferSize - kAvValueAt)).value_or(0.0);
    return join(std::string_view(d).substr(0, kAvLabelEnd), "(", rxBuffer[kAvUnitAt], rxBuffer[kAvUnitAt + 1], ")",
                kSeparator, textfmt::real(altitude), kSeparator, statusEnd('1'));
}

// ALMO and KRT581: the display line; percent and temperature carry their
// value as read from the line, the KRT581's other selections the bottom
// reading in its display format.
constexpr int kPercentSelection = 3;
constexpr int kTemperatureSelection = 4;
constexpr std::size_t kLineValueAt = 18;
constexpr std::size_t kKrtLabelAt = 16;
constexpr std::size_t kKrtLabelLength = 6;
constexpr std::size_t kKrtValueAt = 23;

std::string lineValuePart(std::string d, std::string_view label)
{
    d[8] = kSeparator;
    d[16] = kSeparator;
    d.replace(17, label.size(), label);
    d[21] = kSeparator;
    const double value =
        textfmt::scanReal(textIn(displayBuffer + kLineValueAt, sizeof displayBuffer - kLineValueAt)).value_or(0.0);
    return join(std::string_view(d).substr(0, kBottomValueAt), textfmt::real(value), kSeparator, statusEnd('1'));
}

std::string krtBottomPart(std::string d)
{
    d[8] = kSeparator;
    d[15] = kSeparator;
    const std::string_view label = isBottomSelection(g_bottomUnit) ? bottomUnitText[g_bottomUnit] : "";
    d.replace(kKrtLabelAt, kKrtLabelLength, textfmt::field(label, kKrtLabelLength));
    d[22] = kSeparator;
    const std::string value =
        textfmt::applyRealFormat(g_krtformat, g_bottomReading).value_or(textfmt::real(g_bottomReading));
    return join(std::string_view(d).substr(0, kKrtValueAt), value, kSeparator, statusEnd('1'));
}

std::string almoBottomPart(std::string d)
{
    d[8] = kSeparator;
    d[17] = kSeparator;
    d[22] = kSeparator;
    return join(d, kSeparator, statusEnd('1'));
}

// The display line's part; a selection other than percent or temperature
// takes the family's `bottomPart`.
std::string linePart(std::string (*bottomPart)(std::string))
{
    std::string d = displayText(displayBuffer);
    if (g_bottomUnit == kPercentSelection) {
        return lineValuePart(std::move(d), kPercentText);
    }
    if (g_bottomUnit == kTemperatureSelection) {
        return lineValuePart(std::move(d), "degC");
    }
    return bottomPart(std::move(d));
}

// The RX3 families publish only a reading within its limits; the ALMO and
// KRT581 also one beyond an alarm or not calibrated, but not an overload.
bool readingPublishable()
{
    if (g_displayingPressure == 0) {
        return false;
    }
    return family::loaded().readout == family::Readout::display ? limitFlag[0] == ' ' : limitFlag[0] != '*';
}

// ---- the upload tick ----

bool publishingSettingsComplete() { return g_int_Address[0] != '\0' && g_int_Password[0] != '\0'; }

constexpr int kNoFreshReading = 1;

// A running PC-timed session takes every reading it needs: the upload
// takes none of them, but publishes each once (while it waits for its
// session too, as it is the latest there is) or waits for the next.
int refreshReading()
{
    if (sessionNeedsTheInstrument()) {
        return takeUnpublishedPcReading() ? 0 : kNoFreshReading;
    }
    return family::loadedDriver().live.webReading();
}

constexpr std::size_t kBlankedBytes = 200;

void storeRecord(const std::string& record)
{
    std::memset(morvedata, ' ', kBlankedBytes);
    std::memcpy(morvedata, record.data(), record.size());
    morvedata[record.size()] = '\0';
}

void uploadTick()
{
    if (telluxEnded()) {
        endPublishingWithoutTellux();
        return;
    }
    if (unitOnline == 0 || !publishingSettingsComplete()) {
        return;
    }
    if (g_displayingPressure == 0) {
        std::strcpy(g_resetinternet, kResetNo);
    }
    if (!publishedFamily() || refreshReading() != 0) {
        return;
    }
    const std::optional<std::string> record = buildPublishRecord();
    if (!record) {
        return;
    }
    storeRecord(*record);
    adviseKnob();
}

}  // namespace

std::optional<std::string> buildPublishRecord()
{
    if (!publishedFamily()) {
        return std::nullopt;
    }
    std::string record = addressAndResetFields();
    record += settingFields();
    if (!readingPublishable()) {
        return std::nullopt;
    }
    record += family::loadedDriver().live.webPart();
    // A '*' ends the data of tellux's web request.
    std::replace(record.begin(), record.end(), '*', ' ');
    if (record.size() >= sizeof morvedata) {
        return std::nullopt;
    }
    return record;
}

std::string rx3proWebPart() { return avLocalLine() ? rx3AvPart() : rx3Part(kRx3ProLayout); }
std::string rx3isWebPart() { return rx3Part(kRx3IsLayout); }
std::string almoWebPart() { return linePart(almoBottomPart); }
std::string krt581WebPart() { return linePart(krtBottomPart); }
std::string noWebPart() { return {}; }

int readDisplayForWeb() { return sendAndGet('O'); }
int readAlmoForWeb() { return readAlmoPresAndTemp(); }
int readKrt581ForWeb() { return readKRTPressureAndAll(); }
int readNothingForWeb() { return 0; }

int upDateInt(int, int, int event, int, int)
{
    if (event == ui::kEventTimerTick) {
        uploadTick();
    }
    return 0;
}
