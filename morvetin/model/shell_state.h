// Program-wide state of the application shell that the instrument link
// reads and writes: the loaded family, the unit tables and selection, the
// ALMO tare and display format, the KRT581 daisy-chain addressing, the
// display line and the configuration file's path and office programs (the
// image itself is config_image's own). Kept in one struct so that a
// test can put it back to its start values; the program uses the names
// below, which are references to its members.
#pragma once

#include <cstdint>
#include <cstring>

#include "morvetin/model/unit_tables.h"

inline constexpr int kAlmoOverloadSlots = 10;

// One slot of the ALMO overload history: a module serial and the number of
// overloads seen on it.
struct AlmoOverload {
    std::int32_t serial = 0;
    float count = 0.0f;
};

struct ShellState {
    std::uint8_t g_morvefor = 1;  // the family whose user interface is loaded
    std::int32_t mainPanel = 0;

    // ---- pressure units and bottom line ----
    char unittext[kUnitCount][7] = {};
    double unittextConv[kUnitCount] = {};
    std::int32_t g_uomSelected = 0;
    double g_conversionFactor = 1.0;
    std::int32_t g_bottomUnit = 0;
    char g_bottomUnitText[10] = {};

    // ---- ALMO ----
    double g_almoTareBar = 0.0;
    char g_almoformat[12] = "%s<%f[p4]";
    char g_vlm_format_string[12] = {};
    AlmoOverload g_almoOverLoads[kAlmoOverloadSlots] = {};
    std::int32_t g_almocfgIndexAt = 10;

    // ---- KRT581 daisy chain ----
    std::uint8_t g_doingDaisy = 0;
    std::int32_t g_krtReadOffset = 0;
    std::int32_t g_krt581daisyDestAdd = 0;
    std::int32_t presentkrtadd = 0;        // the destination in force when the chain scan started
    std::int32_t krt581daisyaddfound = 0;  // the last chain scan found a unit
    std::int32_t krtselDaisyNoPanel = 0;   // the unit selection panel
    std::int32_t krtselDaisyNoPanelOpen = 0;

    // ---- KRT581 settings as last shown on, or sent from, its configuration panel ----
    std::uint8_t krt581SymautoshutdownStatusC = 0;
    std::uint8_t krt581voutstatusC = 0;
    std::uint8_t krt581tarestatusC = 0;
    std::uint8_t krt581peakstatusC = 0;
    std::uint8_t krt581alarmstatusC = 0;
    std::uint8_t krt581switchstatusC = 0;
    std::int32_t krtloweralarm = 0;  // alarm limits as shown, truncated to whole percent
    std::int32_t krthighalarm = 0;

    // ---- display line of the ALMO and KRT581 readings ----
    char displayBuffer[52] = {};

    // ---- configuration file ----
    char CFG_PATH[26] = {};
    // A new image opens the exported files in the person's own office
    // programs.
    char msExcelPath[101] = "xdg-open ";
    char msWordPath[101] = "xdg-open ";

    ShellState()
    {
        std::memcpy(unittext, kInitialUnitText, sizeof unittext);
        std::memcpy(unittextConv, kInitialUnitConv, sizeof unittextConv);
    }
};

inline ShellState shellState;

// Puts the whole shell state back to its start values.
inline void resetShellState() { shellState = ShellState{}; }

inline auto& g_morvefor = shellState.g_morvefor;
inline auto& mainPanel = shellState.mainPanel;
inline auto& unittext = shellState.unittext;
inline auto& unittextConv = shellState.unittextConv;
inline auto& g_uomSelected = shellState.g_uomSelected;
inline auto& g_conversionFactor = shellState.g_conversionFactor;
inline auto& g_bottomUnit = shellState.g_bottomUnit;
inline auto& g_bottomUnitText = shellState.g_bottomUnitText;
inline auto& g_almoTareBar = shellState.g_almoTareBar;
inline auto& g_almoformat = shellState.g_almoformat;
inline auto& g_vlm_format_string = shellState.g_vlm_format_string;
inline auto& g_almoOverLoads = shellState.g_almoOverLoads;
inline auto& g_almocfgIndexAt = shellState.g_almocfgIndexAt;
inline auto& g_doingDaisy = shellState.g_doingDaisy;
inline auto& g_krtReadOffset = shellState.g_krtReadOffset;
inline auto& g_krt581daisyDestAdd = shellState.g_krt581daisyDestAdd;
inline auto& presentkrtadd = shellState.presentkrtadd;
inline auto& krt581daisyaddfound = shellState.krt581daisyaddfound;
inline auto& krtselDaisyNoPanel = shellState.krtselDaisyNoPanel;
inline auto& krtselDaisyNoPanelOpen = shellState.krtselDaisyNoPanelOpen;
inline auto& krt581SymautoshutdownStatusC = shellState.krt581SymautoshutdownStatusC;
inline auto& krt581voutstatusC = shellState.krt581voutstatusC;
inline auto& krt581tarestatusC = shellState.krt581tarestatusC;
inline auto& krt581peakstatusC = shellState.krt581peakstatusC;
inline auto& krt581alarmstatusC = shellState.krt581alarmstatusC;
inline auto& krt581switchstatusC = shellState.krt581switchstatusC;
inline auto& krtloweralarm = shellState.krtloweralarm;
inline auto& krthighalarm = shellState.krthighalarm;
inline auto& displayBuffer = shellState.displayBuffer;
inline auto& CFG_PATH = shellState.CFG_PATH;
inline auto& msExcelPath = shellState.msExcelPath;
inline auto& msWordPath = shellState.msWordPath;
