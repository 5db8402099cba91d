// Shared set-up of the fuzz targets: reading structured choices off the
// front of an input, and a program environment (a private root folder, the
// test clock, the user-interface resource with every callback stood in for,
// popups answered from a queue) for targets that open files through the
// program's own panels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzing {

// Takes bytes off the front of the input; past its end every choice is 0.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}
    std::uint8_t byte();
    // A number 0..count-1.
    int choose(int count) { return count <= 0 ? 0 : byte() % count; }
    // The bytes up to the next NUL (or the end), and the NUL is skipped.
    std::string_view untilNul();
    std::string_view rest();

private:
    std::string_view bytes_;
};

// Once per process: root folder, test clock, resource, popups.
void setUpProgram();
// Before each input: the program state at its start values and only one
// main panel open (by default the RX3PRO's).
inline constexpr int kRx3proMainPanel = 37;
void resetProgram(int mainPanelResource = kRx3proMainPanel);
// The next file popup chooses `path`.
void chooseFile(const std::string& path);
// Writes `bytes` as the file `name` of the data folder; its program path.
std::string storeDataFile(const std::string& name, std::string_view bytes);

}  // namespace fuzzing
