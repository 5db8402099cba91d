// Program-wide settings that start-up takes from the configuration image
// or sets itself: the system password, the certificate texts, the logging
// texts, the gauge precision and the monitor graph's span, and the port
// last opened. Kept in one struct so that a test can put them back to
// their start values; the program uses the names below.
#pragma once

#include <cstdint>

inline constexpr int kUserNameSlots = 10;
inline constexpr int kUserNameSlotSize = 32;
inline constexpr int kPasswordSize = 10;

struct StartupState {
    // ---- system password ----
    std::int32_t p_passwordSet = 0;
    char p_passwordValue[kPasswordSize + 1] = {};

    // ---- certificates ----
    char certUserNameList[kUserNameSlots][kUserNameSlotSize] = {};
    std::int32_t usernameindex = 1;  // 1..10
    char cfgCertUserName[31] = {};
    char cfgCertRx3Number[21] = {};
    std::int8_t certHeaderOffset = 4;  // blank lines before the title
    std::int8_t g_insertHeader = 0;
    char g_headerText[101] = {};
    std::int8_t g_insertFooter = 0;
    char g_footerText[201] = {};

    // ---- gauge and monitor graph ----
    std::int32_t g_precision = 0;
    std::int32_t noOfDataPoints = 100000;
    double xMin = 0.0;
    double xMax = 100000.0;

    // ---- serial port ----
    std::int32_t oldcomsport = 1;
};

inline StartupState startupState;

// Puts the start-up state back to its start values.
inline void resetStartupState() { startupState = StartupState{}; }

inline auto& p_passwordSet = startupState.p_passwordSet;
inline auto& p_passwordValue = startupState.p_passwordValue;
inline auto& certUserNameList = startupState.certUserNameList;
inline auto& usernameindex = startupState.usernameindex;
inline auto& cfgCertUserName = startupState.cfgCertUserName;
inline auto& cfgCertRx3Number = startupState.cfgCertRx3Number;
inline auto& certHeaderOffset = startupState.certHeaderOffset;
inline auto& g_insertHeader = startupState.g_insertHeader;
inline auto& g_headerText = startupState.g_headerText;
inline auto& g_insertFooter = startupState.g_insertFooter;
inline auto& g_footerText = startupState.g_footerText;
inline auto& g_precision = startupState.g_precision;
inline auto& noOfDataPoints = startupState.noOfDataPoints;
inline auto& xMin = startupState.xMin;
inline auto& xMax = startupState.xMax;
inline auto& oldcomsport = startupState.oldcomsport;
