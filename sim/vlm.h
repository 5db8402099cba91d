// The VLM pressure indicator (family 2), framed. Commands (a letter alone)
// get a framed reply: '0' 12 bytes (the family digit at byte 8), 'A' 56,
// 'B' 56, 'G' 60, 'N' 46, 'O' 60, 'R' 51, 'W' 17 and the calibration status
// '1' 29; '2', '3', '4', 'E', 'T' and 'Z' get the two-byte status answer.
// Data packets change a setting and get a framed reply with result digits
// from byte 8: 'G' unit and bottom line, 'H' alarm limits, 'K' ADC samples,
// 'P' logging, 'S' resolution, 'V' serial settings, 'X' logging interval and
// leak duration, '2' zero, '3' span, '5' memory write, '6' EEPROM read and
// 'D' zero reset.
//
// The logging packet 'P' with "1" starts its timed logging and "0" stops
// it; the command 'E' takes one reading. Each reading goes to the PC as an
// 'L' packet whose 41 data bytes are the display line of the 'R' reply.
// Its range flag follows its alarm limits: '*' beyond the overload, '>'
// above the high alarm, '<' below the low alarm.
#pragma once

#include <string>

#include "sim/framed_instrument.h"
#include "sim/logging.h"

namespace sim {

inline constexpr int kVlmFamily = 2;

// The VLM's own settings beyond the common state. Its range and alarm
// limits are in bar; the reading, maximum, minimum and tare in its unit.
struct VlmSettings {
    // 0..11: bar, mbar, MPa, kPa, psi, kg/cm2, atm, inH2O, mH2O, mmH2O,
    // inHg, mmHg. A unit packet also sets the state's unit text and factor.
    int unit = 0;
    // 0 maximum, 1 minimum, 2 tare, 3 percent, 4 temperature.
    int bottomSelection = 0;
    std::string calDate = "150324";
    std::string spanDate = "200324";
    int calType = 1;
    int displayLanguage = 0;
    int baudIndex = 3;  // 1200, 2400, 4800, 9600, 19200, 38400
    int stopBits = 1;
    int adcSamples = 2;
    int battery = 1;
    double lowAlarm = -1.0;
    double highAlarm = 20.0;
    std::string version = "VLM V3.02.01";
    std::string eeprom = "1234";  // the four characters the EEPROM read gives

    // Answers the program acts on, as digits or characters.
    std::string serialAnswer = "00";  // 'V': baud rate, stop bits
    std::string alarmAnswer = "00";   // 'H': low limit, high limit
    char spanAnswer = '0';            // '2' too large, '3' outside temperature
    char zeroResetAnswer = '0';       // '0' done, '1' too large, '2' cannot do
    char calibrationStatus = ' ';     // after "done": ' ' success, '1' aborted, '2' too large
    // Status polls answered with a progress text before "done"; -1: every
    // poll, until the abort command '4' ends the adjustment as aborted.
    int progressPolls = 0;

    // The data of the last zero, span and memory-write packets.
    std::string lastZero;
    std::string lastSpan;
    std::string lastMemoryWrite;
};

class Vlm : public FramedInstrument {
public:
    Vlm();

    VlmSettings settings;

    // Switches the instrument to one of its units (0..11), converting what
    // it shows.
    void selectUnit(int unit);

    // Bytes of the answer to a command letter (`withData` false) or a data
    // packet, ACK and checksum included; 0 when not answered.
    static int replyLength(char letter, bool withData = false);

protected:
    Reply answer(const Request& request) override;
    void afterAnswer(const Request& request) override;
    void runDue(double now) override;
    double nextOwnEvent() const override { return logTimer_.nextDue(); }
    void show(double value, bool restart) override;

private:
    void pushReading(double at);

    LogTimer logTimer_;
    int readingsPushed_ = 0;
};

}  // namespace sim
