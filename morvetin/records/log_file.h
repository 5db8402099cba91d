// The .log file of a logging session or leak test: the common header, the
// log header of the RX3 families or of the VLM, ALMO and KRT581, one
// fixed-length record per reading and one closing NUL byte. The session's
// writers build it in `target_buff` and write it whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Length of a .log file of `records` records of `recordLength` bytes.
long long logFileLength(int records, int recordLength);

// The x-axis text of the RX3 log header (`timedLoggingFormat`, bytes
// 57..81). Timed logging: " time  ( x N) " and the unit word, cut to 24
// characters and blank-padded (a leak test passes "/" and its duration
// unit's word). Keyed logging: the word for "event" in 6 bytes, a NUL
// behind a shorter word.
std::string timedAxisText(int intervalCount, std::string_view unitWord);
void writeTimedAxis(char* image, int intervalCount, std::string_view unitWord);
void writeKeyedAxis(char* image);
// Writes the rest of the RX3 layout of the log header (bytes 82..116) from
// the live state: serials, accuracy code, bottom-line code and V/I flags.
// A leak test writes ':' as bottom-line code and blanks for the flags. The
// image must have been blanked.
void writeRx3LogHeader(char* image, bool leakTest);
// Writes the VLM, ALMO and KRT581 layout of the log header (bytes 57..109)
// from the live state and the PC clock.
void writeReadingLogHeader(char* image, bool leakTest);

// Ends the image after `records` records with the closing NUL; its bytes
// as the file holds them, none when they do not fit the session buffer.
std::optional<std::string_view> logFileBytes(char* image, int records, int recordLength);
// Ends the image after `records` records with the closing NUL and writes
// it whole to `path`. Returns 0, or a negative status when it could not be
// written.
int writeLogFile(const std::string& path, char* image, int records, int recordLength);
