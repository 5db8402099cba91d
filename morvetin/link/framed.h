// The framed packet protocol of the RX3PRO family and the VLM, and the raw
// single-byte commands of the RX3 IS. A frame is STX, the payload, the end
// byte and the payload's 8-bit sum (a sum of 0 is sent as 1). Every routine
// returns 0 for a good exchange and non-zero for a failed one, leaves the
// reply in `rxBuffer` and the read's outcome in `bytesRead` and
// `comsStatus`; none shows anything or retries.
#pragma once

#include <array>
#include <cstdint>

#include "morvetin/model/link_state.h"

inline constexpr std::uint8_t STX = 0x02;
inline constexpr std::uint8_t ACK = 0x06;
inline constexpr std::uint8_t kFrameEnd = 0x19;
inline constexpr int kMaxPayload = 127;

// Reply lengths by family and command letter '0'..'Z' (`instrument`): the
// bytes the dispatcher asks for when it sends a letter to the loaded family.
inline constexpr char kFirstTableLetter = '0';
inline constexpr char kLastTableLetter = 'Z';
inline constexpr int kTableLetters = kLastTableLetter - kFirstTableLetter + 1;
using ReplyLengths = std::array<std::array<std::uint8_t, kTableLetters>, kFamilyCount>;
extern const ReplyLengths instrument;

// The entry of `instrument`; 12 for a letter outside the table.
int replyLength(int family, char letter);

// The checksum byte of a payload.
std::uint8_t frameChecksum(const char* payload, int length);

// Writes one frame, byte by byte. `length` is 1..127.
void txPacket(const char* payload, int length);

// Sends a command letter and reads its reply of `replyLength` bytes: framed,
// or, with the RX3 IS loaded, one raw byte (and no read below 3 bytes).
int txCommand(char letter, int replyLength);
// The same, always framed (identification).
int txRX3PROCommand(char letter, int replyLength);

// Sends a data packet: the letter, `number` as four digits, the data.
// formatPacket waits for the two-byte acknowledgement; formatPacketrx for
// a framed reply of `replyLength` bytes.
int formatPacket(const char* data, char letter, int dataLength, int number);
int formatPacketrx(const char* data, char letter, int dataLength, int number, int replyLength);

// Reads and checks a reply to a command or data packet. For a length of 2
// the result is the instrument's status digit (0 accepted).
int waitingForACKNAK(int replyLength);
// Reads an acknowledgement: 0 for ACK, else the second byte read.
int waitingJustForACKNAK(int length);
// Reads a raw RX3 IS reply; its content is not checked.
int rx3isReply(int length);
// Reads and checks a frame the instrument sent unasked.
int rxPacket(int length);
// Writes one byte (ACK after an accepted pushed frame).
void sendJustACKNAK(std::uint8_t byte);
