// Replies of the VLM (framed; positions count from the ACK at byte 0). The
// VLM reports in its selected built-in unit; for the two user-defined units
// it stays in bar and the program converts, rewriting the reading's value
// texts in the receive buffer so that whatever copies the reply shows user
// units too.
#include <algorithm>
#include <cstring>
#include <string>

#include "morvetin/link/decoders.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/formats.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/selected_unit.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/unit_tables.h"
#include "platform/format.h"

namespace {

using reply::Field;
using reply::Rule;
using reply::textSlot;

constexpr int kPercentSelection = 3;

// Unit and bottom-line digits index the unit tables; a digit outside them
// is refused and the selection kept.
bool acceptUnit(std::int32_t unit) { return isPressureUnit(unit); }
bool acceptBottomSelection(std::int32_t selection) { return isBottomSelection(selection); }
bool acceptTimeUnit(std::int32_t unit) { return isTimeUnit(unit); }

const Field kVlmConfiguration[] = {
    {Rule::Number, 8, 0, &g_lowerPrRange},
    {Rule::Number, 17, 0, &g_higherPrRange},
    {Rule::Number, 26, 0, &g_overLoadPr},
    {Rule::Text, 35, 6, textSlot(g_dateCaled)},
    {Rule::Text, 41, 6, textSlot(g_dateLastSpaned)},
    {Rule::Digit, 48, 0, &g_resolution},
    {Rule::Digit, 49, 0, &g_tempComp},
    {Rule::Digit, 50, 0, &g_calType},
    {Rule::Digit, 51, 0, &g_i_type},
    {Rule::Digit, 53, 0, &g_bottomUnit, acceptBottomSelection},
};

const Field kVlmIdentity[] = {
    {Rule::TextToSemicolon, 8, 13, textSlot(g_instrumentserialno)},
    {Rule::Text, 8, 13, textSlot(g_pmUnitNumber)},
    {Rule::Text, 8, 16, textSlot(g_pmUnitNumberconfig)},
    {Rule::Text, 21, 3, textSlot(g_unitAccuracy)},
    {Rule::Digit, 24, 0, &g_baudRate},
    {Rule::Digit, 26, 0, &g_autoLogStatus},
    {Rule::Digit, 27, 0, &g_event_unit, acceptTimeUnit},
    {Rule::Hex3, 28, 0, &g_event_time},
    {Rule::Digit, 32, 0, &g_ADCSampleCounts},
    {Rule::Digit, 33, 0, &g_leak_unit, acceptTimeUnit},
    {Rule::Hex3, 34, 0, &g_leak_duration},
    {Rule::NumberIn, 38, 8, &g_highAlarmLimit},
    {Rule::NumberIn, 46, 8, &g_lowerAlarmLimit},
};

// The unit digit of a reply, unless a user unit is selected (the VLM then
// runs in bar and reports that).
void readUnit(int pos)
{
    if (!isUserUnit(g_uomSelected)) {
        if (const auto unit = reply::hex1At(pos); unit && acceptUnit(*unit)) {
            g_uomSelected = *unit;
        }
    }
}

// The factor of a user unit, 1.0 for the units the instrument converts.
double userUnitFactor() { return isUserUnit(g_uomSelected) ? g_conversionFactor : 1.0; }

// Writes `text` over the receive buffer from `pos`, at most `count` bytes.
void overwrite(int pos, const std::string& text, std::size_t count)
{
    const std::size_t length = std::min({text.size(), count, static_cast<std::size_t>(kRxBufferSize - pos)});
    std::memcpy(rxBuffer + pos, text.data(), length);
}

bool bottomIsScaled() { return g_bottomUnit >= 0 && g_bottomUnit <= 2; }

// A user unit: the values become user units, in the reply's texts as well.
void convertReadingToUserUnit(bool topRead, bool bottomRead)
{
    if (topRead) {
        g_topReading *= g_conversionFactor;
    }
    set_format(static_cast<float>(g_conversionFactor * g_overLoadPr), g_vlm_format_string);
    const std::string topText = textfmt::applyRealFormat(g_vlm_format_string, g_topReading).value_or("");
    overwrite(8, topText, topText.size());
    overwrite(17, std::string(unittext[g_uomSelected], 6), 6);
    if (bottomIsScaled()) {
        if (bottomRead) {
            g_bottomReading *= g_conversionFactor;
        }
        overwrite(31, textfmt::applyRealFormat(g_vlm_format_string, g_bottomReading).value_or(""), topText.size());
    }
}

}  // namespace

int decodeVlmConfiguration()
{
    reply::readFields(kVlmConfiguration);
    readUnit(47);
    g_talkingto = static_cast<std::uint8_t>(g_i_type);
    applySelectedUnit();
    return 0;
}

int decodeVlmIdentity()
{
    reply::readFields(kVlmIdentity);
    g_noOfStopBits = reply::digitAt(25) - 1;
    return 0;
}

int decodeVlmMaxMin()
{
    const double factor = userUnitFactor();
    if (const auto maximum = reply::numberIn(8, 7)) {
        setMaximum(*maximum * factor);
    }
    if (const auto minimum = reply::numberIn(15, 7)) {
        setMinimum(*minimum * factor);
    }
    if (const auto tare = reply::numberIn(22, 7)) {
        g_tare = *tare * factor;
    }
    reply::copyText(g_softwareversion, reply::rawText(30, 14));
    return 0;
}

int decodeVlmTemperature()
{
    reply::keep(g_temperature, reply::numberIn(8, 5));
    g_batteryStatus = reply::digitAt(14);
    return 0;
}

int decodeVlmReading()
{
    const auto top = reply::numberAt(8);
    reply::keep(g_topReading, top);
    setLiveLimitFlag(rxBuffer[43]);
    readUnit(45);
    if (const auto selection = reply::hex1At(46); selection && acceptBottomSelection(*selection)) {
        g_bottomUnit = *selection;
    }
    if (g_bottomUnit == kPercentSelection) {
        std::memcpy(g_bottomUnitText, bottomUnitText[kPercentSelection], 7);
    } else {
        reply::keep(g_bottomUnitText, reply::textAt(25, 6));
    }
    const auto bottom = reply::numberAt(31);
    reply::keep(g_bottomReading, bottom);
    g_batteryStatus = reply::digitAt(47);
    g_displayingPressure = 1;
    if (isUserUnit(g_uomSelected)) {
        convertReadingToUserUnit(top.has_value(), bottom.has_value());
    }
    topLineDecPlaces = static_cast<std::int8_t>(reply::decimalsInWord(8));
    keepMaxMin(g_topReading);
    return 0;
}
