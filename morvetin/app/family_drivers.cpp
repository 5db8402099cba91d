#include "morvetin/app/family_drivers.h"

#include <array>

#include "morvetin/app/scan.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/leak_setup.h"
#include "morvetin/records/log_session.h"
#include "morvetin/records/log_setup.h"
#include "morvetin/records/log_views.h"

namespace {

using family::Driver;
using family::LogSteps;

// log {start timed log, stop timed log, request event, receive record, convert reading, text record,
//      leak test refusal, start leak test, end leak test, note leak unit}
constexpr LogSteps kUnloggedLog{startLogByKey, stopLogByKey, sendEventKey, receiveNoRecord, keepReadingImage,
                                noLogText, noLeakTestRefusal, startNoLeakTest, leakTestAlreadyEnded, noLeakUnit};
constexpr LogSteps kRx3proLog{startLogByKey, stopLogByKey, sendEventKey, receiveFramedRecord, keepReadingImage,
                              rx3proLogText, rx3proLeakTestRefusal, startRx3LeakTest, leakTestAlreadyEnded,
                              noteRx3proLeakUnit};
constexpr LogSteps kVlmLog{startVlmLog, stopVlmLog, sendEventKey, receiveFramedRecord, convertVlmReading,
                           readingLogText, vlmLeakTestRefusal, startVlmLeakTest, endVlmLeakTest, noLeakUnit};
constexpr LogSteps kAlmoLog{startPcTimedLog, stopPcTimedLog, takeAlmoReadingNow, takePcTimedRecord,
                            keepReadingImage, readingLogText, noLeakTestRefusal, startPcTimedLeakTest,
                            leakTestAlreadyEnded, noLeakUnit};
constexpr LogSteps kRx3isLog{startLogByKey, stopLogByKey, sendEventKey, receiveRawRecord, keepReadingImage,
                             rx3isLogText, rx3isLeakTestRefusal, startRx3LeakTest, leakTestAlreadyEnded,
                             noteRx3isLeakUnit};
constexpr LogSteps kKrt581Log{startPcTimedLog, stopPcTimedLog, takeKrt581ReadingNow, takePcTimedRecord,
                              keepReadingImage, readingLogText, noLeakTestRefusal, startPcTimedLeakTest,
                              leakTestAlreadyEnded, noLeakUnit};

// The families that show no reading and push no records of their own (the
// PC's start panel, KORBE, FENDAL, TORVIK and an RX3PRO in AV mode): the
// keys of a log and an EVENT, and nothing of a record or a leak test.
constexpr Driver withoutReading(std::uint8_t id)
{
    return {
        .id = id,
        .scan = {.tick = noScan},
        .log = kUnloggedLog,
    };
}

constexpr Driver kRx3pro{
    .id = families::rx3pro,
    .scan = {.tick = scanRx3},
    .log = kRx3proLog,
};
constexpr Driver kVlm{
    .id = families::vlm,
    .scan = {.tick = scanVlm},
    .log = kVlmLog,
};
constexpr Driver kAlmo{
    .id = families::almo,
    .scan = {.tick = scanAlmo},
    .log = kAlmoLog,
};
constexpr Driver kRx3is{
    .id = families::rx3is,
    .scan = {.tick = scanRx3},
    .log = kRx3isLog,
};
constexpr Driver kKrt581{
    .id = families::krt581,
    .scan = {.tick = scanKrt581},
    .log = kKrt581Log,
};

constexpr std::array<Driver, kFamilyCount> kDrivers = {
    withoutReading(0), kRx3pro, kVlm, withoutReading(3), withoutReading(4),
    withoutReading(5), withoutReading(6), kAlmo, kRx3is, kKrt581,
};

constexpr bool driversInOrder()
{
    for (std::size_t id = 0; id < kDrivers.size(); ++id) {
        if (kDrivers[id].id != id) {
            return false;
        }
    }
    return true;
}
static_assert(driversInOrder(), "each family's driver stands at its number");

}  // namespace

void bindFamilyDrivers() { family::bindDrivers(kDrivers); }
