// An instrument that talks in ASCII command lines. Every good line the PC
// writes goes to `onLine`; answers go out as lines that start with '!', as
// the two-byte short answer, or as prepared bytes (a multi-line header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/instrument.h"
#include "sim/line.h"

namespace sim {

struct LineAnswer {
    enum class Kind { None, Line, Short, Raw };
    Kind kind = Kind::None;
    // Line: the letters and the answer text; the start character and a
    // daisy-chain address go in front of it.
    std::string text;
    Bytes raw;

    static LineAnswer none() { return {}; }
    // The letters and extra characters of the command, '=' and the value.
    static LineAnswer valueOf(const CommandLine& command, std::string_view text) {
        return line(command.letters + command.extra + "=" + std::string(text));
    }
    static LineAnswer line(std::string text) { return {Kind::Line, std::move(text), {}}; }
    static LineAnswer shortAnswer() { return {Kind::Short, {}, {}}; }
    static LineAnswer prepared(Bytes bytes) { return {Kind::Raw, {}, std::move(bytes)}; }
};

// A row of a unit's command table: the letters, the form and what answers.
template <typename Unit>
struct LineCommand {
    std::string_view letters;
    CommandLine::Operation operation;
    LineAnswer (*answer)(Unit&, const CommandLine&);
};

// The answer of the row that matches the line; none when no row does.
template <typename Unit, std::size_t N>
LineAnswer answerFrom(const LineCommand<Unit> (&rows)[N], Unit& unit, const CommandLine& line) {
    for (const LineCommand<Unit>& row : rows)
        if (line.is(row.letters, row.operation)) return row.answer(unit, line);
    return LineAnswer::none();
}

// What a line's checksum is put off by while the bad-checksum fault is on.
inline int checksumOffset(const Faults& faults) { return faults.badChecksum ? 1 : 0; }

class LineInstrument : public SimInstrument {
protected:
    virtual void onLine(const CommandLine& line) = 0;
    // The answer as it goes on the wire; `address` (the four address digits
    // of a daisy-chain answer, or empty) stands right after the start.
    Bytes answerBytes(const LineAnswer& answer, std::string_view address = {}) const;

private:
    void onByte(std::uint8_t byte) final;

    LineReader reader_;
};

}  // namespace sim
