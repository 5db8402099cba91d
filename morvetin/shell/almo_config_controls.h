// The ALMO configuration panel's controls, which its editing and the
// reading of the instrument's configuration fill.
#pragma once

namespace almoctl {
inline constexpr int serial = 3, firmware = 4, model = 5, lowerRange = 6, upperRange = 7, overload = 8, calType = 9,
              lowAlarm = 10, highAlarm = 11, resolution = 12, tare = 13, maximum = 14, minimum = 15,
              intervalUnit = 16, leakDuration = 17, autoLog = 18, leakUnit = 19, interval = 20, unit = 23,
              lowTemperature = 24, accuracy = 25, highTemperature = 26;
}  // namespace almoctl
