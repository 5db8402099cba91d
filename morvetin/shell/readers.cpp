#include "morvetin/shell/readers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "morvetin/link/dispatcher.h"
#include "morvetin/model/adjustment_state.h"
#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/shell/krt581_panel.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/format.h"
#include "platform/ui.h"

namespace {

// ---- giving the instrument up ----

void switchOffLine()
{
    ui::setValue(mainPanel, roleControl(mainrole::onlineLed), 0);
    ui::suspendTimers();
}

// A failed ALMO query; true when it was the failure too many.
bool almoQueryFailed()
{
    countFailedScan();
    if (retriesForFail <= kTolerableFailures) {
        return false;
    }
    switchOffLine();
    return true;
}

void takeKrt581Offline()
{
    g_displayingPressure = 0;
    switchOffLine();
    unitOnline = 0;
}

// ---- the KRT581 queries ----

// Sends the "IR" read of `subCommand` ('n').
int askKrt581Value(std::int8_t subCommand)
{
    subIRCmd = subCommand;
    txAlmoCmdStr[0] = static_cast<char>('0' + subCommand);
    txAlmoCmdStr[1] = '\0';
    return sendAndGet('n');
}

// Error codes 0, 10, 100 and 200 are normal; any other takes the indicator
// offline. A second digit '4' also ends the reading.
bool normalErrorCode()
{
    const std::optional<int> code = textfmt::scanInteger(std::string_view(g_krt581error, 4), 4);
    return code && (*code == 0 || *code == 10 || *code == 100 || *code == 200);
}

bool blockingErrorCode() { return g_krt581error[1] == '4'; }

// The limit flag follows the percent of the previous reading: the reading's
// own percent is read after it.
char krt581LimitFlag()
{
    constexpr double kOverload = 110.0;
    if (g_krt581Pect >= kOverload) {
        return '*';
    }
    if (g_krt581SymalarmStatus != 0) {
        if (g_krt581Pect <= g_krt581lowAlarm) {
            return '<';
        }
        if (g_krt581Pect >= g_krt581highAlarm) {
            return '>';
        }
    }
    return ' ';
}

void noteLimitFlag(char flag)
{
    setLiveLimitFlag(flag);
    setLiveRangeFlag(flag);
}

// ---- bar graph ----

void showBarGraph()
{
    const int lit = std::min(static_cast<int>(std::trunc(g_pect / kPercentPerSegment)), kBarSegments);
    for (int segment = 0; segment < kBarSegments; ++segment) {
        ui::setVisible(mainPanel, kFirstBarSegment + segment, false);
    }
    for (int segment = 0; segment < lit; ++segment) {
        ui::setVisible(mainPanel, kFirstBarSegment + segment, true);
    }
    events::processEvents();
}

// ---- texts of the reading ----

constexpr char kTwoDecimals[] = "%s<%f[w8p2]";
constexpr int kBottomWidth = 8;

std::string formatted(const char* format, double value)
{
    return textfmt::applyRealFormat(format, value).value_or("");
}

// The bottom value of each selection and its format; tare and temperature
// have none on the KRT581.
struct BottomValue {
    std::int32_t selection;
    const double* value;
    const char* format;  // null: the value format `g_krtformat`
};

const BottomValue kKrt581BottomValues[] = {
    {0, &g_krtmaximum, nullptr}, {1, &g_krtminimum, nullptr}, {3, &g_pect, kTwoDecimals}, {5, &g_switch, kTwoDecimals}};

// The bottom value text, whose value also becomes `g_bottomReading`; blank
// for a selection without a value.
std::string krt581BottomText()
{
    for (const BottomValue& bottom : kKrt581BottomValues) {
        if (bottom.selection == g_bottomUnit) {
            g_bottomReading = *bottom.value;
            return formatted(bottom.format != nullptr ? bottom.format : g_krtformat, g_bottomReading);
        }
    }
    return "";
}

// Writes `text` into `buffer` from `at`, never at or past `end`.
void put(char* buffer, int end, int at, std::string_view text)
{
    const int length = std::min(static_cast<int>(text.size()), end - at);
    if (length > 0) {
        std::memcpy(buffer + at, text.data(), static_cast<std::size_t>(length));
    }
}

void blankNulAndFill(char* text, int count)
{
    std::replace_if(text, text + count, [](char c) { return c == '\0' || static_cast<unsigned char>(c) == 0xFF; },
                    ' ');
}

std::string_view sixCharacters(const char* text) { return std::string_view(text, strnlen(text, 6)); }

// The display line: value 0, unit 9, line feed 17, bottom value 18, bottom
// kind 27, limit flag 35; 40 characters and a NUL.
namespace line {
constexpr int unit = 9;
constexpr int lineFeed = 17;
constexpr int bottomValue = 18;
constexpr int bottomKind = 27;
constexpr int limit = 35;
constexpr int length = 40;
}  // namespace line

void buildKrt581DisplayLine(const std::string& valueText, const std::string& bottomText)
{
    std::memset(displayBuffer, ' ', line::length);
    put(displayBuffer, line::length, 0, valueText);
    put(displayBuffer, line::length, line::unit, sixCharacters(g_topUnitText));
    displayBuffer[line::lineFeed] = '\n';
    put(displayBuffer, line::length, line::bottomValue, textfmt::field(bottomText, kBottomWidth));
    if (isBottomSelection(g_bottomUnit)) {
        put(displayBuffer, line::length, line::bottomKind, std::string_view(bottomUnitText[g_bottomUnit], 6));
    }
    displayBuffer[line::limit] = limitFlag[0];
    blankNulAndFill(displayBuffer, line::length);
    displayBuffer[line::length] = '\0';
}

void buildReadingImage(const std::string& valueText, const std::string& bottomText)
{
    using namespace readingimage;
    std::memset(rxBuffer, ' ', length);
    put(rxBuffer, length, value, textfmt::field(valueText, valueWidth));
    put(rxBuffer, length, unit, std::string_view(g_topUnitText, unitWidth));
    rxBuffer[lineFeed] = '\n';
    put(rxBuffer, length, bottomKind, std::string_view(g_bottomUnitText, unitWidth));
    put(rxBuffer, length, bottomValue, textfmt::field(bottomText, valueWidth));
    rxBuffer[limit] = limitFlag[0];
    blankNulAndFill(rxBuffer, length);
}

// The queries of one KRT581 reading after the error and battery checks;
// 0 when all were answered.
int askKrt581Readings()
{
    g_display2ndGraph = 1;
    if (const int result = askKrt581Value(1); result != 0) {
        return result;
    }
    if (g_krt581SymswitchStatus != 0) {
        if (const int result = askKrt581Value(2); result != 0) {
            return result;
        }
    }
    if (g_krt581SymtareStatus != 0) {
        if (const int result = askKrt581Value(8); result != 0) {
            return result;
        }
    }
    noteLimitFlag(krt581LimitFlag());
    for (const std::int8_t subCommand : {4, 5, 7}) {
        if (const int result = askKrt581Value(subCommand); result != 0) {
            return result;
        }
    }
    return 0;
}

// ---- the readings ----

std::int8_t readAlmoQueries()
{
    if (g_almoCalMode == 0 && sendAndGet('W') != 0 && almoQueryFailed()) {
        return 1;
    }
    if (sendAndGet('R') == 0) {
        return 0;
    }
    almoQueryFailed();
    return 1;
}

std::int32_t readKrt581Queries()
{
    txAlmoCmdStrLen = 1;
    if (const int result = sendAndGet('t'); result != 0) {
        return result;
    }
    if (!normalErrorCode()) {
        takeKrt581Offline();
    }
    if (blockingErrorCode()) {
        takeKrt581Offline();
        return 1;
    }
    g_displayingPressure = 1;
    if (const int result = sendAndGet('s'); result != 0) {
        return result;
    }
    if (const int result = askKrt581Readings(); result != 0) {
        return result;
    }
    showBarGraph();
    const std::string bottomText = krt581BottomText();
    const std::string valueText = formatted(g_krtformat, g_topReading);
    buildKrt581DisplayLine(valueText, bottomText);
    buildReadingImage(valueText, bottomText);
    return 0;
}

// A good reading notes how long it took.
template <typename Result>
Result timedReading(Result (*read)())
{
    const double began = clk::now();
    const Result result = read();
    if (result == 0) {
        readingSeconds = clk::now() - began;
    }
    return result;
}

int pcLoggingTimer() { return roleControl(mainrole::loggingTimer); }

// A reading not yet handed to the session is not read over: it would be
// lost unrecorded, and the session gets its record from it anyway.
void loggingTick(int event, bool (*read)())
{
    if (event != ui::kEventTimerTick) {
        return;
    }
    pcTickDueAt = clk::now() + ui::interval(mainPanel, pcLoggingTimer());
    if (!readingWaitsForSession()) {
        keepPcReading(read());
    }
}

bool readAlmo() { return readAlmoPresAndTemp() == 0; }
bool readKrt581() { return readKRTPressureAndAll() == 0; }

}  // namespace

std::int8_t readAlmoPresAndTemp() { return timedReading(readAlmoQueries); }

std::int32_t readKRTPressureAndAll() { return timedReading(readKrt581Queries); }

namespace {

bool pcTimedSessionRuns() { return family::loaded().logging == family::Logging::pcTimed && loggingOn != 0; }

}  // namespace

bool readingWaitsForSession() { return pcTimedSessionRuns() && almologdataready != 0; }

bool sessionNeedsTheInstrument() { return pcTimedSessionRuns() && (almologdataready != 0 || pcRecordDue()); }

void keepPcReading(bool good)
{
    almologdataready = good ? 1 : 0;
    pcReadingUnpublished = almologdataready;
}

bool takeUnpublishedPcReading() { return std::exchange(pcReadingUnpublished, std::int8_t{0}) != 0; }

void startPcLoggingTimer(double seconds)
{
    ui::setInterval(mainPanel, pcLoggingTimer(), seconds);
    ui::setEnabled(mainPanel, pcLoggingTimer(), true);
    pcTickDueAt = clk::now() + seconds;
    almologdataready = 0;  // a reading from before belongs to no record of this run
    pcReadingUnpublished = 0;
}

bool pcRecordDue()
{
    return ui::enabled(mainPanel, pcLoggingTimer()) && clk::now() + readingSeconds >= pcTickDueAt;
}

int eventTimer(int, int, int event, int, int)
{
    loggingTick(event, readAlmo);
    return 0;
}

int krt581Event(int, int, int event, int, int)
{
    loggingTick(event, readKrt581);
    return 0;
}
