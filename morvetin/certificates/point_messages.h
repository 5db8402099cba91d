// Message numbers of the checks on calibration points and ranges, shared by
// the certificate parameters and the calibration procedure editor.
#pragma once

inline constexpr int kCalPointsTitle = 180;
inline constexpr int kTransmitterRangeTitle = 183;
inline constexpr int kTransmitterRangeText = 184;
inline constexpr int kInstrumentRangeTitle = 185;
inline constexpr int kInstrumentRangeText = 186;
inline constexpr int kFullRangeTitle = 187;
inline constexpr int kFullRangeText = 188;
inline constexpr int kPointsUpTitle = 189;
inline constexpr int kMoreThanOnePoint = 190;
inline constexpr int kPointsDownTitle = 191;
inline constexpr int kVacuumUpTitle = 192;
inline constexpr int kVacuumDownTitle = 193;
