// Lookups in the simulators' tables: the answer to each command letter, and
// rows chosen by a code character.
#pragma once

#include <cstddef>
#include <string_view>

namespace sim {

class ReplyFields;

// A letter's reply: its length on the wire and the routine that writes its
// fields from the unit's state.
template <typename Unit>
struct LetterReply {
    char letter;
    int length;
    void (*fill)(const Unit&, ReplyFields&);
};

// The row for `letter`, or null.
template <typename Row, std::size_t N>
const Row* findLetter(const Row (&rows)[N], char letter) {
    for (const Row& row : rows)
        if (row.letter == letter) return &row;
    return nullptr;
}

// The first row whose `codes` hold `code`; the last row (empty codes)
// stands for every other code.
template <typename Row, std::size_t N>
const Row& rowForCode(const Row (&rows)[N], char code) {
    for (const Row& row : rows)
        if (row.codes.empty() || row.codes.find(code) != std::string_view::npos) return row;
    return rows[N - 1];
}

// True when `letter` is one of `letters`; a zero byte never is.
inline bool isOneOf(std::string_view letters, char letter) {
    return letter != 0 && letters.find(letter) != std::string_view::npos;
}

}  // namespace sim
