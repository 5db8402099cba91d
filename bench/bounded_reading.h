// What reading from outside costs at its worst: a prepared workbook whose
// parts unpack to far more than their zip holds, and a web server that
// never stops sending. Each measure prints seconds and the peak memory
// growth on one line (bench/measure.h).
#pragma once

namespace bench {

// Writes a prepared workbook at `file` whose first sheet unpacks to about
// `megabytes` MiB of rows.
int makeWorkbook(const char* file, long megabytes);
// Fills a copy of the prepared workbook `file` as the Excel export does,
// into a folder of its own.
int fillWorkbook(const char* file);
// One web request of tellux, with its own time-out, to a local server that
// sends without end (a body, or a header that never ends): prints the
// seconds, the peak memory growth and the CPU seconds the request took.
int endlessWebReply(bool endlessHeader);

}  // namespace bench
