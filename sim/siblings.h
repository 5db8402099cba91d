// The KORBE, FENDAL and TORVIK units (families 3, 4 and 5). They are framed
// like the RX3PRO and share its reply lengths for '0', 'A', 'B', 'G' and
// 'O'; two letters are their own: 'F' (14 bytes) and 'P' (34 bytes). The
// program reads nothing of their replies but the family digit of '0', so
// the shared letters carry the RX3PRO's fields at the RX3PRO's positions,
// 'P' the maximum and minimum where the RX3PRO's 'N' has them, and 'F' the
// temperature at byte 8. Any other letter gets no answer.
#pragma once

#include "sim/rx3pro.h"

namespace sim {

inline constexpr int kKorbeFamily = 3;
inline constexpr int kFendalFamily = 4;
inline constexpr int kTorvikFamily = 5;

class SiblingCalibrator : public Rx3Pro {
public:
    explicit SiblingCalibrator(int family) : family_(family) {}

    int familyDigit() const override { return family_; }
    // Bytes of the answer to `letter`, ACK and checksum included; 0 for a
    // letter the unit does not answer.
    static int replyLength(char letter);

protected:
    Reply answer(const Request& request) override;
    // They have no keys: nothing they are asked starts logging or an export.
    void afterAnswer(const Request&) override {}

private:
    int family_;
};

}  // namespace sim
