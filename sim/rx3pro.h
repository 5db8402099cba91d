// The RX3PRO calibrator (family 1) and its altitude-and-velocity variant,
// which reports itself as family 6. It answers the identification '0', the
// settings 'A', the identity 'B', the V/I scaling 'G', the maximum and
// minimum 'N', the display 'O', and the six key letters with a status digit.
// It takes calibration procedures in 'H' records and answers the memory
// read 'I' of its firmware version.
// Any other letter gets no answer.
//
// While it logs it pushes one 'L' packet a reading (51 data bytes: time,
// date, display text, limit flag, bottom-line code, V/I digit). On its
// export screen the key 'e' sends the stored log as 'I' packets of 50 data
// bytes, each after the PC has acknowledged the one before: three header
// packets, the first numbered with the last packet's number, then one
// packet a record.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "sim/framed_instrument.h"
#include "sim/rx3_logging.h"

namespace sim {

inline constexpr int kRx3ProFamily = 1;
inline constexpr int kRx3AvFamily = 6;

// What the two display lines and the status bytes show beyond the reading.
struct Rx3ProDisplay {
    // Text the top line shows in place of a pressure, such as
    // "NOT CALIBRATED"; empty while a pressure is shown.
    std::string topLineText;
    // Bottom-line code: '9', ':' and '<' show no value; '4' a second
    // module; '6', '7', '8' an electrical value; others a pressure value.
    char bottomCode = '9';
    std::string bottomUnit;
    double bottomValue = 0.0;
    char cursorCode = '9';  // '9' no cursor
    char cursorDigit = '0';
    char symbols1 = '0' + 13;  // the port picture
    char symbols2 = 0x01;      // no clock or hand
    char viDigit = '0';        // '0' + 1 actual-or-converted, + 2 measure-or-source, + 4 root
    char logMode = '0';
    double switchPressure = 0.0;
    // The whole display text from its first byte over both lines (the
    // export screen), shown in place of the lines above when not empty.
    std::string screenText;
};

// The V/I input's scaling, as the 'G' reply reports it.
struct Rx3ProScaling {
    bool actual = true;
    double actualZero = 4.0;
    double actualFull = 20.0;
    double convertedZero = 0.0;
    double convertedFull = 20.0;
    double pressureZero = 0.0;
    double pressureFull = 20.0;
};

// A calibration procedure the PC downloaded: its name and every record
// after the header (the range record, then the points) as it arrived.
struct Rx3ProProcedure {
    std::string name;
    std::vector<Bytes> records;
};

// The procedure store. A header record ('H', 47 data bytes) opens a
// procedure of 2N point records; it is stored once its range record and
// points have arrived. Refusals: '1' directory full, '2' a procedure of
// that name exists, '3' no space (and any record numbered `refusedRecord`).
struct Rx3ProProcedures {
    std::vector<Rx3ProProcedure> stored;
    std::size_t capacity = 8;
    bool noSpace = false;
    // Every name is taken for one the calibrator holds.
    bool holdsEveryName = false;
    int refusedRecord = -1;
    Rx3ProProcedure receiving;
    int recordsAwaited = 0;
};

class Rx3Pro : public FramedInstrument {
public:
    explicit Rx3Pro(bool avMode = false) : avMode(avMode) {}

    // Reports family 6 in place of 1 (the altitude-and-velocity variant).
    bool avMode;
    Rx3ProDisplay display;
    Rx3ProScaling scaling;
    Rx3ProProcedures procedures;
    // The 8 memory bytes at address 842 that the 'I' memory read returns:
    // "Ver" and the firmware version. Empty: the read is not answered.
    std::string versionMemory = "Ver2.01 ";
    Rx3Screen screen = Rx3Screen::Live;
    StoredLog storedLog;

    // The digit the instrument reports itself with ('0' and 'B' replies).
    virtual int familyDigit() const { return avMode ? kRx3AvFamily : kRx3ProFamily; }
    // Bytes of the answer to `letter`, ACK and checksum included: 2 for a
    // key, 0 for a letter the instrument does not answer.
    static int replyLength(char letter);

protected:
    Reply answer(const Request& request) override;
    void afterAnswer(const Request& request) override;
    void onAck() override;
    void runDue(double now) override;
    double nextOwnEvent() const override { return logging_.nextDue(); }
    void show(double value, bool restart) override;

private:
    struct Packet {
        int number;
        Bytes data;
    };

    Reply procedureRecord(const Request& request);
    Reply procedureHeader(const Bytes& data);
    Reply memoryRead(const Request& request) const;
    void pushReading(const Rx3Reading& reading);
    void startExport(double now);

    Rx3Logging logging_;
    int readingsPushed_ = 0;
    // The export's packets still to go; the first awaits its ACK.
    std::deque<Packet> exportPackets_;
};

}  // namespace sim
