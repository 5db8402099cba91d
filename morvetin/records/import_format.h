// The .imp file of a record file downloaded from an RX3PRO or RX3 IS: the
// common header, then the instrument's data exactly as it arrived. It is
// built in `langBuffer` and written once, whole, when the download is
// complete.
#pragma once

#include <string_view>

#include "morvetin/model/image.h"

inline constexpr int kImportBufferSize = 60004;

// The image of the .imp file while it is imported.
inline char langBuffer[kImportBufferSize] = {};

inline void resetImportImage() { clearImage(langBuffer); }

// Length of an RX3PRO import file of `packets` packets: three header
// packets, then one record per packet, and one further byte.
long long rx3proImportFileLength(int packets);

// Rebuilds the common header (bytes 0..56) of an RX3PRO import image whose
// three header packets stand at 57..230 and whose records start at 513:
// serial from the instrument's header, time, date and unit texts from the
// first record that counts (the first of the second half of a 'C' import).
// The rest of the first 513 bytes outside the packets becomes blanks.
void rebuildRx3proImportHeader(char* image, int packets);

// Puts a received RX3 IS block behind the header that `insertfileheader`
// wrote at the start of the import: import kind 'N', the block from 513 and
// a blank behind it. Returns the file length, or -1 when the block does not
// fit the import buffer.
long long placeRx3isImportBlock(char* image, std::string_view block);
