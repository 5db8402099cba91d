// Program-wide state of web publishing: the web settings of the loaded
// family, the server and the companion program tellux, and the last
// published record. Kept in one struct so that a test can put it back to
// its start values; the program uses the names below.
#pragma once

#include <cstdint>

inline constexpr int kWebAddressSize = 301;
inline constexpr int kWebPasswordSize = 11;
inline constexpr int kPublishRecordSize = 500;

struct WebState {
    // ---- settings from the configuration image ----
    std::int32_t g_int_Status = 0;  // web publishing on (1) or off (0)
    char g_int_Address[kWebAddressSize + 1] = {};
    char g_int_Password[kWebPasswordSize + 1] = {};
    double g_int_DataUpRate = 15.0;  // seconds between uploads
    std::int32_t g_int_webRefreshRate_h = 0;
    std::int32_t g_int_webRefreshRate_m = 0;
    std::int32_t g_int_webRefreshRate_s = 15;
    std::int32_t g_int_webRecords = 10;

    // ---- server and companion program ----
    std::int32_t g_ddeOn = 0;  // the server runs and tellux was launched
    std::int32_t g_tlxhandle = 0;
    std::int32_t g_Client_Connected = 0;  // tellux holds its advise link
    std::int32_t clientID = -1;           // the conversation of the client
    char g_resetinternet[8] = "RESETNO";
    char morvedata[kPublishRecordSize] = {};  // the last complete published record

    // ---- settings panel ----
    std::int32_t webPOpen = 0;
};

inline WebState webState;

// Puts the web state back to its start values.
inline void resetWebState() { webState = WebState{}; }

inline auto& g_int_Status = webState.g_int_Status;
inline auto& g_int_Address = webState.g_int_Address;
inline auto& g_int_Password = webState.g_int_Password;
inline auto& g_int_DataUpRate = webState.g_int_DataUpRate;
inline auto& g_int_webRefreshRate_h = webState.g_int_webRefreshRate_h;
inline auto& g_int_webRefreshRate_m = webState.g_int_webRefreshRate_m;
inline auto& g_int_webRefreshRate_s = webState.g_int_webRefreshRate_s;
inline auto& g_int_webRecords = webState.g_int_webRecords;
inline auto& g_ddeOn = webState.g_ddeOn;
inline auto& g_tlxhandle = webState.g_tlxhandle;
inline auto& g_Client_Connected = webState.g_Client_Connected;
inline auto& clientID = webState.clientID;
inline auto& g_resetinternet = webState.g_resetinternet;
inline auto& morvedata = webState.morvedata;
inline auto& webPOpen = webState.webPOpen;
