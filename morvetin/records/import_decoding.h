// Decoding the records of an opened .imp file: the record in `readBuffer`
// at `index` (from 0), for the viewer's graph view (`mode` 0) or table view.
// A 'C' import counts only its second half. Besides the values of each
// record it takes the start and end of the recording and names the time
// axis of the graph view in `f_timeAxis`: "event", or a time label built
// from the average interval when a leak test's records were taken at a
// regular interval.
#pragma once

// The decoders of each family's layout: the RX3 IS's, and the RX3PRO's that
// any other family's .imp file is read in.
void decodeRx3isImport(int index, int mode);
void decodeRx3proImport(int index, int mode);
