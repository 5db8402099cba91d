// Replies of the ALMO pressure modules (ASCII lines; positions count from
// the start character). The module keeps only its calibration: its header
// gives serial, ranges, type and temperature limits, and the settings a
// user changes live in the ALMO configuration file. Readings come in
// thousandths of a bar; tare, unit, maximum and minimum, limit flags and
// the display text are the program's work.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "morvetin/link/ascii_line.h"
#include "morvetin/link/decoders.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/formats.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/selected_unit.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/model/unit_tables.h"
#include "platform/format.h"

namespace {

// Header fields: positions of the hexadecimal texts.
constexpr int kHeaderSerial = 19;
constexpr int kHeaderDate = 37;
constexpr int kHeaderModuleType = 239;
constexpr int kHeaderUpperRange = 295;
// The four range and temperature fields are 8 hexadecimal characters each, so neighbouring ones
// start 8 apart (295 and 303, 327 and 335).
constexpr int kHeaderLowerRange = 303;
constexpr int kHeaderHighTemperature = 327;
constexpr int kHeaderLowTemperature = 335;

constexpr double kOverloadRatio = 1.15;
constexpr double kPerMille = 1000.0;
constexpr int kSerialTextWidth = 15;
constexpr int kModuleNumberWidth = 13;

// Each code must stay exactly three characters long, because decodeAlmoHeader copies three bytes
// of it behind the serial number.
constexpr char zero030accuracy[] = "303";
constexpr char zero025accuracy[] = "253";
constexpr char zero05accuracy[] = "503";
constexpr char zero075accuracy[] = "753";

constexpr int kImageLength = 50;
constexpr int kDisplayTextLength = 40;
constexpr char kTwoDecimals[] = "%s<%f[w8p2]";

// ---- header ----

// A 32-bit value written as 8 hexadecimal characters, most significant
// byte first.
std::uint32_t headerWord(int pos)
{
    std::uint8_t bytes[4] = {};
    hex_to_byte(4, rxBuffer + pos, bytes);
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 as an int
    // would reach the sign bit. "0000012C" gives 300.
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           bytes[3];
}

// Takes the word's bits as an IEEE single without converting the number: "461C4000" becomes
// 10000.0, which is 10 bar once divided by kPerMille.
float headerFloat(int pos) { return std::bit_cast<float>(headerWord(pos)); }

// Decodes 12 hexadecimal characters into exactly six, with any padding kept, so a comparison with
// a type name must match all six.
std::string moduleType()
{
    std::uint8_t text[6] = {};
    hex_to_byte(6, rxBuffer + kHeaderModuleType, text);
    return std::string(reinterpret_cast<const char*>(text), 6);
}

// Needs g_higherPrRange from the same header and g_calType as the last "RF" answer left it.
// Calibration type 0 decides before the module type is looked at.
const char* accuracyFor(const std::string& type)
{
    if (g_calType == 0) {
        return zero075accuracy;
    }
    if (type == "ALMO A" || type == "ALMO B") {
        return g_higherPrRange < 1.0 ? zero030accuracy : zero025accuracy;
    }
    return zero05accuracy;
}

// Keeps the serial as a number, which chooseOverloadSlot searches for, and as two texts of
// different width. The text in g_pmUnitNumber is not complete until decodeAlmoHeader adds the
// accuracy code.
void noteModuleSerial()
{
    g_presentAlmoSerialNo = static_cast<std::int32_t>(headerWord(kHeaderSerial));
    const std::string serial = textfmt::integer(g_presentAlmoSerialNo);
    reply::copyText(g_instrumentserialno, textfmt::field(serial, kSerialTextWidth));
    reply::copyText(g_pmUnitNumber, textfmt::field(serial, kModuleNumberWidth));
}

// ---- settings from the configuration file ----

// The ALMO file holds the settings; settings out of range are read as
// their defaults (the file keeps them until a writer replaces them).
void readAlmoSettings()
{
    g_lowerAlarmLimit = cfgFloat32(cfg::kLowAlarm);
    g_highAlarmLimit = cfgFloat32(cfg::kHighAlarm);
    const int resolution = cfgDigit(cfg::kResolution);
    g_resolution = resolution >= 5 && resolution <= 7 ? resolution : 7;
    g_autoLogStatus = cfgDigit(cfg::kAutoLog);
    g_event_time = cfgInt32(cfg::kLogInterval);
    const int eventUnit = cfgDigit(cfg::kLogIntervalUnit);
    // The unit later indexes timearray in correctAlmoSettings, so a digit that is no time unit
    // must be replaced here.
    g_event_unit = isTimeUnit(eventUnit) ? eventUnit : 0;
    g_leak_duration = cfgInt32(cfg::kLeakDuration);
    const int leakUnit = cfgDigit(cfg::kLeakDurationUnit);
    g_leak_unit = isTimeUnit(leakUnit) ? leakUnit : 0;
}

// Puts the settings back within what the module allows; true when any
// changed (their bytes in the image are patched).
bool correctAlmoSettings()
{
    bool changed = false;
    // The products are formed as doubles, so a large count from the file cannot overflow an
    // integer.
    const double leakSeconds = static_cast<double>(g_leak_duration) * timearray[g_leak_unit];
    const double intervalSeconds = static_cast<double>(g_event_time) * timearray[g_event_unit];
    // A leak test shorter than one log interval resets both pairs together, to 2 and 3 of unit 0,
    // so that the new values agree with each other. Equal times are left alone.
    if (leakSeconds < intervalSeconds) {
        g_event_time = 2;
        g_event_unit = 0;
        g_leak_duration = 3;
        g_leak_unit = 0;
        setCfgInt32(cfg::kLogInterval, g_event_time);
        setCfgDigit(cfg::kLogIntervalUnit, 0);
        setCfgInt32(cfg::kLeakDuration, g_leak_duration);
        setCfgDigit(cfg::kLeakDurationUnit, 0);
        changed = true;
    }
    // Each alarm limit is held to its own end of the range: with a range of -1 to 10 bar, a low
    // limit of -2 becomes -1 and a high limit of 12 becomes 10.
    if (g_lowerAlarmLimit < g_lowerPrRange) {
        g_lowerAlarmLimit = g_lowerPrRange;
        setCfgFloat32(cfg::kLowAlarm, static_cast<float>(g_lowerAlarmLimit));
        changed = true;
    }
    if (g_highAlarmLimit > g_higherPrRange) {
        g_highAlarmLimit = g_higherPrRange;
        setCfgFloat32(cfg::kHighAlarm, static_cast<float>(g_highAlarmLimit));
        changed = true;
    }
    return changed;
}

// Runs after the header's ranges are known, because the alarm limits are corrected against them.
// The file is written again only when it could not be read or a setting was corrected.
void loadAlmoConfiguration()
{
    if (std::strncmp(CFG_PATH, CFG_PATHS[g_morvefor].data(), 20) != 0) {
        std::memcpy(CFG_PATH, CFG_PATHS[g_morvefor].data(), kCfgPathSize);
    }
    fillConfigImage(' ');
    if (!readConfigImage()) {
        fillNewConfigImage(false);
        resetCfgWrittenMark();
        storeConfigImage();
        return;
    }
    readAlmoSettings();
    if (correctAlmoSettings()) {
        resetCfgWrittenMark();
        storeConfigImage();
    }
}

// ---- reading ----

std::string formatted(const char* format, double value)
{
    // A value that cannot be formatted gives an empty text, which put() skips, leaving blanks in
    // the image.
    return textfmt::applyRealFormat(format, value).value_or("");
}

// Writes `text` into a fixed buffer from `pos`, never past `size`.
void put(char* buffer, int size, int pos, std::string_view text)
{
    // A start beyond the buffer gives a negative length and nothing is copied. With size 50 and
    // position 42, a text of 10 characters is cut to 8.
    const int length = std::min(static_cast<int>(text.size()), size - pos);
    if (length > 0) {
        std::memcpy(buffer + pos, text.data(), static_cast<std::size_t>(length));
    }
}

void blankControlBytes(char* text, int count)
{
    // Unit texts may be copied at full width with their NULs, which would end the text early. The
    // cast is needed because 0xFF in a signed char compares as -1.
    for (int i = 0; i < count; ++i) {
        if (text[i] == '\0' || static_cast<unsigned char>(text[i]) == 0xFF) {
            text[i] = ' ';
        }
    }
}

// The extremes are compared in bar, so the comparison does not depend on the selected unit; only
// the shown values are converted. A requested restart takes the current reading for both, so
// g_topReading must already be computed.
void updateMaxMin()
{
    if (almoSetMaxMinFlag != 0) {
        almoSetMaxMinFlag = 0;
        resetMaxMin(g_topReading);
        g_pr_max_in_bars = g_almoPressureBar;
        g_pr_min_in_bars = g_almoPressureBar;
    }
    if (g_almoPressureBar > g_pr_max_in_bars) {
        g_pr_max_in_bars = g_almoPressureBar;
        setMaximum(g_almoPressureBar * g_conversionFactor);
    }
    if (g_almoPressureBar < g_pr_min_in_bars) {
        g_pr_min_in_bars = g_almoPressureBar;
        setMinimum(g_almoPressureBar * g_conversionFactor);
    }
}

// Overload is tested first, since such a pressure normally exceeds the high alarm too. With an
// upper range of 10 bar, 12 bar passes the 11.5 bar overload limit and gives '*'. The count rises
// with every reading above it, not once per event. A pressure equal to a limit raises no flag.
char limitFor(double bar)
{
    if (bar > g_overLoadPr) {
        if (g_almoIndex >= 0 && g_almoIndex < kAlmoOverloadSlots) {
            g_almoOverLoads[g_almoIndex].count += 1.0f;
        }
        return '*';
    }
    if (bar > g_highAlarmLimit) {
        return '>';
    }
    if (bar < g_lowerAlarmLimit) {
        return '<';
    }
    return ' ';
}

// The bottom value of the selection, with its 8-character text: maximum,
// minimum and tare in the reading's format, percent and temperature with
// two decimals.
std::string bottomValueText()
{
    // The order must match the selections 0, 1 and 2 of g_bottomUnit.
    const double* const inReadingUnit[] = {&g_topMax, &g_topMin, &g_tare};
    if (g_bottomUnit >= 0 && g_bottomUnit <= 2) {
        g_bottomReading = *inReadingUnit[g_bottomUnit];
        return formatted(g_almoformat, g_bottomReading);
    }
    g_bottomReading = g_bottomUnit == 3 ? g_pect : g_temperature;
    return formatted(kTwoDecimals, g_bottomReading);
}

// The first line holds the value from 0 and the unit from 9; the line feed at 17 starts the second
// line at 18. Later writes cover an overlong top text in their places. A bottom selection outside
// 0 to 4 leaves the second line blank.
void buildDisplayText(const std::string& topText, const std::string& bottomText)
{
    constexpr int kSize = sizeof displayBuffer;
    clearBuf(displayBuffer, kImageLength, ' ');
    put(displayBuffer, kDisplayTextLength, 0, topText);
    put(displayBuffer, kSize, 9, std::string_view(g_topUnitText, strnlen(g_topUnitText, 6)));
    displayBuffer[17] = '\n';
    if (g_bottomUnit >= 0 && g_bottomUnit <= 2) {
        put(displayBuffer, kSize, 18, std::string_view(bottomUnitText[g_bottomUnit], 6));
        put(displayBuffer, kSize, 25, bottomText);
    } else if (g_bottomUnit == 3) {
        put(displayBuffer, kSize, 18, bottomText);
        displayBuffer[27] = '%';
    } else if (g_bottomUnit == 4) {
        put(displayBuffer, kSize, 18, bottomText);
        put(displayBuffer, kSize, 27, std::string_view(msgs[kDegreesText], strnlen(msgs[kDegreesText], 6)));
    }
    blankControlBytes(displayBuffer, kDisplayTextLength);
    displayBuffer[kDisplayTextLength] = '\0';
}

// Overwrites the module's reply in the receive buffer, so everything needed from that reply must
// be decoded first. The image is 50 bytes without a closing NUL.
void buildReadingImage(const std::string& topText, const std::string& bottomText)
{
    clearBuf(rxBuffer, kImageLength, ' ');
    put(rxBuffer, kImageLength, 4, textfmt::field(topText, 8));
    put(rxBuffer, kImageLength, 13, std::string_view(g_topUnitText, 6));
    rxBuffer[20] = '\n';
    put(rxBuffer, kImageLength, 21, std::string_view(g_bottomUnitText, 6));
    put(rxBuffer, kImageLength, 27, textfmt::field(bottomText, 8));
    rxBuffer[39] = limitFlag[0];
    blankControlBytes(rxBuffer, kImageLength);
}

}  // namespace

void chooseOverloadSlot()
{
    for (int slot = 0; slot < kAlmoOverloadSlots; ++slot) {
        if (g_almoOverLoads[slot].serial == g_presentAlmoSerialNo) {
            g_almoIndex = slot;
            return;
        }
    }
    // An unknown serial takes the slot after the last one given out, wrapping to 0 after the last
    // slot. The serial that held it loses its count, and the new one starts at zero.
    ++g_almocfgIndexAt;
    if (g_almocfgIndexAt >= kAlmoOverloadSlots || g_almocfgIndexAt < 0) {
        g_almocfgIndexAt = 0;
    }
    g_almoOverLoads[g_almocfgIndexAt] = AlmoOverload{g_presentAlmoSerialNo, 0.0f};
    g_almoIndex = g_almocfgIndexAt;
}

// The order matters: the ranges come before the accuracy code and the configuration, which both
// use them, and the serial before the search for its overload slot.
int decodeAlmoHeader()
{
    noteModuleSerial();
    g_lowerPrRange = headerFloat(kHeaderLowerRange) / kPerMille;
    g_higherPrRange = headerFloat(kHeaderUpperRange) / kPerMille;
    g_overLoadPr = g_higherPrRange * kOverloadRatio;
    reply::copyText(g_unitAccuracy, accuracyFor(moduleType()));
    // The code fills positions 13 to 15, straight after the serial field, and the NUL goes to 16.
    std::memcpy(g_pmUnitNumber + kModuleNumberWidth, g_unitAccuracy, 3);
    g_pmUnitNumber[kModuleNumberWidth + 3] = '\0';
    reply::copyText(g_dateCaled, reply::rawText(kHeaderDate, 6));
    g_highTemperatureLimit = headerFloat(kHeaderHighTemperature);
    g_lowTemperatureLimit = headerFloat(kHeaderLowTemperature);
    loadAlmoConfiguration();
    g_logStatus = 0;
    g_rs232Status = 0;
    applySelectedUnit();
    // The format is chosen for the overload pressure in the selected unit, not just the upper
    // range, so a 10 bar module gets one for 11.5 bar.
    set_Almoformat(static_cast<float>(g_conversionFactor * g_overLoadPr), g_almoformat);
    chooseOverloadSlot();
    return 0;
}

int almoSpanDateAndCalType()
{
    bool answered = formatTx_Almo("CD", '?', nullptr, 0, '0') == 0;
    // An answer to another line (one that came after that line's time-out)
    // has taken the place of this one's, which is asked for once more.
    if (!answered && answersAnotherLine("CD")) {
        answered = formatTx_Almo("CD", '?', nullptr, 0, '0') == 0;
    }
    // rx_Almo puts a NUL where the checksum began, so a NUL here means the answer carries no date.
    // The calibration date from the header then stands in, which is why the header must be decoded
    // earlier.
    if (answered && rxBuffer[5] != '\0') {
        reply::copyText(g_dateLastSpaned, reply::rawText(5, 8));
    } else {
        reply::copyText(g_dateLastSpaned, std::string_view(g_dateCaled, strnlen(g_dateCaled, 6)));
    }
    // The result is not needed here: rx_Almo itself sets g_calType from a good "RF" answer. The
    // last argument is the number 0, meaning no extra character, unlike the '0' sent with "CD".
    formatTx_Almo("RF", '?', nullptr, 0, 0);
    return 0;
}

int decodeAlmoTemperature()
{
    const auto temperature = reply::numberAt(4);
    if (!temperature) {
        return 0;
    }
    // The first value is taken as it is, so that no earlier content is averaged in. Later ones
    // count half: 20 followed by 24 gives 22, and another 24 gives 23. An unreadable number leaves
    // the temperature unchanged.
    if (g_firstAlmoTempReading == 0) {
        g_temperature = *temperature;
        g_firstAlmoTempReading = 1;
    } else {
        g_temperature = (g_temperature + *temperature) / 2.0;
    }
    return 0;
}

int decodeAlmoReading()
{
    const auto perMille = reply::numberAt(4);
    if (!perMille) {
        return 0;
    }
    g_displayingMvVMa = 0;
    g_displayingPressure = 1;
    g_display2ndGraph = 1;
    // A reply of 2500 with a tare of 0.5 bar gives 2.0 bar. The extremes, limit flags and
    // percentage below all work on this tared pressure.
    g_almoPressureBar = *perMille / kPerMille - g_almoTareBar;
    g_topReading = g_conversionFactor * g_almoPressureBar;
    g_tare = g_conversionFactor * g_almoTareBar;
    updateMaxMin();
    const char flag = limitFor(g_almoPressureBar);
    setLiveLimitFlag(flag);
    setLowerLineAlarm(flag);
    // Adding the low limit's magnitude moves a negative low limit to zero: with limits of -1 and 9
    // bar, 4 bar gives 5 / 10, or 50 percent.
    g_pect = 100.0 * (g_almoPressureBar + std::fabs(g_lowerAlarmLimit)) /
             (g_highAlarmLimit + std::fabs(g_lowerAlarmLimit));
    const std::string topText = formatted(g_almoformat, g_topReading);
    const std::string bottomText = textfmt::field(bottomValueText(), 8);
    buildDisplayText(topText, bottomText);
    buildReadingImage(topText, bottomText);
    return 0;
}
