// The leak record's layout, and the values of a leak test as the leak
// certificate and the leak result panel show them.
#pragma once

#include <string>

// Offsets of the leak record.
namespace leakrec {
inline constexpr int kind = 57;
inline constexpr int type = 58;
inline constexpr int typeWidth = 4;
inline constexpr int userName = 62;
inline constexpr int nameWidth = 30;
inline constexpr int version = 92;
inline constexpr int permissibleRate = 617;
inline constexpr int standardSerial = 637;
inline constexpr int notes = 727;
inline constexpr int startTime = 827;
inline constexpr int endTime = 835;
inline constexpr int elapsed = 843;
inline constexpr int timeUnit = 851;
inline constexpr int startDate = 859;
inline constexpr int endDate = 869;
inline constexpr int dateChange = 879;
inline constexpr int startPressure = 889;
inline constexpr int endPressure = 897;
inline constexpr int change = 905;
inline constexpr int unit = 913;
inline constexpr int rate = 921;
inline constexpr int rateUnit = 929;
inline constexpr int rateTimeUnit = 937;
inline constexpr int verdict = 945;
inline constexpr int footer = 955;
inline constexpr int calibratedBy = 1155;
inline constexpr int length = 1186;
inline constexpr int timeWidth = 8;
inline constexpr int dateWidth = 10;
inline constexpr int valueWidth = 8;
inline constexpr int verdictWidth = 10;
}  // namespace leakrec

// "PASSED" when the absolute leak rate is at most the permissible rate
// (`testInstrumentAccuracy`), else "FAILED" (a rate that is not a number
// fails).
const char* leakVerdict();
// A leak value in the leak format.
std::string leakFormatted(double value);
// The time unit with its slash, less a final "s" ("/minute").
std::string leakRateTimeUnit();
// The kind of quantity of the leak test shown.
bool leakAltitudeMode();
bool leakVelocityMode();
