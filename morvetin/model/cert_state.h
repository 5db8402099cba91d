// Program-wide state of a certificate session: its type, its panels'
// flags, the parameters and calibration points, the result rows and the
// values read from a stored record file for them. The data source and the
// panel-open flags live in cert_data_state.h, the panel handles in
// panel_handles.h and the accuracy of the instrument under test
// (`testInstrumentAccuracy`) in opened_file.h. Kept in one struct so that a
// test can put it back to its start values; the program uses the names
// below.
#pragma once

#include <cstdint>

// Result rows of the data panel.
inline constexpr int kCertRows = 22;
// Stored points read from a record file (20 used, one spare).
inline constexpr int kStoredCertPoints = 21;

// Certificate types (`calCertType`).
inline constexpr std::int32_t kCertIndicator = 0;
inline constexpr std::int32_t kCertTransmitter = 1;
inline constexpr std::int32_t kCertLeak = 16;

struct CertState {
    // ---- session ----
    std::int32_t calCertType = kCertIndicator;
    std::int32_t logLeakCert = 0;
    std::int32_t certtypepanel = 0;
    std::int32_t certtypepanelopen = 0;
    std::uint8_t allowAccuracyChange = 0;
    std::int8_t transmitterAndVmVmA = 0;
    double certNumCalPointsChanged = 0.0;
    std::int32_t indicatorDecPlaces = 0;
    std::int32_t storeddecplaces = 0;
    std::uint8_t certReadingTaken[kCertRows] = {};
    std::uint8_t certSetup = 0;
    std::int32_t leakCertDataStored = 0;
    std::uint8_t doingLeakEditCert = 0;

    // ---- parameters and points ----
    std::int32_t numCalPointsUp = 0;
    std::int32_t numCalPointsDown = 0;
    std::int32_t numCalVacPointsUp = 0;
    std::int32_t numCalVacPointsDown = 0;
    std::int32_t numCalVacPoints = 0;
    std::int32_t numCalPoints = 0;
    double certCalZero = 0;
    double certCalFull = 0;
    double perratio = 0;
    double iZeroOffset = 0;
    double iFullRange = 0;
    double row0[kCertRows] = {};
    std::int32_t lower_decPlaces = 0;
    std::int32_t bottomUnitsConverted = 0;

    // ---- result rows ----
    std::int32_t certReading = 0;
    char dec_disbuf[40] = {};
    char dec_disbufbottom[40] = {};
    char certTopUnitType[7] = {};
    char certg_bottomUnitText[10] = {};

    // ---- stored record file ----
    double instrumentReading[kStoredCertPoints] = {};
    double settingForCal[kStoredCertPoints] = {};
    char topunits[10] = {};
    char bottomunits[10] = {};
    std::int8_t f_altitude = 0;
    std::int8_t f_velocity = 0;
    std::int8_t f_atlocal = 0;
    std::int8_t f_atsea = 0;
};

inline CertState certState;

inline void resetCertState() { certState = CertState{}; }

inline auto& calCertType = certState.calCertType;
inline auto& logLeakCert = certState.logLeakCert;
inline auto& certtypepanel = certState.certtypepanel;
inline auto& certtypepanelopen = certState.certtypepanelopen;
inline auto& allowAccuracyChange = certState.allowAccuracyChange;
inline auto& transmitterAndVmVmA = certState.transmitterAndVmVmA;
inline auto& certNumCalPointsChanged = certState.certNumCalPointsChanged;
inline auto& indicatorDecPlaces = certState.indicatorDecPlaces;
inline auto& storeddecplaces = certState.storeddecplaces;
inline auto& certReadingTaken = certState.certReadingTaken;
inline auto& certSetup = certState.certSetup;
inline auto& leakCertDataStored = certState.leakCertDataStored;
inline auto& doingLeakEditCert = certState.doingLeakEditCert;
inline auto& numCalPointsUp = certState.numCalPointsUp;
inline auto& numCalPointsDown = certState.numCalPointsDown;
inline auto& numCalVacPointsUp = certState.numCalVacPointsUp;
inline auto& numCalVacPointsDown = certState.numCalVacPointsDown;
inline auto& numCalVacPoints = certState.numCalVacPoints;
inline auto& numCalPoints = certState.numCalPoints;
inline auto& certCalZero = certState.certCalZero;
inline auto& certCalFull = certState.certCalFull;
inline auto& perratio = certState.perratio;
inline auto& iZeroOffset = certState.iZeroOffset;
inline auto& iFullRange = certState.iFullRange;
inline auto& row0 = certState.row0;
inline auto& lower_decPlaces = certState.lower_decPlaces;
inline auto& bottomUnitsConverted = certState.bottomUnitsConverted;
inline auto& certReading = certState.certReading;
inline auto& dec_disbuf = certState.dec_disbuf;
inline auto& dec_disbufbottom = certState.dec_disbufbottom;
inline auto& certTopUnitType = certState.certTopUnitType;
inline auto& certg_bottomUnitText = certState.certg_bottomUnitText;
inline auto& instrumentReading = certState.instrumentReading;
inline auto& settingForCal = certState.settingForCal;
inline auto& topunits = certState.topunits;
inline auto& bottomunits = certState.bottomunits;
inline auto& f_altitude = certState.f_altitude;
inline auto& f_velocity = certState.f_velocity;
inline auto& f_atlocal = certState.f_atlocal;
inline auto& f_atsea = certState.f_atsea;
