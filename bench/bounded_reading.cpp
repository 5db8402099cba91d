/*
 * Builds an oversized workbook, times the filling of a workbook copy, and times one web request
 * against a server that keeps sending. The workbook maker and the filler share only the file on
 * disk, so the maker has to run first. Both timed functions finish their set-up before they mark
 * memory and start the clock, which keeps that set-up out of the figures. Results go to stdout and
 * diagnostics to stderr, so the figures stay on a line of their own.
 */
#include "bench/bounded_reading.h"

#include <QCoreApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "platform/http.h"
#include "platform/workbook.h"
#include "platform/zip_archive.h"
#include "tests/certificates/prepared_workbook.h"
#include "tellux/web_request.h"
#include "tests/platform/endless_server.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// A sheet of numbered rows of five cells, a formula and a long note among
// them: it unpacks to about a hundred times its zipped size.
std::string bigSheet(long megabytes)
{
    std::string sheet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    // The shift turns MiB into bytes: 3 becomes 3,145,728. Size is tested before each row, so the
    // sheet ends up past this by less than one row plus the closing tags.
    const std::size_t wanted = static_cast<std::size_t>(megabytes) << 20;
    // These 2,000 equal characters make up most of a row of about 2,200 bytes, so 1 MiB takes
    // roughly 470 rows, and they compress very well.
    const std::string note(2000, '.');
    for (long row = 1; sheet.size() < wanted; ++row) {
        const std::string r = std::to_string(row);
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>09:30:15</t></is></c><c r=\"B" +
                 r + "\"><v>12.345</v></c><c r=\"C" + r + "\"><f>B" + r + "*2</f><v>24.69</v></c><c r=\"D" + r +
                 "\" s=\"1\"><v>1</v></c><c r=\"E" + r + "\" t=\"inlineStr\"><is><t>" + note + "</t></is></c></row>";
    }
    return sheet + "</sheetData></worksheet>";
}

}  // namespace

int makeWorkbook(const char* file, long megabytes)
{
    std::vector<ziparchive::Member> members = xlsxtest::preparedWorkbook();
    // Only the first sheet's bytes are swapped; the other members keep what the prepared workbook
    // gave them.
    for (ziparchive::Member& member : members) {
        if (member.name == "xl/worksheets/sheet1.xml") {
            member.bytes = bigSheet(megabytes);
        }
    }
    return ziparchive::write(file, members) ? 0 : 1;
}

int fillWorkbook(const char* file)
{
    // The process id keeps runs going on at the same time out of each other's folders.
    const fs::path folder = fs::temp_directory_path() / ("morvetin-bench-fill-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<workbook::Cell> cells;
    // Rows 11 to 110, two cells each: 200 cells.
    for (int row = 11; row < 111; ++row) {
        cells.emplace_back(row, 1, std::string("09:30:15"));
        cells.emplace_back(row, 2, 12.5);
    }
    const Memory memory = Memory::mark();
    const double start = seconds();
    const std::string error =
        workbook::writeFilledCopy(file, (folder / "copy.xlsx").string(), cells, {11, 160, 1, 4});
    const double taken = seconds() - start;
    // Read before the folder is removed, so the clean-up cannot raise the peak.
    const long long peak = memory.peakGrowth();
    fs::remove_all(folder);
    if (!error.empty()) {
        std::fprintf(stderr, "morvetin-bench: %s\n", error.c_str());
    }
    report(taken, peak);
    return 0;
}

// CPU seconds this thread has used: the request's, not the server's,
// which runs on a thread of its own.
double threadCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int endlessWebReply(bool endlessHeader)
{
    int argc = 1;
    char name[] = "morvetin-bench";
    char* argv[] = {name, nullptr};
    // Qt keeps references to argc and argv, so both must outlive the application object.
    const QCoreApplication application(argc, argv);
    const webtest::EndlessServer server(endlessHeader ? webtest::EndlessServer::Sends::header
                                                      : webtest::EndlessServer::Sends::body);
    // The peak is the whole process's, server thread included, unlike the CPU figure.
    const Memory memory = Memory::mark();
    const double cpuBefore = threadCpuSeconds();
    const double start = bench::seconds();
    const http::Result result = http::get(server.address(), kWebTimeout, kTelluxUserAgent);
    const double taken = bench::seconds() - start;
    const double cpu = threadCpuSeconds() - cpuBefore;
    std::fprintf(stderr, "morvetin-bench: status %d, %s; the server sent %lld bytes\n", result.status,
                 result.replied() ? "replied" : result.error.c_str(), server.bytesSent());
    std::printf("%.6f %lld %.6f\n", taken, memory.peakGrowth(), cpu);
    return 0;
}

}  // namespace bench
