// The bare reference of the record-file listing: a program that reads an
// RX3PRO .log file once, whole, and formats the lines the program's
// listing holds (the path, the two serials, then per record its time and
// date and its reading, display codes made printable), with nothing of the
// program. Prints seconds and the listing's length on one line
// (bench/measure.h).
//
//   bare-listing FILE
#include <cstdio>
#include <string>

#include "bench/measure.h"

namespace {

constexpr std::size_t kHeaderSize = 513;
constexpr std::size_t kRecordLength = 57;
constexpr std::size_t kCleaned = 60;

std::string readAll(const char* path)
{
    std::string bytes;
    if (std::FILE* file = std::fopen(path, "rb")) {
        std::fseek(file, 0, SEEK_END);
        bytes.resize(static_cast<std::size_t>(std::ftell(file)));
        std::fseek(file, 0, SEEK_SET);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    return bytes;
}

void appendPrintable(std::string& out, const char* from, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        out += from[i] == '\0' ? ' ' : from[i];
    }
}

void appendRecord(std::string& out, const char* stored)
{
    char record[kCleaned];
    for (std::size_t i = 0; i < kCleaned; ++i) {
        const char c = i < kRecordLength ? stored[i] : ' ';
        record[i] = c == 3 || c == 4 ? '2' : (c >= 5 && c <= 13 ? ' ' : c);
    }
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "\n%.2s:%.2s:%.2s %.2s/%.2s/%.2s\n", record, record + 2, record + 4,
                  record + 6, record + 8, record + 10);
    out += stamp;
    appendPrintable(out, record + 12, 32);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare-listing FILE\n");
        return 2;
    }
    const double start = bench::seconds();
    const std::string bytes = readAll(argv[1]);
    if (bytes.size() < kHeaderSize) {
        std::fprintf(stderr, "bare-listing: %s is no record file\n", argv[1]);
        return 1;
    }
    std::string listing = std::string(argv[1]) + "\n";
    appendPrintable(listing, bytes.data() + 82, 13);
    listing += '\n';
    appendPrintable(listing, bytes.data() + 96, 13);
    listing += '\n';
    for (std::size_t at = kHeaderSize; at + kRecordLength <= bytes.size(); at += kRecordLength) {
        appendRecord(listing, bytes.data() + at);
    }
    const double taken = bench::seconds() - start;
    bench::report(taken, static_cast<long long>(listing.size()));
    return 0;
}
