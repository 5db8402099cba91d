// The common header of every record file (its first 56 bytes; the rest of
// the 513 bytes is laid out per file type) and the PC clock texts that
// headers and records carry.
#pragma once

#include <string>

inline constexpr char defaultPath[] = "c:\\morvetin\\data";

// The PC clock as the run-time library gives it.
struct PcClock {
    std::string time;  // hh:mm:ss
    std::string date;  // MM-DD-YYYY
};
PcClock pcClock();

// Writes the common header bytes 0..55 into the file image at `buffer`
// from the live state: family digit, instrument serial, time and date of
// writing, top and bottom unit texts and the program version. The other
// bytes are left as they are.
void insertfileheader(char* buffer);
