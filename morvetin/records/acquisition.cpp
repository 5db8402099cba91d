#include "morvetin/records/acquisition.h"

#include <cstring>
#include <string>
#include <string_view>

#include "morvetin/certificates/cert_data_state.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/link/framed.h"
#include "morvetin/link/link_state.h"
#include "morvetin/link/port.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/records/record_header.h"
#include "morvetin/shell/live_state.h"
#include "morvetin/shell/main_panel.h"
#include "morvetin/shell/panel_handles.h"
#include "morvetin/shell/run_flags.h"
#include "morvetin/shell/shell_state.h"
#include "morvetin/shell/texts.h"
#include "platform/format.h"
#include "platform/ui.h"

namespace {

// Where each family's record waits in the receive buffer, and its length
// in the .log file. The 68-byte records are reading images with the PC's
// time and date written into them.
struct RecordSource {
    std::uint8_t family;
    int from;
    int length;
    bool stamped;
};

constexpr RecordSource kRecordSources[] = {
    {families::rx3pro, 6, 57, false}, {families::rx3is, 0, 55, false}, {families::vlm, 6, 68, true},
    {families::almo, 4, 68, true},    {families::krt581, 4, 68, true},
};

constexpr int kRx3proPacketLength = 59;
constexpr int kVlmPacketLength = 49;
constexpr int kRx3isBlockLength = 55;

// Record offsets of the time and date stamp.
constexpr int kStampTime = 39;
constexpr int kStampDate = 48;

const RecordSource* recordSource()
{
    for (const RecordSource& source : kRecordSources) {
        if (source.family == g_morvefor) {
            return &source;
        }
    }
    return nullptr;
}

// Takes the record into the receive buffer; false when none came whole.
bool receiveRecord()
{
    switch (g_morvefor) {
    case families::rx3is: {
        const bool whole = port::readReply(kRx3isBlockLength) && bytesRead == kRx3isBlockLength && comsStatus == 0;
        port::flushInput();
        return whole;
    }
    case families::rx3pro:
    case families::vlm:
        if (rxPacket(g_morvefor == families::vlm ? kVlmPacketLength : kRx3proPacketLength) != 0) {
            return false;
        }
        sendJustACKNAK(ACK);
        return true;
    default:
        almologdataready = 0;
        return true;
    }
}

void stampRecord(char* record)
{
    const PcClock clock = pcClock();
    const std::string date =
        textfmt::join(clock.date.substr(3, 2), "/", clock.date.substr(0, 2), "/", clock.date.substr(6, 4));
    std::memcpy(record + kStampTime, clock.time.data(), clock.time.size());
    record[kStampTime + clock.time.size()] = ' ';
    std::memcpy(record + kStampDate, date.data(), date.size());
}

// ---- the leak test's unit ----

constexpr int kQuantityPressure = 236;  // caption
constexpr int kQuantityAltitude = 354;  // messages
constexpr int kQuantityVelocity = 355;

// Leak view controls.
constexpr int kLeakGraph = 2;
constexpr int kQuantityLabel = 9;
constexpr int kUnitText = 12;
constexpr int kEndUnitText = 20;
constexpr int kSecondLineText = 13;

// Certificate panel: the leak-rate field and its range for altitude and
// velocity tests.
constexpr int kCertLeakRate = 7;
constexpr double kAltitudeSpan = 105000.0;
constexpr double kVelocitySpan = 600.0;

struct LeakUnit {
    std::string unit;
    std::string quantity;
};

std::string displayWord(int at, int width) { return reply::textAt(at, width).value_or(""); }

void limitCertLeakRate(double span)
{
    if (certPanelOpened != 0) {
        ui::setPrecision(certPanel, kCertLeakRate, topLineDecPlaces);
        ui::setRange(certPanel, kCertLeakRate, -span, span);
    }
}

void noteQuantity(std::int8_t altitude, std::uint8_t velocity)
{
    g_alt_leak_test = altitude;
    g_velocity = velocity;
}

// The RX3PRO tests pressure, an altitude ("Local" or "Sea") or a velocity
// ("knots").
LeakUnit rx3proLeakUnit()
{
    constexpr int kAltitudeWordAt = 10;
    constexpr int kVelocityUnitAt = 19;
    constexpr int kLengthUnitAt = 24;
    constexpr int kUnitAt = 18;
    for (const std::string_view word : {std::string_view("Local"), std::string_view("Sea")}) {
        if (reply::rawText(kAltitudeWordAt, static_cast<int>(word.size())) == word) {
            const bool metres = rxBuffer[kLengthUnitAt] == 'm';
            g_feet_metres = metres ? 1 : 0;
            noteQuantity(1, 0);
            limitCertLeakRate(kAltitudeSpan);
            return {textfmt::join(word, metres ? "(m )" : "(ft)"), msgs[kQuantityAltitude]};
        }
    }
    if (reply::rawText(kVelocityUnitAt, 5) == "knots") {
        noteQuantity(0, 1);
        limitCertLeakRate(kVelocitySpan);
        return {displayWord(kUnitAt, 6), msgs[kQuantityVelocity]};
    }
    noteQuantity(0, 0);
    return {displayWord(kUnitAt, 6), pMsg[kQuantityPressure]};
}

LeakUnit rx3isLeakUnit()
{
    noteQuantity(0, 0);
    return {displayWord(11, 6), pMsg[kQuantityPressure]};
}

void showLeakUnit(const LeakUnit& leak)
{
    if (displayMode != 0) {
        const ui::Axes axes = ui::axes(leakGraphHandle, kLeakGraph);
        ui::setAxisLabels(leakGraphHandle, kLeakGraph, axes.xLabel, leak.quantity);
        ui::setLabel(leakGraphHandle, kQuantityLabel, leak.quantity);
        ui::setText(leakGraphHandle, kUnitText, leak.unit);
        ui::setText(leakGraphHandle, kEndUnitText, leak.unit);
        return;
    }
    const bool rx3is = g_morvefor == families::rx3is;
    ui::setText(leakTextHandle, kUnitText, displayWord(rx3is ? 11 : 19, 6));
    ui::setText(leakTextHandle, kSecondLineText, displayWord(rx3is ? 31 : 39, 3));
}

}  // namespace

int checkLogging()
{
    const RecordSource* source = recordSource();
    if (source == nullptr || !receiveRecord()) {
        port::flushInput();
        return 1;
    }
    const int offset = kRecordFileHeaderSize + logRecordsReceived * source->length;
    if (offset + source->length > kTargetBufferSize) {
        port::flushInput();
        return 1;
    }
    ++numOfLogReadings;
    ++logRecordsReceived;
    char* record = rxBuffer + source->from;
    if (source->stamped) {
        stampRecord(record);
    }
    std::memcpy(target_buff + offset, record, static_cast<std::size_t>(source->length));
    target_index = offset;
    port::flushInput();
    return 0;
}

void update_leak_units()
{
    if (g_leak_units_updated != 0) {
        return;
    }
    g_leak_units_updated = 1;
    if (sendAndGet('O') != 0) {
        return;
    }
    const LeakUnit leak = g_morvefor == families::rx3is ? rx3isLeakUnit() : rx3proLeakUnit();
    reply::copyText(leakPressureUnit, leak.unit);
    showLeakUnit(leak);
}
