// Decoding one record of the opened file (the record in `readBuffer`) into
// the current-record values of opened_file.h: top and bottom values, range
// flag, time, unit texts, start and end of the recording and the record's
// V/I symbol. Records are raw instrument images, so each field stands at an
// offset that depends on the kind of file, the family of the file and the
// kind of bottom line. The decoders rely on being called for index 0 first
// and then in order.
#pragma once

// `kind` 2 .log, 3 .imp, 4 .mon (any other kind is decoded as .log);
// `index` the record number from 0; `mode` 0 for the viewer's graph view,
// any other value for its table view.
void extractFileDetails(int kind, int index, int mode);

// Sets `f_recordtime` and `f_rangeFlag` from the record in `readBuffer`
// (the record under a cursor of the viewer).
void recdetails();
