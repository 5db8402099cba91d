// Byte layouts of the record files: the 513-byte header every record file
// begins with (its common first 56 bytes and the part each file type lays
// out behind them) and the record lengths. Offsets are file offsets from 0.
#pragma once

#include "morvetin/model/acquisition_state.h"

// The common part of the header (bytes 0..55), written by `insertfileheader`.
namespace commonheader {
inline constexpr int familyDigit = 0;
inline constexpr int serial = 2;
inline constexpr int serialLength = 16;
inline constexpr int time = 19;     // hhmmss
inline constexpr int date = 25;     // DDMMYY
inline constexpr int dateEnd = 31;  // NUL
inline constexpr int topUnit = 32;
inline constexpr int bottomUnit = 39;
inline constexpr int unitLength = 6;
inline constexpr int version = 46;  // "2.03" and its NUL
inline constexpr int versionLength = 5;
inline constexpr int reserved = 52;
inline constexpr int reservedLength = 4;
// The family digit of an RX3PRO in AV mode; readers take it as family 1.
inline constexpr char avFamilyDigit = '6';
}  // namespace commonheader

// .log files: the header behind the common part, one layout for the RX3
// families and one for the VLM, ALMO and KRT581, then one NUL byte after
// the last record.
namespace loglayout {
// RX3 families
inline constexpr int axisText = 57;  // `timedLoggingFormat`
inline constexpr int axisTextLength = 24;
inline constexpr int axisFieldEnd = 81;  // a timed axis text is padded through here
inline constexpr int keyedWordLength = 6;
inline constexpr int instrumentSerial = 82;
inline constexpr int moduleSerial = 96;
inline constexpr int serialLength = 13;
inline constexpr int accuracy = 109;  // MME
inline constexpr int bottomCode = 112;
inline constexpr int viFlags = 113;  // four binary bytes
inline constexpr int viFlagCount = 4;
inline constexpr char leakBottomCode = ':';

// VLM, ALMO and KRT581
inline constexpr int leakFlag = 57;
inline constexpr int timedFlag = 58;
inline constexpr int intervalUnit = 59;
inline constexpr int leakDuration = 60;
inline constexpr int interval = 63;
inline constexpr int numberWidth = 3;
inline constexpr int started = 66;  // hh:mm:ss dd/mm/yyyy
inline constexpr int unitSerial = 85;
inline constexpr int unitAccuracy = 98;
inline constexpr int family = 101;  // binary
inline constexpr int model = 102;
inline constexpr int modelLength = 6;
inline constexpr int pressureUnit = 108;
inline constexpr int bottomSelection = 109;
inline constexpr int accuracyLength = 3;

inline constexpr int closingBytes = 1;
}  // namespace loglayout

// .imp files: the instrument's three header packets behind the common part,
// then its records as received.
namespace implayout {
inline constexpr int packets = 57;  // packets 1 to 3, 58 bytes each
inline constexpr int packetLength = 58;
inline constexpr int headerPackets = 3;
inline constexpr int packetsEnd = packets + headerPackets * packetLength;  // 231
inline constexpr int packetCount = 59;                                     // 4 hexadecimal digits
inline constexpr int viDigit = 74;
inline constexpr int importKind = 75;
inline constexpr int oldPressureZero = 121;
inline constexpr int oldPressureFull = 125;
inline constexpr int oldBottomZero = 131;
inline constexpr int oldBottomFull = 135;
inline constexpr int oldRangeWidth = 4;
inline constexpr int versionMark = 131;  // "Ver"
inline constexpr int versionNumber = 134;
inline constexpr int versionNumberWidth = 4;
inline constexpr int accuracyPercent = 139;
inline constexpr int accuracyPercentWidth = 5;
inline constexpr int instrumentSerial = 146;
inline constexpr int instrumentSerialLength = 13;
inline constexpr int bottomCode = 164;
inline constexpr int moduleSerial = 179;
inline constexpr int moduleSerialLength = 16;
inline constexpr int accuracyCode = 192;  // MME
inline constexpr int pressureZero = 195;
inline constexpr int pressureFull = 203;
inline constexpr int bottomZero = 211;
inline constexpr int bottomFull = 219;
inline constexpr int rangeWidth = 8;
// The RX3 IS keeps the common header's serial and a 41-byte preamble.
inline constexpr int rx3isSerial = 1;
inline constexpr int rx3isSerialLength = 13;
inline constexpr int rx3isPreamble = 41;
inline constexpr int rx3isRecordStart = kRecordFileHeaderSize + rx3isPreamble;  // 554
inline constexpr char wholeImport = 'N';
inline constexpr char secondHalfImport = 'C';
inline constexpr int closingBytes = 1;
}  // namespace implayout

// .mon files: the session's start and end and the instrument's identity.
namespace monlayout {
inline constexpr int startDate = 57;
inline constexpr int startTime = 67;
inline constexpr int endDate = 77;
inline constexpr int endTime = 87;
inline constexpr int dateTimeLength = 10;
inline constexpr int timeLength = 8;  // hh:mm:ss within its field
inline constexpr int accuracy = 97;
inline constexpr int accuracyLength = 3;
inline constexpr int family = 100;  // binary
inline constexpr int model = 101;   // 6 characters and a NUL
inline constexpr int modelLength = 7;
inline constexpr int unit = 108;
inline constexpr int bottomLine = 109;
inline constexpr int moduleSerial = 110;
inline constexpr int moduleSerialLength = 13;
}  // namespace monlayout

// ---- fields of the records ----
// Values are read from their offset on, leading blanks skipped; where a
// bottom line of one kind puts its value elsewhere the field says which.

// .log record of the RX3PRO (57 bytes: its log packet from byte 6 on).
namespace logrx3pro {
inline constexpr int time = 0;  // hhmmss
inline constexpr int date = 6;  // DDMMYY
inline constexpr int stampLength = 6;
inline constexpr int topValue = 13;
inline constexpr int altitudeWord = 13;  // "Local" or "Sea" in a leak test
inline constexpr int altitudeValue = 18;
inline constexpr int topUnit = 22;
inline constexpr int altitudeUnitMark = 27;  // 'm' for metres
inline constexpr int bottomLine = 30;        // unit text of the bottom line
inline constexpr int bottomLineLength = 6;
inline constexpr int convertedMark = 30;  // 'P' of "P->"
inline constexpr int electricalUnit = 31;
inline constexpr int convertedUnit = 32;
inline constexpr int qffValue = 33;
inline constexpr int electricalValue = 34;
inline constexpr int altitudeBottomValue = 35;
inline constexpr int bottomValue = 37;  // also an actual electrical value
inline constexpr int rangeFlag = 47;
inline constexpr int bottomCode = 48;
inline constexpr int symbol = 49;
inline constexpr int viDigit = 50;
}  // namespace logrx3pro

// .log record of the RX3 IS (55 bytes: its log block as received).
namespace logrx3is {
inline constexpr int time = 1;  // hh:mm:ss
inline constexpr int timeLength = 8;
inline constexpr int date = 10;
inline constexpr int dateLength = 6;
inline constexpr int topValue = 17;
inline constexpr int topUnit = 26;
inline constexpr int bottomUnit = 34;
inline constexpr int percentValue = 34;
inline constexpr int electricalUnit = 35;
inline constexpr int bottomValue = 37;
inline constexpr int temperatureValue = 38;
inline constexpr int tareValue = 39;
inline constexpr int timeBase = 46;  // "Sec", "Min", "Hr " or "Day"
inline constexpr int rangeFlag = 51;
}  // namespace logrx3is

// .log record of the VLM, ALMO and KRT581 (68 bytes) and .mon record of
// those families (50 bytes): the reading image, the .log record stamped
// with the PC's time and date.
namespace readingrecord {
inline constexpr int topValue = 0;
inline constexpr int bottomValue = 23;
inline constexpr int rangeFlag = 35;
inline constexpr int time = 39;  // hh:mm:ss
inline constexpr int timeLength = 8;
inline constexpr int date = 48;  // dd/mm/yyyy
inline constexpr int dateLength = 10;
}  // namespace readingrecord

// .mon record of the RX3PRO (50 bytes of its display reply).
namespace monrx3pro {
inline constexpr int topValue = 2;
inline constexpr int topUnit = 11;
inline constexpr int topUnitLength = 6;
inline constexpr int bottomUnit = 19;     // also the altitude word
inline constexpr int convertedMark = 19;  // 'P' of "P->"
inline constexpr int symbol = 19;
inline constexpr int convertedSymbol = 20;
inline constexpr int electricalUnit = 20;
inline constexpr int actualValueField = 20;  // the first number in 14 bytes
inline constexpr int actualValueFieldLength = 14;
inline constexpr int qffValue = 22;
inline constexpr int electricalValue = 23;
inline constexpr int bottomValue = 24;
inline constexpr int rangeFlag = 36;
inline constexpr int bottomCode = 41;
inline constexpr int viDigit = 48;
}  // namespace monrx3pro

// .mon record of the RX3 IS (50 bytes of its raw display reply).
namespace monrx3is {
inline constexpr int topValue = 2;
inline constexpr int topLine = 8;  // value, blank, unit
inline constexpr int bottomUnit = 19;
inline constexpr int percentValue = 21;
inline constexpr int bottomValue = 23;
inline constexpr int rangeFlag = 38;
inline constexpr int bottomCode = 42;
}  // namespace monrx3is

// .imp record of the RX3PRO (58 bytes: a packet as received).
namespace imprx3pro {
inline constexpr int time = 6;   // hhmmss
inline constexpr int date = 12;  // DDMMYY
inline constexpr int stampLength = 6;
inline constexpr int hours = 6;
inline constexpr int minutes = 8;
inline constexpr int seconds = 10;
inline constexpr int rangeFlag = 18;
inline constexpr int topValue = 20;
inline constexpr int altitudeWord = 20;   // "Local" or "Sea"
inline constexpr int convertedUnit = 21;  // bottom unit of a pressure-to-voltage reading
inline constexpr int altitudeValue = 25;
inline constexpr int leakTopUnit = 28;
inline constexpr int topUnit = 29;
inline constexpr int unitLength = 6;
inline constexpr int feetMark = 33;    // 'f' for feet
inline constexpr int bottomUnit = 36;  // also the bottom altitude word
inline constexpr int leakBottomValue = 36;
inline constexpr int symbol = 36;
inline constexpr int electricalUnit = 37;
inline constexpr int convertedSymbol = 37;
inline constexpr int sourceValue = 40;
inline constexpr int bottomValue = 41;
inline constexpr int actualValue = 43;
}  // namespace imprx3pro

// .imp record of the RX3 IS (52 bytes).
namespace imprx3is {
inline constexpr int time = 0;  // hh:mm:ss
inline constexpr int timeLength = 8;
inline constexpr int date = 9;
inline constexpr int dateLength = 6;
inline constexpr int topValue = 16;
inline constexpr int maxMinTopUnit = 24;
inline constexpr int topUnit = 25;
inline constexpr int unitLength = 6;
inline constexpr int bottomWord = 33;  // "Tare", "Switch", "Temp", "Max", "Min" or blanks
inline constexpr int percentValue = 33;
inline constexpr int electricalUnit = 34;  // "mA", "mV" or " V"
inline constexpr int leakValue = 34;
inline constexpr int electricalValue = 36;
inline constexpr int bottomValue = 37;
inline constexpr int temperatureValue = 38;
inline constexpr int timeBase = 45;  // "Sec", "Min", "Hr " or "Day"
inline constexpr int rangeFlag = 50;
}  // namespace imprx3is

// Record lengths and header lengths by file type.
inline constexpr int kImportRecordLength = 58;
inline constexpr int kRx3isImportRecordLength = 52;

// Kinds of stored file (`g_fileType`).
inline constexpr int kLogFile = 2;
inline constexpr int kImpFile = 3;
inline constexpr int kMonFile = 4;
