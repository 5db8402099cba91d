// The RX3 IS calibrator (family 8). It takes single raw command bytes and
// answers with raw blocks of fixed length, without ACK, framing or checksum:
// '0' 15 bytes (the family digit at byte 8), 'A' 15, 'B' 58, 'F' 10 and 'O'
// 55 (the display, also the probe of the identification). The six key
// letters are taken without an answer; other bytes are ignored. Of the
// fault switches only silent, short reply, noise and late apply.
//
// While it logs it sends one 55-byte block a reading (time, date, display
// text, limit flag). On its export screen a carriage return sends the
// stored log as one block ended by ETX: a 41-byte preamble, then one
// 52-byte record a reading.
#pragma once

#include <string>

#include "sim/instrument.h"
#include "sim/rx3_logging.h"

namespace sim {

inline constexpr int kRx3IsFamily = 8;

// What the display shows beyond the reading.
struct Rx3IsDisplay {
    // Text the top line shows in place of a pressure, such as
    // "NOT CALIBRATED"; empty while a pressure is shown.
    std::string topLineText;
    // Bottom-line code: '9' and 'c' show no value; '4' a second module;
    // 'b' a temperature; '6', '7', '8' an electrical value; others a
    // pressure value.
    char bottomCode = '9';
    std::string bottomUnit;
    double bottomValue = 0.0;
    // The whole bottom line (17 characters from byte 17), shown in place of
    // a unit and value when not empty: a leak-test timer has "Sec", "Min",
    // "Hr " or "Day" at byte 31.
    std::string bottomLineText;
    char cursorCode = '9';  // '9' no cursor
    char cursorDigit = '0';  // the cursor's place on its line
    char symbols1 = 0x01;
    char symbols2 = 0x01;
    // The whole display text from its first byte over both lines (the
    // export screen), shown in place of the lines above when not empty.
    std::string screenText;
};

class Rx3Is : public SimInstrument {
public:
    Rx3Is() {
        state.serialNumber = "RX3IS-00815";
        state.moduleSerial = "IS25-4711";
    }

    Rx3IsDisplay display;
    // The stored file a carriage return sends as one block ended by ETX;
    // empty: on the export screen the block is made from `storedLog`,
    // elsewhere a carriage return is ignored.
    Bytes storedFile;
    Rx3Screen screen = Rx3Screen::Live;
    StoredLog storedLog;

    // Bytes of the answer to `letter`; 0 for a key or a letter the
    // instrument does not answer.
    static int replyLength(char letter);

protected:
    void onByte(std::uint8_t byte) override;
    void runDue(double now) override;
    double nextOwnEvent() const override { return logging_.nextDue(); }
    void show(double value, bool restart) override;

private:
    void sendReading(const Rx3Reading& reading);
    Bytes exportBlock(double now);

    Rx3Logging logging_;
};

}  // namespace sim
