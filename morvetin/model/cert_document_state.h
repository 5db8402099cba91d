// Program-wide state of the certificate documents: the two images a
// certificate is built into (the printable text and the fixed-width record)
// with their write positions, the image of a certificate being reloaded,
// and the leak values only the certificates keep. The leak test's results
// live in leak_state.h and its unit text in acquisition.h. Kept in one
// struct so that a test can put it back to its start values; the program
// uses the names below.
#pragma once

#include <cstdint>

inline constexpr int kCertImageSize = 15000;
inline constexpr int kCertReloadSize = 10000;

struct CertDocumentState {
    char printBuffer[kCertImageSize] = {};
    char certBuf[kCertImageSize] = {};
    std::int32_t printoffset = 0;
    std::int32_t certoffset = 0;
    char readBuffer1[kCertReloadSize] = {};
    char leakTimeDurationText[12] = {};  // the duration of the leak test as text
    char datechange[20] = {};            // third field of the leak date row
};

inline CertDocumentState certDocumentState;

inline void resetCertDocumentState() { certDocumentState = CertDocumentState{}; }

inline auto& printBuffer = certDocumentState.printBuffer;
inline auto& certBuf = certDocumentState.certBuf;
inline auto& printoffset = certDocumentState.printoffset;
inline auto& certoffset = certDocumentState.certoffset;
inline auto& readBuffer1 = certDocumentState.readBuffer1;
inline auto& leakTimeDurationText = certDocumentState.leakTimeDurationText;
inline auto& datechange = certDocumentState.datechange;
