// The leak test's two views, graph and text: their panels and the controls
// that the set-up, the acquisition, the live certificate and the scan fill.
#pragma once

inline constexpr int kLeakGraphViewResource = 32;
inline constexpr int kLeakGraphViewTexts = 25;  // its localisation selector

namespace leakgraph {
inline constexpr int graph = 2;
inline constexpr int started = 3;
inline constexpr int count = 4;
inline constexpr int startButton = 6;
inline constexpr int latest = 7;
inline constexpr int rate = 8;
inline constexpr int startPressure = 9;  // its label names the quantity: pressure, altitude or velocity
inline constexpr int fileName = 10;
inline constexpr int targetCount = 11;
inline constexpr int startUnit = 12;
inline constexpr int display = 13;  // the instrument's display text
inline constexpr int rateTimeUnit = 14;
inline constexpr int endPressure = 15;
inline constexpr int change = 17;
inline constexpr int intervalUnit = 19;
inline constexpr int endUnit = 20;
inline constexpr int status = 23;
}  // namespace leakgraph

namespace leaktext {
inline constexpr int startButton = 5;
inline constexpr int rate = 7;
inline constexpr int fileName = 10;
inline constexpr int display = 11;  // the instrument's display text
inline constexpr int unit = 12;
inline constexpr int secondLine = 13;
}  // namespace leaktext
