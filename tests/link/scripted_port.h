// A scripted instrument for the link tests: it answers bytes the program
// writes with prepared byte strings, and builds wire data with sums worked
// out here, apart from the link's own code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/serial.h"

namespace linktest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// STX, payload, end byte, 8-bit sum of the payload (0 sent as 1).
inline Bytes frame(const Bytes& payload)
{
    unsigned sum = 0;
    for (std::uint8_t b : payload) {
        sum += b;
    }
    sum %= 256;
    Bytes out;
    out.reserve(payload.size() + 3);
    out.push_back(0x02);
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(0x19);
    out.push_back(static_cast<std::uint8_t>(sum == 0 ? 1 : sum));
    return out;
}

// The command frame of a letter.
inline Bytes commandFrame(char letter) { return frame(bytes(std::string(1, letter) + "0001")); }

// A framed reply of exactly `length` bytes as it stands in the receive
// buffer: ACK, STX, the letter answered, the number "0001", the status '0',
// the data (blank-padded), end byte, sum. `fields` are written at their
// buffer positions (from the ACK at 0).
struct Field {
    int pos;
    std::string text;
};
inline Bytes framedReply(char letter, int length, const std::vector<Field>& fields)
{
    std::string data(static_cast<std::size_t>(length - 4), ' ');
    data.replace(0, 6, std::string(1, letter) + "00010");
    for (const Field& field : fields) {
        data.replace(static_cast<std::size_t>(field.pos - 2), field.text.size(), field.text);
    }
    return Bytes{0x06} + frame(bytes(data));
}

// A raw block of `length` bytes with `fields` at their positions.
inline Bytes rawBlock(int length, const std::vector<Field>& fields)
{
    std::string data(static_cast<std::size_t>(length), ' ');
    for (const Field& field : fields) {
        data.replace(static_cast<std::size_t>(field.pos), field.text.size(), field.text);
    }
    return bytes(data);
}

// The two checksum digits of an ASCII line: the byte sum modulo 100.
inline std::string lineSum(std::string_view text)
{
    unsigned sum = 0;
    for (char c : text) {
        sum += static_cast<unsigned char>(c);
    }
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02u", sum % 100);
    return digits;
}

// An ASCII line with its checksum and CR LF.
inline Bytes line(std::string_view text) { return bytes(std::string(text) + lineSum(text) + "\r\n"); }

class ScriptedPort : public serial::Transport {
public:
    static constexpr int kAlways = -1;
    double latency = 0.05;

    // When what the program has written since the last answer ends with
    // `request`, `reply` falls due (`times` times, or always).
    void answer(const Bytes& request, const Bytes& reply, int times = 1)
    {
        rules_.push_back(Rule{request, reply, times});
    }
    // Bytes that are there to be read now, unasked.
    void push(const Bytes& data) { due_.push_back(Due{clk::now(), data}); }

    const Bytes& written() const { return written_; }
    std::string writtenText() const { return std::string(written_.begin(), written_.end()); }
    void clearWritten() { written_.clear(); }

    // How often `sequence` occurs in what the program wrote.
    int count(const Bytes& sequence) const
    {
        int found = 0;
        for (auto at = written_.begin();
             (at = std::search(at, written_.end(), sequence.begin(), sequence.end())) != written_.end(); ++at) {
            ++found;
        }
        return found;
    }

    void receive(std::uint8_t byte) override
    {
        written_.push_back(byte);
        pending_.push_back(byte);
        for (auto rule = rules_.begin(); rule != rules_.end(); ++rule) {
            if (endsWith(pending_, rule->request)) {
                due_.push_back(Due{clk::now() + latency, rule->reply});
                pending_.clear();
                if (rule->times != kAlways && --rule->times == 0) {
                    rules_.erase(rule);
                }
                return;
            }
        }
    }

    void poll(double now, std::vector<std::uint8_t>& out) override
    {
        while (!due_.empty() && due_.front().at <= now) {
            out.insert(out.end(), due_.front().bytes.begin(), due_.front().bytes.end());
            due_.pop_front();
        }
    }

    double nextDue() const override { return due_.empty() ? -1.0 : due_.front().at; }

private:
    struct Rule {
        Bytes request;
        Bytes reply;
        int times;
    };
    struct Due {
        double at;
        Bytes bytes;
    };

    static bool endsWith(const Bytes& data, const Bytes& tail)
    {
        return data.size() >= tail.size() && std::equal(tail.begin(), tail.end(), data.end() - tail.size());
    }

    std::vector<Rule> rules_;
    std::deque<Due> due_;
    Bytes written_;
    Bytes pending_;
};

}  // namespace linktest
