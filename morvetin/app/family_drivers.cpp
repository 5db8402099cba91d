/*
 * Binds, for each instrument family, the functions that scan it, take it online, read its records,
 * show it live, work its panels and log it. The step tables are put together into one Driver per
 * family, and the drivers stand in an array indexed by family number. bindFamilyDrivers hands that
 * array over at run time, and callers then reach the steps through family::loadedDriver(). While
 * connecting, going_online.cpp runs readSettings first, afterRebuild if the family changed, then
 * showSettings and showOnline. The tables hold no state of their own: the steps work on the
 * program's globals.
 */
#include "morvetin/app/family_drivers.h"

#include <array>

#include "morvetin/app/going_online.h"
#include "morvetin/app/instrument_settings.h"
#include "morvetin/app/scan.h"
#include "morvetin/app/shutdown.h"
#include "morvetin/app/startup.h"
#include "morvetin/link/decoders.h"
#include "morvetin/model/family.h"
#include "morvetin/model/family_driver.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/file_listing.h"
#include "morvetin/records/import.h"
#include "morvetin/records/import_decoding.h"
#include "morvetin/records/leak_setup.h"
#include "morvetin/records/log_session.h"
#include "morvetin/records/log_setup.h"
#include "morvetin/records/log_views.h"
#include "morvetin/records/monitor_graph.h"
#include "morvetin/records/publish_record.h"
#include "morvetin/records/record_decoding.h"
#include "morvetin/records/record_file.h"
#include "morvetin/shell/display_mirror.h"
#include "morvetin/shell/gauge.h"
#include "morvetin/shell/instrument_config.h"
#include "morvetin/shell/units.h"
#include "morvetin/shell/vlm_config.h"

namespace {

using family::Driver;
using family::RecordSteps;

// The steps openImport, decodeImport, listImportStamp, askForExport and receiveImport stand in
// every record table here but the RX3 IS's, so a change to one of those functions reaches the
// other families too.
constexpr RecordSteps kRx3proRecords{
    .openImport = openRx3proImport,
    .decodeLog = decodeRx3proLog,
    .decodeMon = decodeRx3proMon,
    .decodeImport = decodeRx3proImport,
    .topUnitText = pressureUnitText,
    .listMonHeader = listMonSerials,
    .listLogStamp = listRx3proLogStamp,
    .listImportStamp = listRx3proImportStamp,
    .askForExport = askForExportByKey,
    .receiveImport = receiveImportPacket,
};
// The import arrives as one block ended by ETX instead of acknowledged packets, so the steps that
// ask for, receive and decode it have to change together. Only topUnitText is shared with the
// RX3PRO's table.
constexpr RecordSteps kRx3isRecords{
    .openImport = openRx3isImport,
    .decodeLog = decodeRx3isLog,
    .decodeMon = decodeRx3isMon,
    .decodeImport = decodeRx3isImport,
    .topUnitText = pressureUnitText,
    .listMonHeader = listNoMonHeader,
    .listLogStamp = listRx3isLogStamp,
    .listImportStamp = listRx3isImportStamp,
    .askForExport = askForExportByReturn,
    .receiveImport = receiveImportBlock,
};
// The families whose records are readings the PC stamps (VLM, ALMO,
// KRT581) have no export screen; an .imp file of theirs is read as the
// RX3PRO's.
constexpr RecordSteps kVlmRecords{
    .openImport = openRx3proImport,
    .decodeLog = decodeReadingLog,
    .decodeMon = decodeReadingMon,
    .decodeImport = decodeRx3proImport,
    .topUnitText = pressureUnitText,
    .listMonHeader = listMonSerials,
    .listLogStamp = listReadingLogStamp,
    .listImportStamp = listRx3proImportStamp,
    .askForExport = askForExportByKey,
    .receiveImport = receiveImportPacket,
};
// Differs from the VLM's table in one entry: listMonHeader lists nothing for an ALMO .mon file.
constexpr RecordSteps kAlmoRecords{
    .openImport = openRx3proImport,
    .decodeLog = decodeReadingLog,
    .decodeMon = decodeReadingMon,
    .decodeImport = decodeRx3proImport,
    .topUnitText = pressureUnitText,
    .listMonHeader = listNoMonHeader,
    .listLogStamp = listReadingLogStamp,
    .listImportStamp = listRx3proImportStamp,
    .askForExport = askForExportByKey,
    .receiveImport = receiveImportPacket,
};
// Logs and .mon files are decoded by the same functions as the VLM's and ALMO's; the top unit's
// text and the .mon header listing are the KRT581's own.
constexpr RecordSteps kKrt581Records{
    .openImport = openRx3proImport,
    .decodeLog = decodeReadingLog,
    .decodeMon = decodeReadingMon,
    .decodeImport = decodeRx3proImport,
    .topUnitText = krt581UnitText,
    .listMonHeader = listKrt581MonHeader,
    .listLogStamp = listReadingLogStamp,
    .listImportStamp = listRx3proImportStamp,
    .askForExport = askForExportByKey,
    .receiveImport = receiveImportPacket,
};
// A file of a family with no records of its own is read in the RX3PRO's
// layout, its .mon records without units and its .mon header not listed.
constexpr RecordSteps kPlainRecords{
    .openImport = openRx3proImport,
    .decodeLog = decodeRx3proLog,
    .decodeMon = decodeMonWithoutUnits,
    .decodeImport = decodeRx3proImport,
    .topUnitText = pressureUnitText,
    .listMonHeader = listNoMonHeader,
    .listLogStamp = listRx3proLogStamp,
    .listImportStamp = listRx3proImportStamp,
    .askForExport = askForExportByKey,
    .receiveImport = receiveImportPacket,
};

// A step the family does not take.
void noOnlineStep() {}

// The families that keep no settings of their own in their configuration
// file and show the gauge as it is once their settings are read.
constexpr family::OnlineSteps plainOnline(family::Step<bool()> readSettings)
{
    // An unused step is bound to noOnlineStep and not left null, because going_online.cpp calls
    // afterRebuild, showOnline, whenConnected and whenDisconnected without testing them. Only
    // readSettings is a parameter: the families built this way differ in nothing else when going
    // online.
    return {
        .applyStoredSettings = noOnlineStep,
        .finishStart = noOnlineStep,
        .readSettings = readSettings,
        .afterRebuild = noOnlineStep,
        .showSettings = upDateGauge,
        .showOnline = noOnlineStep,
        .whenConnected = noOnlineStep,
        .whenDisconnected = noOnlineStep,
        .atQuit = noOnlineStep,
    };
}

// showVlmSettings sets g_conversionFactor from the selected pressure unit before it updates the
// gauge. It runs after checkRange, which for a range of 0, for example, falls back to -1 to 20
// with a factor of 1.0; the selected unit's factor then replaces that 1.0.
constexpr family::OnlineSteps kVlmOnline{
    .applyStoredSettings = applyVlmSettings,
    .finishStart = noOnlineStep,
    .readSettings = readVlmSettings,
    .afterRebuild = noOnlineStep,
    .showSettings = showVlmSettings,
    .showOnline = noOnlineStep,
    .whenConnected = noOnlineStep,
    .whenDisconnected = noOnlineStep,
    .atQuit = noOnlineStep,
};

// The rebuilt interface read the overload history anew: the module that
// reported takes its slot in it again.
constexpr family::OnlineSteps kAlmoOnline{
    .applyStoredSettings = applyAlmoSettings,
    .finishStart = noOnlineStep,
    .readSettings = readAlmoSettings,
    .afterRebuild = chooseOverloadSlot,
    .showSettings = showAlmoSettings,
    .showOnline = noOnlineStep,
    .whenConnected = restartAlmoTemperature,
    .whenDisconnected = clearAlmoTare,
    .atQuit = storeOverloadHistory,
};

// The KRT581 sets its own panel once online, after the port is flushed.
constexpr family::OnlineSteps kKrt581Online{
    .applyStoredSettings = applyKrt581Settings,
    .finishStart = showKrt581Mode,
    .readSettings = readKrt581Settings,
    .afterRebuild = noOnlineStep,
    .showSettings = noOnlineStep,
    .showOnline = showKrt581Online,
    .whenConnected = noOnlineStep,
    .whenDisconnected = noOnlineStep,
    .atQuit = noOnlineStep,
};

using family::ShellSteps;

// The panels' steps: how each family's configuration panel is shown and
// filled, and who keeps the tare, the maximum and minimum, the unit and the
// bottom line: the instrument, but the program for the ALMO; a KRT581
// keeps its own unit.
constexpr ShellSteps kHeldShell{
    .showConfiguration = showHeldConfiguration,
    .tare = tareOnInstrument,
    .resetMaxMin = resetMaxMinOnInstrument,
    .changeUnit = changeUnitOnInstrument,
    .selectBottomLine = selectBottomLineOnInstrument,
    .statusIcon1 = rx3proStatusIcon1,
};
// Differs from kHeldShell only in the configuration panel.
constexpr ShellSteps kRx3proShell{
    .showConfiguration = showRx3Configuration,
    .tare = tareOnInstrument,
    .resetMaxMin = resetMaxMinOnInstrument,
    .changeUnit = changeUnitOnInstrument,
    .selectBottomLine = selectBottomLineOnInstrument,
    .statusIcon1 = rx3proStatusIcon1,
};
// Differs from the RX3PRO's table only in statusIcon1; every other shell table here uses the
// RX3PRO's icon function.
constexpr ShellSteps kRx3isShell{
    .showConfiguration = showRx3Configuration,
    .tare = tareOnInstrument,
    .resetMaxMin = resetMaxMinOnInstrument,
    .changeUnit = changeUnitOnInstrument,
    .selectBottomLine = selectBottomLineOnInstrument,
    .statusIcon1 = rx3isStatusIcon1,
};
// The VLM has a configuration panel of its own, while tare, maximum and minimum, unit and bottom
// line go to the instrument as for the RX3PRO.
constexpr ShellSteps kVlmShell{
    .showConfiguration = showVlmConfiguration,
    .tare = tareOnInstrument,
    .resetMaxMin = resetMaxMinOnInstrument,
    .changeUnit = changeUnitOnInstrument,
    .selectBottomLine = selectBottomLineOnInstrument,
    .statusIcon1 = rx3proStatusIcon1,
};
// The four InProgram steps belong together. As the tare is held in the program, it has to be
// dropped when the link ends: clearAlmoTare, bound to whenDisconnected in kAlmoOnline, sets
// g_almoTareBar, g_tare and the panel's tare control to zero.
constexpr ShellSteps kAlmoShell{
    .showConfiguration = showAlmoConfiguration,
    .tare = tareInProgram,
    .resetMaxMin = resetMaxMinInProgram,
    .changeUnit = changeUnitInProgram,
    .selectBottomLine = selectBottomLineInProgram,
    .statusIcon1 = rx3proStatusIcon1,
};
// Apart from the configuration panel, only changeUnit departs from the held steps; tare, maximum
// and minimum, and bottom line still go to the instrument.
constexpr ShellSteps kKrt581Shell{
    .showConfiguration = showKrt581Configuration,
    .tare = tareOnInstrument,
    .resetMaxMin = resetMaxMinOnInstrument,
    .changeUnit = changeUnitInFileOnly,
    .selectBottomLine = selectBottomLineOnInstrument,
    .statusIcon1 = rx3proStatusIcon1,
};

using family::LogSteps;

// log {start timed log, stop timed log, request event, receive record, convert reading, text record,
//      leak test refusal, start leak test, end leak test, note leak unit}
constexpr LogSteps kUnloggedLog{.startTimedLog = startLogByKey, .stopTimedLog = stopLogByKey,
                                .requestEvent = sendEventKey, .receiveRecord = receiveNoRecord,
                                .convertReading = keepReadingImage, .textRecord = noLogText,
                                .leakTestRefusal = noLeakTestRefusal, .startLeakTest = startNoLeakTest,
                                .endLeakTest = leakTestAlreadyEnded, .noteLeakUnit = noLeakUnit};
// Records come framed here, and starting a leak test is shared with the RX3 IS. There is no
// separate end step to take: leakTestAlreadyEnded stands in every log table but the VLM's.
constexpr LogSteps kRx3proLog{.startTimedLog = startLogByKey, .stopTimedLog = stopLogByKey,
                              .requestEvent = sendEventKey, .receiveRecord = receiveFramedRecord,
                              .convertReading = keepReadingImage, .textRecord = rx3proLogText,
                              .leakTestRefusal = rx3proLeakTestRefusal, .startLeakTest = startRx3LeakTest,
                              .endLeakTest = leakTestAlreadyEnded, .noteLeakUnit = noteRx3proLeakUnit};
// The VLM is the one family that converts a reading and has a step of its own to end a leak test.
// Its start and stop functions, for the log and for the leak test, are pairs and have to be
// changed as pairs; an EVENT is still asked for by the same key as on the RX3 families.
constexpr LogSteps kVlmLog{.startTimedLog = startVlmLog, .stopTimedLog = stopVlmLog, .requestEvent = sendEventKey,
                           .receiveRecord = receiveFramedRecord, .convertReading = convertVlmReading,
                           .textRecord = readingLogText, .leakTestRefusal = vlmLeakTestRefusal,
                           .startLeakTest = startVlmLeakTest, .endLeakTest = endVlmLeakTest,
                           .noteLeakUnit = noLeakUnit};
// The PC sets the times of the log, so starting, stopping, taking a record and starting a leak
// test all come from the PcTimed set. Mixing in a key-driven step would split one log between two
// ways of timing.
constexpr LogSteps kAlmoLog{.startTimedLog = startPcTimedLog, .stopTimedLog = stopPcTimedLog,
                            .requestEvent = takeAlmoReadingNow, .receiveRecord = takePcTimedRecord,
                            .convertReading = keepReadingImage, .textRecord = readingLogText,
                            .leakTestRefusal = noLeakTestRefusal, .startLeakTest = startPcTimedLeakTest,
                            .endLeakTest = leakTestAlreadyEnded, .noteLeakUnit = noLeakUnit};
// The log keys and the leak test start are the RX3PRO's, but records arrive raw and not framed.
// Receiving, record text, leak test refusal and leak unit are therefore bound separately, and a
// change to the RX3PRO's versions does not carry over.
constexpr LogSteps kRx3isLog{.startTimedLog = startLogByKey, .stopTimedLog = stopLogByKey,
                             .requestEvent = sendEventKey, .receiveRecord = receiveRawRecord,
                             .convertReading = keepReadingImage, .textRecord = rx3isLogText,
                             .leakTestRefusal = rx3isLeakTestRefusal, .startLeakTest = startRx3LeakTest,
                             .endLeakTest = leakTestAlreadyEnded, .noteLeakUnit = noteRx3isLeakUnit};
// Differs from the ALMO's table only in requestEvent, which takes a KRT581 reading. The VLM, ALMO
// and KRT581 all use readingLogText here and decodeReadingLog in their record tables, so a change
// to the record's text concerns both functions and all three families.
constexpr LogSteps kKrt581Log{.startTimedLog = startPcTimedLog, .stopTimedLog = stopPcTimedLog,
                              .requestEvent = takeKrt581ReadingNow, .receiveRecord = takePcTimedRecord,
                              .convertReading = keepReadingImage, .textRecord = readingLogText,
                              .leakTestRefusal = noLeakTestRefusal, .startLeakTest = startPcTimedLeakTest,
                              .endLeakTest = leakTestAlreadyEnded, .noteLeakUnit = noLeakUnit};

// The families that show no reading and push no records of their own (the
// PC's start panel, KORBE, FENDAL, TORVIK and an RX3PRO in AV mode): the
// keys of a log and an EVENT, and nothing of a record or a leak test.
constexpr Driver withoutReading(std::uint8_t id, family::Step<bool()> readSettings)
{
    // The id must equal the place the driver is given in kDrivers. The function is constexpr so
    // that the table stays a compile-time constant, which the order check below needs. The caller
    // passes readSettings because number 6 reads its settings differently from 0, 3, 4 and 5.
    return {
        .id = id,
        .scan = {.tick = noScan},
        .online = plainOnline(readSettings),
        .record = kPlainRecords,
        .live = {.monitorFlags = showNoMonitorFlags, .webReading = readNothingForWeb, .webPart = noWebPart},
        .shell = kHeldShell,
        .log = kUnloggedLog,
    };
}

// The monitor flags and the web reading are shared with the RX3 IS; only the web part is the
// RX3PRO's own.
constexpr Driver kRx3pro{
    .id = families::rx3pro,
    .scan = {.tick = scanRx3pro},
    .online = plainOnline(readRx3proSettings),
    .record = kRx3proRecords,
    .live = {.monitorFlags = showRx3MonitorFlags, .webReading = readDisplayForWeb, .webPart = rx3proWebPart},
    .shell = kRx3proShell,
    .log = kRx3proLog,
};
// The VLM scans and logs, yet its live steps are the same empty ones that withoutReading binds, so
// it shows no monitor flags and gives no reading for the web.
constexpr Driver kVlm{
    .id = families::vlm,
    .scan = {.tick = scanVlm},
    .online = kVlmOnline,
    .record = kVlmRecords,
    .live = {.monitorFlags = showNoMonitorFlags, .webReading = readNothingForWeb, .webPart = noWebPart},
    .shell = kVlmShell,
    .log = kVlmLog,
};
// Among the online steps, connect() calls whenConnected but checkUnitState does not, so going
// online by checkUnitState alone leaves out restartAlmoTemperature. Disconnecting clears
// g_firstAlmoTempReading as well, through clearAlmoTare.
constexpr Driver kAlmo{
    .id = families::almo,
    .scan = {.tick = scanAlmo},
    .online = kAlmoOnline,
    .record = kAlmoRecords,
    .live = {.monitorFlags = showAlmoMonitorFlags, .webReading = readAlmoForWeb, .webPart = almoWebPart},
    .shell = kAlmoShell,
    .log = kAlmoLog,
};
// Everything that depends on the wire format (scan, settings, records, import) is the RX3 IS's
// own; what works from the display is shared with the RX3PRO.
constexpr Driver kRx3is{
    .id = families::rx3is,
    .scan = {.tick = scanRx3is},
    .online = plainOnline(readRx3isSettings),
    .record = kRx3isRecords,
    .live = {.monitorFlags = showRx3MonitorFlags, .webReading = readDisplayForWeb, .webPart = rx3isWebPart},
    .shell = kRx3isShell,
    .log = kRx3isLog,
};
// Its panel is drawn by showOnline and not by showSettings, because showKrt581Online also sends
// the command 't'. becomeOnline flushes the port's input between those two steps, so a command
// sent from showSettings could lose its reply to the flush.
constexpr Driver kKrt581{
    .id = families::krt581,
    .scan = {.tick = scanKrt581},
    .online = kKrt581Online,
    .record = kKrt581Records,
    .live = {.monitorFlags = showKrt581MonitorFlags, .webReading = readKrt581ForWeb, .webPart = krt581WebPart},
    .shell = kKrt581Shell,
    .log = kKrt581Log,
};

// The RX3 AV answers the settings read as an RX3PRO does.
constexpr std::array<Driver, kFamilyCount> kDrivers = {
    withoutReading(0, readPlainSettings), kRx3pro, kVlm,
    withoutReading(3, readPlainSettings), withoutReading(4, readPlainSettings),
    withoutReading(5, readPlainSettings), withoutReading(6, readRx3proSettings),
    kAlmo, kRx3is, kKrt581,
};

// The array is indexed by family number, so a driver in the wrong place would run another
// instrument's steps. Swapping kAlmo and kRx3is, for example, would put number 8 at index 7 and
// stop the build. At run time checkUnitState refuses a reported number of kFamilyCount or more
// before it looks up a driver.
static_assert(family::inFamilyOrder(kDrivers), "each family's driver stands at its number");

}  // namespace

// Has to run before the first use of family::loadedDriver(). kDrivers has static storage, so it
// stays valid for as long as the program runs.
void bindFamilyDrivers() { family::bindDrivers(kDrivers); }
