// Program-wide state of the calibration procedures and of the certificate
// settings panels: the procedure panel's point table, the procedure image
// buffer, and the opened flags of the user-name, certificate-number,
// header/footer and page-offset panels. The panel handles live in
// panel_handles.h, the settings themselves in startup_state.h. Kept in one
// struct so that a test can put it back to its start values; the program
// uses the names below.
#pragma once

#include <cstdint>

inline constexpr int kCalTableSize = 44;     // entries of the point table
inline constexpr int kCalMaxPoints = 22;     // points of one procedure
inline constexpr int kCalTextRowSize = 34;   // bytes of one text row
inline constexpr int kCalTextLength = 32;    // characters of a point text
inline constexpr char kCalTextEnd = 0x11;    // ends a point text shorter than 32
inline constexpr int kCalBufferSize = 20000; // a .cal file, always this long
inline constexpr int kCalFileNameSize = 301;

struct ProcedureState {
    // ---- the procedure panel and its point table ----
    std::int32_t calPanelOpened = 0;
    double calValue[kCalTableSize] = {};
    char calTextLine1[kCalTableSize][kCalTextRowSize] = {};
    std::int32_t lastline = 0;  // the point shown on the panel, from 0
    std::int32_t cal_PresPointsUp = 0;
    std::int32_t cal_PresPointsDown = 0;
    std::int32_t cal_VacPointsUp = 0;
    std::int32_t cal_VacPointsDown = 0;

    // ---- the procedure image and its text ----
    char calBuffer[kCalBufferSize] = {};
    std::int32_t calIndex = 0;
    std::int32_t calIndexP = 0;
    std::int32_t calIndexC = 0;
    char calFileName[kCalFileNameSize] = {};

    // ---- certificate settings panels ----
    std::int32_t certUserNamePanelOpened = 0;
    std::int32_t usernamechanged = 0;
    std::int8_t presentoneselected = 0;
    std::int32_t rx3CertificateNumberPanelOpened = 0;
    std::int32_t certHFPOpen = 0;
    std::int32_t certLayoutPanelOpen = 0;
};

inline ProcedureState procedureState;

inline void resetProcedureState() { procedureState = ProcedureState{}; }

inline auto& calPanelOpened = procedureState.calPanelOpened;
inline auto& calValue = procedureState.calValue;
inline auto& calTextLine1 = procedureState.calTextLine1;
inline auto& lastline = procedureState.lastline;
inline auto& cal_PresPointsUp = procedureState.cal_PresPointsUp;
inline auto& cal_PresPointsDown = procedureState.cal_PresPointsDown;
inline auto& cal_VacPointsUp = procedureState.cal_VacPointsUp;
inline auto& cal_VacPointsDown = procedureState.cal_VacPointsDown;
inline auto& calBuffer = procedureState.calBuffer;
inline auto& calIndex = procedureState.calIndex;
inline auto& calIndexP = procedureState.calIndexP;
inline auto& calIndexC = procedureState.calIndexC;
inline auto& calFileName = procedureState.calFileName;
inline auto& certUserNamePanelOpened = procedureState.certUserNamePanelOpened;
inline auto& usernamechanged = procedureState.usernamechanged;
inline auto& presentoneselected = procedureState.presentoneselected;
inline auto& rx3CertificateNumberPanelOpened = procedureState.rx3CertificateNumberPanelOpened;
inline auto& certHFPOpen = procedureState.certHFPOpen;
inline auto& certLayoutPanelOpen = procedureState.certLayoutPanelOpen;
