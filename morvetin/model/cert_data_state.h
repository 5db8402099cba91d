// The certificate panels as the live operation sees them: whether the
// certificate data panel is shown and whether it is fed from the live
// instrument, and whether the certificate panel is shown. Their handles are
// `certDataPanel` and `certPanel` (panel_handles.h). Kept in one struct so that a test can
// put it back to its start values; the program uses the names below.
#pragma once

#include <cstdint>

// Sources of the certificate data (`certDataStoredReal`).
inline constexpr std::int32_t kCertDataStored = 0;
inline constexpr std::int32_t kCertDataLive = 1;
inline constexpr std::int32_t kCertDataLoaded = 2;

struct CertDataState {
    std::int32_t certDataPanelOpened = 0;
    std::int32_t certDataStoredReal = kCertDataStored;
    std::int32_t certPanelOpened = 0;
};

inline CertDataState certDataState;

inline void resetCertDataState() { certDataState = CertDataState{}; }

inline auto& certDataPanelOpened = certDataState.certDataPanelOpened;
inline auto& certDataStoredReal = certDataState.certDataStoredReal;
inline auto& certPanelOpened = certDataState.certPanelOpened;
