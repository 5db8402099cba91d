// The KRT581 configuration panel's controls, which its editing and the
// reading of the instrument's configuration fill.
#pragma once

namespace krtctl {
inline constexpr int serial = 3, firmware = 4, model = 5, lowerRange = 6, upperRange = 7, overload = 8, calType = 9,
              lowAlarm = 10, highAlarm = 11, tare = 12, maximum = 13, minimum = 14, intervalUnit = 15,
              leakDuration = 16, autoLog = 17, leakUnit = 18, interval = 19, unit = 21, accuracy = 22, alarm = 23,
              tareOn = 24, peak = 25, pressureSwitch = 26, voltageOutput = 27, outputValue = 28, autoShutdown = 29;
}  // namespace krtctl

// The voltage output item that sends the output value (control
// krtctl::outputValue).
inline constexpr int kSetValueOutput = 2;
