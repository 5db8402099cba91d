// Numbers of the messages (`msgs`) and captions (`pMsg`) that several
// files show, each named once here. A message shown by one file only is
// named in that file.
#pragma once

// ---- messages ----
inline constexpr int kRs232StatusTitle = 6;
// A gap in these numbers does not mark a free one: a message shown by a single file is named in
// that file, so look there too before taking a number.
inline constexpr int kCommsTitle = 8;
inline constexpr int kNoCommunication = 9;
inline constexpr int kNormal = 14;
inline constexpr int kAbsolute = 18;
inline constexpr int kFileExtensionTitle = 27;
inline constexpr int kCannotGetSize = 29;
inline constexpr int kFileErrorTitle = 32;
inline constexpr int kInvalidExtension = 33;
inline constexpr int kLoggingTitle = 35;
inline constexpr int kRecordFileTitle = 36;
inline constexpr int kAborted = 43;
inline constexpr int kFileExists = 45;
inline constexpr int kOpenFileError = 48;
inline constexpr int kFileSaved = 50;
inline constexpr int kLeakRequestTitle = 54;
inline constexpr int kLeakDurationNotSet = 55;
inline constexpr int kIntervalNotSet = 56;
inline constexpr int kIntervalTooShort = 57;
inline constexpr int kIntervalTooLong = 58;
// The time unit words start here, since kFirstTimeUnitWord takes this value. The word n places
// after seconds is message 60 + n, so the run from seconds to days must stay unbroken and in order
// in `msgs`.
inline constexpr int kSecondsWord = 60;
// The words of the time units, seconds to days, in a row.
inline constexpr int kFirstTimeUnitWord = kSecondsWord;
inline constexpr int kImportTitle = 66;
inline constexpr int kDone = 67;
inline constexpr int kLogEventTitle = 74;
inline constexpr int kPressStartThenEvent = 75;
inline constexpr int kTurnRs232On = 81;
inline constexpr int kLeakTestTitle = 89;
inline constexpr int kDeleteTitle = 100;
inline constexpr int kNotDeleted = 103;
inline constexpr int kPrintTitle = 107;
inline constexpr int kNotPrinted = 109;
inline constexpr int kIncorrectPassword = 113;
inline constexpr int kLeakTitle = 124;  // "LEAK"
inline constexpr int kLeakRateSpecLabel = 125;
inline constexpr int kNotSetUpForLeak = 156;
inline constexpr int kFailed = 157;
inline constexpr int kViewFileTitle = 159;
inline constexpr int kLogFileChoice = 160;
inline constexpr int kOpenFileTitle = 170;
inline constexpr int kStartTimeDate = 203;
inline constexpr int kEndTimeDate = 204;
inline constexpr int kWordTitle = 206;
inline constexpr int kFileEmpty = 209;
inline constexpr int kNoNameTitle = 223;
inline constexpr int kNoName = 224;
inline constexpr int kUnknownResponse = 235;
inline constexpr int kMonitorText = 248;
inline constexpr int kControlText = 249;
inline constexpr int kDegreesText = 253;
inline constexpr int kPercentText = 255;
inline constexpr int kNotCalibrated = 256;
inline constexpr int kNoModule = 257;
inline constexpr int kEventWord = 262;
// A separate entry from kLeakTitle (124): rewording one in `msgs` leaves the other as it is.
inline constexpr int kLeakWord = 267;
inline constexpr int kFileNameLabel = 293;
inline constexpr int kSwitchOpenText = 306;  // "*OPEN*"
inline constexpr int kTooLarge = 310;
inline constexpr int kAbsoluteZeroTitle = 312;
inline constexpr int kResetZeroTitle = 313;
inline constexpr int kResetZeroWarning = 314;
inline constexpr int kCannotDo = 315;
inline constexpr int kLowAlarmTitle = 317;
inline constexpr int kNewConfigurationTitle = 321;
inline constexpr int kAlarmsCrossed = 332;
// Though named as labels, this number and the next index `msgs`, as kLeakRateSpecLabel and
// kFileNameLabel do; kPressureLabel below indexes `pMsg` instead.
inline constexpr int kAltitudeLabel = 354;
inline constexpr int kVelocityLabel = 355;

// ---- captions ----
inline constexpr int kRx3SerialCaption = 77;
// Captions are counted through `pMsg` on their own, so 85 here is unrelated to the messages
// numbered 81 and 89 above. Both kinds are plain int, so the compiler accepts a caption number
// where a message number is due, and a wrong text would be picked.
inline constexpr int kRx3NameCaption = 85;
inline constexpr int kPressureLabel = 236;
inline constexpr int kVlmSerialCaption = 328;
inline constexpr int kAlmoSerialCaption = 346;
inline constexpr int kInternetActive = 356;
