// The ASCII command-line protocol of the ALMO modules and the KRT581
// indicators: a start character, two command letters, an optional extra
// text, the operation ("?:" query, '=' data ':' set, ':' alone), a
// two-digit checksum and CR LF. Answers come back in the same form and are
// checked; a KRT581 on a daisy chain is addressed by two-digit addresses,
// the PC being 22.
#pragma once

// The line checksum over `count` bytes: the running sum, reduced by 200 or
// 100 after each byte (for 7-bit text the sum modulo 100).
int asciiChecksum(const char* bytes, int count);

// Sends an ALMO line and receives its answer. `operation` is '?' (query),
// '=' (set, with `dataLength` bytes of `data`), 'N' (':' alone; two answer
// bytes are read, not checked) or anything else (no operation part).
// `extra` is one character sent after the letters when it is not 0.
// 0 for a good answer (always for 'N'), 1 otherwise.
int formatTx_Almo(const char* command, char operation, const char* data, int dataLength, char extra);

// Sends a KRT581 line and receives its answer; `text` is sent right after
// the letters. Operations '=' and 'N' read two answer bytes unchecked and
// give 0. In daisy-chain mode the answer used is the second line. An answer
// must repeat the line's letters, in either case; what it has where the
// text was sent is its own.
int formatTx_krt581(const char* command, char operation, const char* data, int dataLength, const char* text,
                    int textLength);

// After a failed line: true when what was received began an answer to
// another command than `command` (an answer that came after its own
// line's time-out), not when nothing came or the answer was spoiled.
bool answersAnotherLine(const char* command);

// Receives an answer. Mode 0 reads nothing, mode 2 reads and drops two
// bytes (both give 0); any other mode receives and checks one answer line,
// or the multi-line header that answers "MU".
int rx_Almo(const char* command, int mode);
