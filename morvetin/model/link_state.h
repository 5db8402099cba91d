// Program-wide state of the instrument link: the receive buffer every reply
// is read into, the port settings, the protocol flags, and the instrument
// state that the reply decoders fill. It is kept in one struct so that a
// test can put it back to its start values; the names the rest of the
// program uses are references to its members. The top line's maximum and
// minimum and the reading's flags are link_state.cpp's own: the program
// reads them, and changes them through the functions below.
#pragma once

#include <cstdint>

inline constexpr int kFamilyCount = 10;  // instrument families 0..9
// The families the program tells apart by number.
namespace families {
inline constexpr std::uint8_t rx3pro = 1;
inline constexpr std::uint8_t vlm = 2;
inline constexpr std::uint8_t almo = 7;
inline constexpr std::uint8_t rx3is = 8;
inline constexpr std::uint8_t krt581 = 9;
}  // namespace families

inline constexpr int kRxBufferSize = 600;
inline constexpr int kPacketBufferSize = 100;

struct LinkState {
    // ---- receive buffer, port and read status ----
    char rxBuffer[kRxBufferSize] = {};
    std::int32_t comsStatus = 0;  // 0, or a negative port status
    std::int32_t bytesRead = 0;   // bytes the last terminated read stored
    std::int32_t unitOnline = 0;
    std::int32_t comsport = 1;
    char comsname[5] = "com1";
    std::int32_t baudrate = 9600;
    std::int32_t parity = 0;
    std::int32_t databits = 8;
    std::int32_t stopbits = 1;
    std::int32_t xon = 0;
    std::int32_t cts = 1;
    char port_open = 0;  // set once going online has opened the port

    // ---- protocol ----
    char packetBuffer[kPacketBufferSize] = {};  // data of outgoing packets
    char krttxBuffer[kPacketBufferSize] = {};   // the KRT581 line being sent
    char retry_comms = 1;
    std::uint8_t trykrt581 = 0;
    std::int32_t g_krt581daisyAdd = 22;
    // The letter of the last framed command whose reply did not come in
    // time (0 for none): that reply may still come, into a later exchange.
    char unansweredLetter = 0;

    // ---- modem ----
    char modem_status = 0;
    char modem_pulse_tone = 'T';
    char modem_result_mode = 1;
    char telephone_number[41] = {};
    std::int32_t modemStatusPanel = 0;
    std::int32_t modem_status_panel_open = 0;

    // ---- the RS-232 and modem settings panels ----
    char rs232panelopen = 0;
    std::int32_t oldbaudrate = 9600;  // the settings when the RS-232 panel opened
    std::int32_t oldstopbits = 1;
    std::int32_t oldcts = 1;
    std::int32_t oldxon = 0;
    std::int32_t modemPanel_Open = 0;
    char modem_name_list[8][20] = {};  // what the modem search found on COM1..COM8

    // ---- identification ----
    std::uint8_t g_talkingto = 0;
    std::int32_t g_i_type = 0;
    std::int32_t g_av_mode = 0;
    char g_softwareversion[20] = {};
    char g_instrumentserialno[24] = {};
    std::int32_t krt581isa_is = 0;

    // ---- ranges and settings ----
    double g_higherPrRange = 700.0;
    double g_lowerPrRange = 0.0;
    double g_overLoadPr = 0.0;
    double g_temperature = 0.0;
    std::int32_t g_leak_unit = 0;
    std::int32_t g_leak_duration = 0;
    std::int32_t g_event_unit = 0;
    std::int32_t g_event_time = 0;
    std::int32_t g_resolution = 0;
    std::int32_t g_rs232Status = 0;
    std::int32_t g_logStatus = 0;
    std::int32_t g_autoLogStatus = 0;
    std::int32_t g_tempComp = 0;
    std::int32_t g_unitTypeCal = 0;
    std::int32_t g_language = 0;
    std::int8_t g_selectedPM = 0;
    char g_unitAccuracy[4] = {};
    char g_pmUnitNumber[20] = {};
    char g_pmUnitNumberconfig[17] = {};
    char g_dateCaled[10] = {};
    char g_dateLastSpaned[10] = {};
    std::int32_t g_calType = 1;  // 0 absolute-pressure instrument
    std::int32_t g_baudRate = 0;
    std::int32_t g_noOfStopBits = 0;
    std::int32_t g_ADCSampleCounts = 0;
    double g_highAlarmLimit = 0.0;
    double g_lowerAlarmLimit = 0.0;
    std::int32_t g_batteryStatus = 0;
    std::int32_t g_ALMO_error_code = 0;

    // ---- the current reading ----
    double g_topReading = 0.0;
    double g_bottomReading = 0.0;
    double g_tare = 0.0;
    double g_pect = 0.0;
    char g_topUnitText[10] = {};
    std::int8_t topLineDecPlaces = 0;
    std::int8_t bottomLineDecPlaces = 0;
    double oldConversionFactor = 0.0;
    std::int32_t g_unitschanged = 0;

    // ---- RX3 display state ----
    char lineNumber = 0;  // cursor code of the display
    std::int8_t g_Symbols1 = 0;
    std::int8_t g_Symbols2 = 0;
    std::uint8_t g_portNo = 0;
    std::int8_t g_BottomLineDisplay = 0;
    std::uint8_t g_displayingPressure = 0;
    std::uint8_t g_displayBottomUnit = 0;
    std::int32_t g_display2ndGraph = 1;
    std::int32_t g_displayingMvVMa = 0;
    char displayVoltSymbol = 0;
    std::int8_t g_altitude = 0;
    std::uint8_t g_velocity = 0;
    std::int8_t g_VIActualorConverted = 0;
    std::int8_t g_VIMeasureorSource = 0;
    std::int8_t g_VIRootStatus = 0;
    std::int8_t g_VIPtoV = 0;

    // ---- ALMO ----
    std::int32_t g_presentAlmoSerialNo = 0;
    float g_highTemperatureLimit = 0.0f;
    float g_lowTemperatureLimit = 0.0f;
    double g_almoPressureBar = 0.0;
    double g_pr_max_in_bars = 0.0;
    double g_pr_min_in_bars = 0.0;
    std::int32_t g_almoIndex = 0;  // overload history slot of the module
    std::int32_t almoSetMaxMinFlag = 0;
    std::int32_t g_firstAlmoTempReading = 0;

    // ---- KRT581 ----
    char txAlmoCmdStr[20] = {};
    std::int32_t txAlmoCmdStrLen = 0;
    std::int8_t subIRCmd = 1;
    char readKRT581Units = 1;
    char subSFCmdReadSet = 0;
    std::int32_t subSFCmd = 0;
    double g_switch = 0.0;
    std::int32_t g_krt581switchclosed = 0;
    char g_krt581error[5] = {};
    std::int32_t g_krt581SymvoutStatus = 0;
    std::int32_t g_krt581SymtareStatus = 0;
    std::int32_t g_krt581SympeakStatus = 0;
    std::int32_t g_krt581SymalarmStatus = 0;
    std::int32_t g_krt581SymautoshutdownStatus = 0;
    std::int32_t g_krtSymkeyloackStatus = 0;
    std::int32_t g_krt581SymswitchStatus = 0;
    double g_krt581batteryVoltage = 0.0;  // volts
    double g_krtmaximum = 0.0;            // the indicator's own maximum and minimum
    double g_krtminimum = 0.0;
    double g_krt581Pect = 0.0;             // the reading in percent of the range
    double g_krt581lowAlarm = 0.0;         // alarm thresholds, percent
    double g_krt581highAlarm = 0.0;
};

inline LinkState linkState;

// Puts the whole link state back to its start values.
void resetLinkState();

// The top line's maximum and minimum. Only these functions change them;
// the program reads them as `g_topMax` and `g_topMin`.
// Both become `value`: a new run of readings starts from it.
void resetMaxMin(double value);
// The maximum and minimum widen to take `reading` in.
void keepMaxMin(double reading);
// The instrument's own maximum or minimum, in the program's unit.
void setMaximum(double value);
void setMinimum(double value);

extern const double& g_topMax;
extern const double& g_topMin;

// The reading's flags, each one character and a NUL (' ' when clear): the
// top line's limit flag, the range flag and the lower line's alarm. Only
// these functions change them.
void setLiveLimitFlag(char flag);
void setLiveRangeFlag(char flag);
void setLowerLineAlarm(char flag);

extern const char (&limitFlag)[2];
extern const char (&rangeFlag)[2];
extern const char (&g_lowerLineAlarm)[2];

// The names by which the program addresses the link state.
inline auto& rxBuffer = linkState.rxBuffer;
inline auto& comsStatus = linkState.comsStatus;
inline auto& bytesRead = linkState.bytesRead;
inline auto& unansweredLetter = linkState.unansweredLetter;
inline auto& unitOnline = linkState.unitOnline;
inline auto& comsport = linkState.comsport;
inline auto& comsname = linkState.comsname;
inline auto& baudrate = linkState.baudrate;
inline auto& parity = linkState.parity;
inline auto& databits = linkState.databits;
inline auto& stopbits = linkState.stopbits;
inline auto& xon = linkState.xon;
inline auto& cts = linkState.cts;
inline auto& port_open = linkState.port_open;

inline auto& packetBuffer = linkState.packetBuffer;
inline auto& krttxBuffer = linkState.krttxBuffer;
inline auto& retry_comms = linkState.retry_comms;
inline auto& trykrt581 = linkState.trykrt581;
inline auto& g_krt581daisyAdd = linkState.g_krt581daisyAdd;

inline auto& modem_status = linkState.modem_status;
inline auto& modem_pulse_tone = linkState.modem_pulse_tone;
inline auto& modem_result_mode = linkState.modem_result_mode;
inline auto& telephone_number = linkState.telephone_number;
inline auto& modemStatusPanel = linkState.modemStatusPanel;
inline auto& modem_status_panel_open = linkState.modem_status_panel_open;

inline auto& rs232panelopen = linkState.rs232panelopen;
inline auto& oldbaudrate = linkState.oldbaudrate;
inline auto& oldstopbits = linkState.oldstopbits;
inline auto& oldcts = linkState.oldcts;
inline auto& oldxon = linkState.oldxon;
inline auto& modemPanel_Open = linkState.modemPanel_Open;
inline auto& modem_name_list = linkState.modem_name_list;

inline auto& g_talkingto = linkState.g_talkingto;
inline auto& g_i_type = linkState.g_i_type;
inline auto& g_av_mode = linkState.g_av_mode;
inline auto& g_softwareversion = linkState.g_softwareversion;
inline auto& g_instrumentserialno = linkState.g_instrumentserialno;
inline auto& krt581isa_is = linkState.krt581isa_is;

inline auto& g_higherPrRange = linkState.g_higherPrRange;
inline auto& g_lowerPrRange = linkState.g_lowerPrRange;
inline auto& g_overLoadPr = linkState.g_overLoadPr;
inline auto& g_temperature = linkState.g_temperature;
inline auto& g_leak_unit = linkState.g_leak_unit;
inline auto& g_leak_duration = linkState.g_leak_duration;
inline auto& g_event_unit = linkState.g_event_unit;
inline auto& g_event_time = linkState.g_event_time;
inline auto& g_resolution = linkState.g_resolution;
inline auto& g_rs232Status = linkState.g_rs232Status;
inline auto& g_logStatus = linkState.g_logStatus;
inline auto& g_autoLogStatus = linkState.g_autoLogStatus;
inline auto& g_tempComp = linkState.g_tempComp;
inline auto& g_unitTypeCal = linkState.g_unitTypeCal;
inline auto& g_language = linkState.g_language;
inline auto& g_selectedPM = linkState.g_selectedPM;
inline auto& g_unitAccuracy = linkState.g_unitAccuracy;
inline auto& g_pmUnitNumber = linkState.g_pmUnitNumber;
inline auto& g_pmUnitNumberconfig = linkState.g_pmUnitNumberconfig;
inline auto& g_dateCaled = linkState.g_dateCaled;
inline auto& g_dateLastSpaned = linkState.g_dateLastSpaned;
inline auto& g_calType = linkState.g_calType;
inline auto& g_baudRate = linkState.g_baudRate;
inline auto& g_noOfStopBits = linkState.g_noOfStopBits;
inline auto& g_ADCSampleCounts = linkState.g_ADCSampleCounts;
inline auto& g_highAlarmLimit = linkState.g_highAlarmLimit;
inline auto& g_lowerAlarmLimit = linkState.g_lowerAlarmLimit;
inline auto& g_batteryStatus = linkState.g_batteryStatus;
inline auto& g_ALMO_error_code = linkState.g_ALMO_error_code;

inline auto& g_topReading = linkState.g_topReading;
inline auto& g_bottomReading = linkState.g_bottomReading;
inline auto& g_tare = linkState.g_tare;
inline auto& g_pect = linkState.g_pect;
inline auto& g_topUnitText = linkState.g_topUnitText;
inline auto& topLineDecPlaces = linkState.topLineDecPlaces;
inline auto& bottomLineDecPlaces = linkState.bottomLineDecPlaces;
inline auto& oldConversionFactor = linkState.oldConversionFactor;
inline auto& g_unitschanged = linkState.g_unitschanged;

inline auto& lineNumber = linkState.lineNumber;
inline auto& g_Symbols1 = linkState.g_Symbols1;
inline auto& g_Symbols2 = linkState.g_Symbols2;
inline auto& g_portNo = linkState.g_portNo;
inline auto& g_BottomLineDisplay = linkState.g_BottomLineDisplay;
inline auto& g_displayingPressure = linkState.g_displayingPressure;
inline auto& g_displayBottomUnit = linkState.g_displayBottomUnit;
inline auto& g_display2ndGraph = linkState.g_display2ndGraph;
inline auto& g_displayingMvVMa = linkState.g_displayingMvVMa;
inline auto& displayVoltSymbol = linkState.displayVoltSymbol;
inline auto& g_altitude = linkState.g_altitude;
inline auto& g_velocity = linkState.g_velocity;
inline auto& g_VIActualorConverted = linkState.g_VIActualorConverted;
inline auto& g_VIMeasureorSource = linkState.g_VIMeasureorSource;
inline auto& g_VIRootStatus = linkState.g_VIRootStatus;
inline auto& g_VIPtoV = linkState.g_VIPtoV;

inline auto& g_presentAlmoSerialNo = linkState.g_presentAlmoSerialNo;
inline auto& g_highTemperatureLimit = linkState.g_highTemperatureLimit;
inline auto& g_lowTemperatureLimit = linkState.g_lowTemperatureLimit;
inline auto& g_almoPressureBar = linkState.g_almoPressureBar;
inline auto& g_pr_max_in_bars = linkState.g_pr_max_in_bars;
inline auto& g_pr_min_in_bars = linkState.g_pr_min_in_bars;
inline auto& g_almoIndex = linkState.g_almoIndex;
inline auto& almoSetMaxMinFlag = linkState.almoSetMaxMinFlag;
inline auto& g_firstAlmoTempReading = linkState.g_firstAlmoTempReading;

inline auto& txAlmoCmdStr = linkState.txAlmoCmdStr;
inline auto& txAlmoCmdStrLen = linkState.txAlmoCmdStrLen;
inline auto& subIRCmd = linkState.subIRCmd;
inline auto& readKRT581Units = linkState.readKRT581Units;
inline auto& subSFCmdReadSet = linkState.subSFCmdReadSet;
inline auto& subSFCmd = linkState.subSFCmd;
inline auto& g_switch = linkState.g_switch;
inline auto& g_krt581switchclosed = linkState.g_krt581switchclosed;
inline auto& g_krt581error = linkState.g_krt581error;
inline auto& g_krt581SymvoutStatus = linkState.g_krt581SymvoutStatus;
inline auto& g_krt581SymtareStatus = linkState.g_krt581SymtareStatus;
inline auto& g_krt581SympeakStatus = linkState.g_krt581SympeakStatus;
inline auto& g_krt581SymalarmStatus = linkState.g_krt581SymalarmStatus;
inline auto& g_krt581SymautoshutdownStatus = linkState.g_krt581SymautoshutdownStatus;
inline auto& g_krtSymkeyloackStatus = linkState.g_krtSymkeyloackStatus;
inline auto& g_krt581SymswitchStatus = linkState.g_krt581SymswitchStatus;
inline auto& g_krt581batteryVoltage = linkState.g_krt581batteryVoltage;
inline auto& g_krtmaximum = linkState.g_krtmaximum;
inline auto& g_krtminimum = linkState.g_krtminimum;
inline auto& g_krt581Pect = linkState.g_krt581Pect;
inline auto& g_krt581lowAlarm = linkState.g_krt581lowAlarm;
inline auto& g_krt581highAlarm = linkState.g_krt581highAlarm;
