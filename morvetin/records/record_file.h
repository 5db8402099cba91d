// Opening a stored record file: the opener of each file type reads the
// 513-byte header into `readBuffer`, fixes the record layout (kind of file,
// record length, header length, number of records) and takes the header's
// fields into the opened-file state (opened_file.h). The records are then
// read one at a time with `readRecord` and decoded by a `RecordDecoder`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "morvetin/records/file_names.h"
#include "morvetin/records/record_fields.h"

// `file` is the path of a record file, `size` its length in bytes.
void setLOG(std::string_view file, long long size);
void setIMP(std::string_view file, long long size);
void setMON(std::string_view file, long long size);
// The .imp header's readers of each family, on the header `setIMP` read
// into `readBuffer`.
void openRx3isImport(long long size);
void openRx3proImport(long long size);

// The kind of a record file by its name's extension: ".imp", ".log",
// ".mon" (and, with `withProcedures`, ".cal"), letter case ignored; 0 for
// any other.
inline constexpr int kCalFile = 5;
int fileKindByName(std::string_view path, bool withProcedures);
// Runs the opener of `kind` (.imp, .log or .mon) on the file.
void openByKind(int kind, std::string_view file, long long size);

// Reads up to `count` bytes of the file at `offset` into `target`; bytes
// the file does not have are left as they were. Returns the number read.
int readInto(std::string_view file, long long offset, char* target, std::size_t count);

// Holds the record file open until it is released: every read of it in
// between uses that one opening, as the record viewer reads its file.
void holdRecordFile(std::string_view file);
void releaseRecordFile();
// No record file held.
void resetHeldRecordFile();

// Reads record `index` (from 0) of the opened file into `readBuffer`;
// bytes the file does not have are left as they were. Returns the number
// of bytes read.
int readRecord(std::string_view file, int index);
// Reads records 0 to count - 1 of the opened file in order, each into
// `readBuffer` as `readRecord` does, at each `next()`. The file is read in
// large blocks, not record by record.
class RecordReader {
public:
    RecordReader(std::string_view file, int count);
    // Reads the next record; false after the last.
    bool next();
    // The number of the record last read, from 0.
    int index() const { return index_; }

private:
    void readBlock();

    std::string file_;
    int count_;
    int index_ = -1;
    int blockFirst_ = 0;
    int perBlock_ = 1;
    std::size_t blockBytes_ = 0;  // bytes of the block the file had
    std::vector<char> block_;
};
// The record in `readBuffer`, `g_recLen` bytes of it.
RecordBytes currentRecord();

// The family of a header's family digit ('6', an RX3PRO in AV mode, is 1).
std::int8_t familyOfDigit(char digit);

// The V/I symbol code of record `index`; records beyond the table have
// none (0), and storing one there does nothing.
char symbolOf(int index);
void storeSymbol(int index, char code);
