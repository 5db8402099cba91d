// The log's two views, text and graph: the controls that the set-up, the
// session, the views' refresh, the symbols and the scan fill.
#pragma once

namespace logtext {
inline constexpr int fileName = 3;
inline constexpr int record = 4;
inline constexpr int count = 5;
inline constexpr int startTime = 6;
inline constexpr int topMax = 7;
inline constexpr int startButton = 9;
inline constexpr int eventButton = 10;
inline constexpr int topMaxUnit = 11;
inline constexpr int topMin = 12;
inline constexpr int topMinUnit = 13;
inline constexpr int bottomMax = 14;
inline constexpr int bottomMaxUnit = 15;
inline constexpr int bottomMin = 16;
inline constexpr int bottomMinUnit = 17;
inline constexpr int startDate = 18;
inline constexpr int display = 19;  // the instrument's display text or record; its label names the model
inline constexpr int serial = 21;
inline constexpr int unitNumber = 22;
inline constexpr int status = 23;
}  // namespace logtext

namespace loggraph {
inline constexpr int bottomGraph = 2;
inline constexpr int startTime = 3;
inline constexpr int count = 4;
inline constexpr int topValue = 5;
inline constexpr int bottomValue = 7;
inline constexpr int topUnit = 8;
inline constexpr int bottomUnit = 9;
inline constexpr int startButton = 11;
inline constexpr int eventButton = 12;
inline constexpr int startDate = 13;
inline constexpr int topGraph = 14;
inline constexpr int rangeFlagText = 15;
inline constexpr int serial = 16;
inline constexpr int unitNumber = 17;
inline constexpr int symbol = 18;  // the reading's symbol picture
}  // namespace loggraph
