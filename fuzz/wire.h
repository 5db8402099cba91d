// A line for the wire fuzz targets: each time the program has written a
// request, the instrument's side answers with the next chunk of the fuzz
// input, so every reply the program reads comes from the fuzzer.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "platform/serial.h"

namespace fuzzing {

class FuzzLine : public serial::Transport {
public:
    // Chunks of the input: a length byte, then that many bytes.
    explicit FuzzLine(Input& in);
    void receive(std::uint8_t byte) override;
    void poll(double now, std::vector<std::uint8_t>& out) override;
    double nextDue() const override;

private:
    std::deque<std::vector<std::uint8_t>> replies_;
    double askedAt_ = -1.0;
};

// Puts COM1 on a fuzz line answering with the rest of `in`, open, with the
// link's time-out.
void attachFuzzLine(Input& in);
// Closes COM1 and takes its fuzz line off.
void detachFuzzLine();

// Loads one of `families` (the link's state at its start values), takes up
// to four command letters off the input, puts COM1 on a fuzz line answering
// with the rest, and runs the letters through the dispatcher.
void exchangeCommands(Input& in, std::span<const std::uint8_t> families);

}  // namespace fuzzing
