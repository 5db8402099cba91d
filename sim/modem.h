// A Hayes-compatible dial-up modem with an instrument on the far end of its
// line. In command mode it answers AT command lines with result codes, in
// words or as numbers; a dial command rings the far end and, when the call
// is answered, switches to data mode, where the program's bytes go to the
// instrument and the instrument's bytes come back. "+++" drops back to
// command mode at once (no guard times: the program sends "+++ATH" in one
// go) and ATH ends the call.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial.h"
#include "sim/frame.h"

namespace sim {

// What the far end does when it is dialled; `Silence`: the modem gives no
// result at all.
enum class CallOutcome { Answer, NoCarrier, Busy, NoDialtone, NoAnswer, Silence };

// A dial's result as a person names it: "CONNECT" with an optional speed
// ("CONNECT 9600"), "BUSY", "NO CARRIER", "NO DIALTONE", "NO ANSWER", or
// "none" for silence; letter case does not matter.
struct DialResult {
    CallOutcome outcome = CallOutcome::Answer;
    int speed = 0;  // with CONNECT; 0 none
};
std::optional<DialResult> parseDialResult(std::string_view text);

// The modem's result codes.
enum class ModemResult { Ok, Connect, NoCarrier, Error, NoDialtone, Busy, NoAnswer };

// The result code as it goes on the wire: CR LF, the words, CR LF; or the
// number and CR. `speed` (bit/s, 0 for none) follows CONNECT.
Bytes resultCode(ModemResult result, bool verbal, int speed = 0);

class HayesModem : public serial::Transport {
public:
    explicit HayesModem(std::shared_ptr<serial::Transport> farEnd);

    CallOutcome outcome = CallOutcome::Answer;
    // Seconds from the dial command to its result.
    double dialTime = 1.0;
    // Seconds from the end of any other command line to its result.
    double latency = 0.05;
    // The line speed reported with CONNECT; 0 reports none.
    int connectSpeed = 0;

    // Settings the AT commands change (V, E, Q); those of a modem that
    // was set up with ATE0 before.
    bool verbal = true;
    bool echo = false;
    bool quiet = false;

    // A call is up and bytes pass through to the far end.
    bool inDataMode() const { return callUp_ && dataMode_; }
    bool callUp() const { return callUp_; }
    // The command lines received (without "AT" and CR), oldest first.
    const std::vector<std::string>& commandLines() const { return commandLines_; }
    // The dial string of the last dial command (letter and number).
    const std::string& dialled() const { return dialled_; }

    void receive(std::uint8_t byte) override;
    void poll(double now, std::vector<std::uint8_t>& out) override;
    double nextDue() const override;

private:
    struct Pending {
        double due;
        Bytes bytes;
        bool connects;  // the call is up once these bytes are out
    };

    void onDataByte(std::uint8_t byte);
    void onCommandByte(std::uint8_t byte);
    void runCommandLine(std::string_view line);
    // Runs the commands after "AT"; false when one was not understood.
    bool runCommands(std::string_view commands);
    void dial(std::string_view dialString);
    void send(Bytes bytes, double delay, bool connects = false);
    void answer(ModemResult result, double delay);

    std::shared_ptr<serial::Transport> farEnd_;
    std::string line_;
    int plusCount_ = 0;
    bool callUp_ = false;
    bool dataMode_ = false;
    std::deque<Pending> pending_;
    std::vector<std::string> commandLines_;
    std::string dialled_;
};

}  // namespace sim
