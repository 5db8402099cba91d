// The program's side of the benchmarks: each command measures one thing
// the way a person meets it and prints seconds and bytes on one line
// (bench/measure.h); scripts/bench runs them round by round beside the
// bare references and prints the ratios.
//
//   morvetin-bench make-log FILE RECORDS
//       writes an RX3PRO .log file of RECORDS readings, one a second
//   morvetin-bench listing FILE
//       lists the .log FILE as File > Print does before it prints
//   morvetin-bench viewer RESOURCE FILE headless|view
//       opens FILE in the record viewer's graph view
//   morvetin-bench monitor RESOURCE POINTS READINGS headless|view
//       the graph monitor's cost per reading, the graphs holding POINTS
//       points once the timed readings are in
//   morvetin-bench online RESOURCE FAMILY
//       going online to a simulated FAMILY over a pseudo-terminal at the
//       line's speed
//   morvetin-bench floor FAMILY
//       the least time going online to FAMILY can take (bench/online_floor.h)
//   morvetin-bench scan RESOURCE FAMILY READINGS
//       the live scan of a simulated FAMILY with the view: per reading, the
//       process's CPU seconds, the seconds the reading holds the line and
//       the seconds its bytes take on the wire
//   morvetin-bench startup PROGRAM WAIT [DATA]
//       starting PROGRAM until it first answers on the automation socket
//       named by MORVETIN_AUTOMATION, less WAIT seconds of fixed wait; with
//       DATA, the data folder is a symbolic link to that folder
//   morvetin-bench startup-cost PROGRAM
//       what one start of PROGRAM costs, from its start to its first answer
//       on the automation socket: the process's CPU seconds and peak
//       resident bytes (its first start, which writes the program's files,
//       made before)
//   morvetin-bench reset-cost
//       what the program's reset costs at a start: its first run in this
//       fresh process, in CPU seconds and the resident bytes it adds
//   morvetin-bench make-workbook FILE MEGABYTES
//       writes a prepared workbook whose first sheet unpacks to MEGABYTES MiB
//   morvetin-bench fill FILE
//       fills a copy of the prepared workbook FILE as the Excel export does
//   morvetin-bench web body|header
//       one web request of tellux, with its own time-out, to a server that
//       sends without end (a body, or a header that never ends); prints the
//       seconds, bytes and CPU seconds
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/bounded_reading.h"
#include "bench/measure.h"
#include "bench/online_floor.h"
#include "bench/simulated_line.h"
#include "morvetin/app/family_drivers.h"
#include "morvetin/app/going_online.h"
#include "morvetin/app/program.h"
#include "morvetin/app/program_reset.h"
#include "morvetin/app/program_start.h"
#include "morvetin/app/scan.h"
#include "morvetin/app/startup.h"
#include "morvetin/model/family.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/records/file_listing.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/monitor_graph.h"
#include "morvetin/records/record_file.h"
#include "morvetin/records/record_layout.h"
#include "morvetin/records/viewer.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "platform/view.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---- a record file ----

constexpr int kLogHeaderSize = 513;
constexpr int kRx3proRecordLength = 57;

// Text at `offset` of `bytes`.
void put(std::string& bytes, std::size_t offset, const std::string& text) { bytes.replace(offset, text.size(), text); }

// An RX3PRO .log file as the program writes it: a header, then each reading
// with its time and date, the pressure in bar and a temperature on the
// bottom line, then the closing NUL.
int makeLog(const char* path, long records) {
    std::string bytes(kLogHeaderSize, ' ');
    put(bytes, 0, "1");
    put(bytes, 57, "Time (1 sec)");
    put(bytes, 82, "RX3-004711");
    put(bytes, 96, "PM25-0815");
    put(bytes, 112, ";");
    char field[32];
    for (long i = 0; i < records; ++i) {
        std::string record(kRx3proRecordLength, ' ');
        std::snprintf(field, sizeof field, "%02ld%02ld%02ld", i / 3600 % 24, i / 60 % 60, i % 60);
        put(record, 0, field);
        put(record, 6, "010224");
        std::snprintf(field, sizeof field, "%8.4f", bench::reading(i, 2.0));
        put(record, 13, field);
        put(record, 22, "bar");
        put(record, 30, "deg.C");
        std::snprintf(field, sizeof field, "%6.2f", bench::reading(i, 21.0));
        put(record, 37, field);
        put(record, 48, ";");
        bytes += record;
    }
    bytes += '\0';
    std::ofstream(path, std::ios::binary) << bytes;
    return 0;
}

// ---- the program in process ----

// The program's user interface as start-up leaves it, without start-up's
// fixed wait: the resource, the family's main window.
bool startProgramParts(const char* resource, bool view) {
    static int argc = 1;
    static char name[] = "morvetin-bench";
    static char* argv[] = {name, nullptr};
    if (view) {
        events::setViewFactory(view::start);
    }
    events::init(argc, argv, !view);
    registerProgramCallbacks();
    bindFamilyDrivers();
    if (const std::string error = ui::loadResource(resource); !error.empty()) {
        std::fprintf(stderr, "morvetin-bench: %s\n", error.c_str());
        return false;
    }
    return true;
}

void openRx3proWindow() {
    g_morvefor = families::rx3pro;
    mainPanel = ui::loadPanel(0, family::loaded().screens.mainPanel);
    mainMenuBar = ui::loadMenuBar(mainPanel, family::loaded().screens.menuBar);
    ui::displayPanel(mainPanel);
}

// Everything the event loop has to do, done: widgets brought up to date,
// graphs drawn and painted.
void settle() {
    if (mainPanel > 0) {
        view::panelWindow(mainPanel);
    }
    for (int pass = 0; pass < 3; ++pass) {
        events::processEvents();
    }
}

constexpr int kViewerUpperGraph = 28;

// The listing's length is printed in place of bytes, as the reference
// prints its own.
int listing(const char* file) {
    bindFamilyDrivers();
    const std::string path = fs::absolute(file).string();
    const double start = bench::seconds();
    openByKind(kLogFile, path, files::size(path));
    const std::string text = recordFileListing(path, kLogFile);
    const double taken = bench::seconds() - start;
    bench::report(taken, static_cast<long long>(text.size()));
    return 0;
}

int viewer(const char* resource, const char* file, bool view) {
    if (!startProgramParts(resource, view)) {
        return 1;
    }
    openRx3proWindow();
    auto answers = std::make_shared<popups::QueueAnswerer>();
    answers->push({0, fs::absolute(file).string()});
    popups::setAnswerer(answers);
    settle();
    const bench::Memory memory = bench::Memory::mark();
    const double start = bench::seconds();
    getAndDisplay(kViewerGraphMode);
    settle();
    const double taken = bench::seconds() - start;
    const long long grown = memory.peakGrowth();
    if (ui::plots(viewFileHandle, kViewerUpperGraph).empty()) {
        std::fprintf(stderr, "morvetin-bench: the viewer plotted nothing\n");
        return 1;
    }
    bench::report(taken, grown);
    return 0;
}

// One reading of the running series, as the live scan hands it over.
void monitorReading(long index) {
    g_topReading = bench::reading(index, 2.0);
    g_bottomReading = bench::reading(index, 21.0);
    ++numOfMonReadings;
    display_graphical();
}

int monitor(const char* resource, long points, int readings, bool view) {
    if (!startProgramParts(resource, view)) {
        return 1;
    }
    openRx3proWindow();
    g_displayingPressure = 1;
    g_display2ndGraph = 1;
    std::strcpy(g_topUnitText, "bar");
    std::strcpy(g_bottomUnitText, "deg.C");
    monitorgraph_handle = ui::loadPanel(mainPanel, monitorpanel::resourceId);
    ui::installPopup(monitorgraph_handle);
    setDisplayMode(1);
    startMonitorSeries();
    long index = 0;
    const long before = std::max(1L, points - readings);
    for (; index < before; ++index) {
        monitorReading(index);
    }
    settle();
    std::vector<double> costs;
    for (int i = 0; i < readings; ++i, ++index) {
        bench::pause();
        const double start = bench::seconds();
        monitorReading(index);
        settle();
        costs.push_back(bench::seconds() - start);
    }
    bench::report(bench::median(costs), 0);
    return 0;
}

// ---- going online and the live scan ----

// A program started as a person starts it, told that COM1 is the simulated
// line; start-up runs on the test clock, as its fixed wait is no part of
// what is measured.
bool startProgramOn(const bench::SimulatedLine& line, const fs::path& root, const char* resource, bool view) {
    fs::create_directories(root / "data");
    files::setRoot(root);
    ::setenv("MORVETIN_COM1", line.devicePath().c_str(), 1);
    clk::useTestClock();
    if (!startProgramParts(resource, view)) {
        return false;
    }
    startProgram();
    clk::useRealClock();
    return true;
}

// A folder of the program's own for this run, removed at the end.
class Root {
public:
    Root() : path_(fs::temp_directory_path() / ("morvetin-bench-" + std::to_string(::getpid()))) {}
    ~Root() { fs::remove_all(path_); }
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

int online(const char* resource, const char* family) {
    const bench::SimulatedLine line(family);
    const Root root;
    if (!startProgramOn(line, root.path(), resource, false)) {
        return 1;
    }
    const double start = bench::seconds();
    checkUnitState(0);
    const double taken = bench::seconds() - start;
    if (unitOnline != 1) {
        std::fprintf(stderr, "morvetin-bench: %s did not go online\n", family);
        return 1;
    }
    bench::report(taken, 0);
    return 0;
}

int printFloor(const char* family) {
    const double seconds = bench::onlineFloor(family);
    if (seconds < 0) {
        std::fprintf(stderr, "morvetin-bench: no figures for %s\n", family);
        return 2;
    }
    bench::report(seconds, 0);
    return 0;
}

// The CPU seconds, user and system, of a process's figures.
double cpuOf(const rusage& usage) {
    const auto toSeconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// The CPU time this process has used, all its threads, in seconds.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return cpuOf(usage);
}

// Readings of the live scan once online, each a tick of the scan timer; the
// scan holds the line for the whole of each reading, so the time the
// readings take is their time on the line. Most of that time the line is
// silent (the instrument's answer delays and the drains of stray input);
// the wire time counts only the bytes that crossed it.
int scan(const char* resource, const char* family, int readings) {
    const bench::SimulatedLine line(family);
    const Root root;
    if (!startProgramOn(line, root.path(), resource, true)) {
        return 1;
    }
    checkUnitState(0);
    settle();
    if (unitOnline != 1) {
        std::fprintf(stderr, "morvetin-bench: %s did not go online\n", family);
        return 1;
    }
    const double cpuBefore = cpuSeconds();
    const double start = bench::seconds();
    const long bytesBefore = line.bytesCarried();
    for (int i = 0; i < readings && unitOnline == 1; ++i) {
        get_RX3_display();
    }
    const double held = bench::seconds() - start;
    const double cpu = cpuSeconds() - cpuBefore;
    const double wire = bench::wireSeconds(static_cast<double>(line.bytesCarried() - bytesBefore));
    if (unitOnline != 1) {
        std::fprintf(stderr, "morvetin-bench: %s went offline while scanning\n", family);
        return 1;
    }
    std::printf("%.6f %.6f %.6f\n", cpu / readings, held / readings, wire / readings);
    return 0;
}

// ---- start-up ----

pid_t spawn(const std::string& program, const std::vector<std::string>& environment) {
    std::vector<std::string> variables(environment);
    for (char** variable = environ; *variable != nullptr; ++variable) {
        variables.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        return -1;
    }
    return pid;
}

// Sends one request on the automation socket and waits for its reply line.
bool requestState(const fs::path& socketPath, double deadline) {
    while (bench::seconds() < deadline) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const char request[] = "{\"op\":\"state\"}\n";
            char reply[4096];
            const bool sent = ::write(fd, request, sizeof request - 1) == static_cast<ssize_t>(sizeof request - 1);
            pollfd ready{fd, POLLIN, 0};
            const bool answered = sent && ::poll(&ready, 1, 10000) == 1 && ::read(fd, reply, sizeof reply) > 0;
            ::close(fd);
            return answered;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Seconds from starting the program to its first answer, or a negative
// value when it does not answer. Its exit is not waited for in the time;
// `usage`, when given, takes the process's own figures once it has ended.
double startToAnswer(const char* program, const std::vector<std::string>& environment, const fs::path& socketPath,
                     rusage* usage = nullptr) {
    fs::remove(socketPath);
    const double start = bench::seconds();
    const pid_t pid = spawn(program, environment);
    const bool ready = pid > 0 && requestState(socketPath, start + 60);
    const double taken = bench::seconds() - start;
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::wait4(pid, nullptr, 0, usage);
    }
    return ready ? taken : -1;
}

// A folder for the program's root and its automation socket, and the
// environment that names them.
struct StartPlace {
    explicit StartPlace(const Root& folder)
        : socketPath(folder.path() / "automation"),
          environment({"MORVETIN_ROOT=" + (folder.path() / "root").string(),
                       "MORVETIN_AUTOMATION=" + socketPath.string()}) {
        fs::create_directories(folder.path() / "root");
    }
    fs::path socketPath;
    std::vector<std::string> environment;
};

// A start as a person makes it every day: a first start (which writes the
// program's configuration files) has been made before. A data folder
// linked to a large tree (/usr, as a person might link it to /) shows what
// start-up's walk costs there.
int startup(const char* program, double fixedWait, const char* linkedData) {
    const Root folder;
    const StartPlace place(folder);
    if (linkedData) {
        fs::create_symlink(linkedData, folder.path() / "root" / "data");
    }
    const bool first = startToAnswer(program, place.environment, place.socketPath) >= 0;
    const double taken = first ? startToAnswer(program, place.environment, place.socketPath) : -1;
    if (taken < 0) {
        std::fprintf(stderr, "morvetin-bench: %s did not answer\n", program);
        return 1;
    }
    bench::report(taken - fixedWait, 0);
    return 0;
}

// The CPU seconds and peak resident bytes of one start to the first
// answer, the process's own as the system counted them when it ended.
int startupCost(const char* program) {
    const Root folder;
    const StartPlace place(folder);
    rusage usage{};
    const bool first = startToAnswer(program, place.environment, place.socketPath) >= 0;
    if (!first || startToAnswer(program, place.environment, place.socketPath, &usage) < 0) {
        std::fprintf(stderr, "morvetin-bench: %s did not answer\n", program);
        return 1;
    }
    bench::report(cpuOf(usage), usage.ru_maxrss * 1024LL);
    return 0;
}

// The program's reset as its start meets it: the first in a fresh process,
// whose images were never used.
int resetCost() {
    const bench::Memory memory = bench::Memory::mark();
    const double cpuBefore = cpuSeconds();
    resetAllProgramState();
    bench::report(cpuSeconds() - cpuBefore, memory.peakGrowth());
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: morvetin-bench make-log FILE RECORDS | listing FILE | viewer RESOURCE FILE headless|view |\n"
                 "       monitor RESOURCE POINTS READINGS headless|view | online RESOURCE FAMILY | floor FAMILY |\n"
                 "       scan RESOURCE FAMILY READINGS | startup PROGRAM WAIT [DATA] | startup-cost PROGRAM |\n"
                 "       reset-cost | make-workbook FILE MEGABYTES |\n"
                 "       fill FILE | web body|header\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string what = args.empty() ? "" : args[0];
    if (what == "make-log" && args.size() == 3) {
        return makeLog(argv[2], std::atol(argv[3]));
    }
    if (what == "listing" && args.size() == 2) {
        return listing(argv[2]);
    }
    if (what == "viewer" && args.size() == 4) {
        return viewer(argv[2], argv[3], args[3] == "view");
    }
    if (what == "monitor" && args.size() == 5) {
        return monitor(argv[2], std::atol(argv[3]), std::atoi(argv[4]), args[4] == "view");
    }
    if (what == "online" && args.size() == 3) {
        return online(argv[2], argv[3]);
    }
    if (what == "floor" && args.size() == 2) {
        return printFloor(argv[2]);
    }
    if (what == "scan" && args.size() == 4) {
        return scan(argv[2], argv[3], std::atoi(argv[4]));
    }
    if (what == "startup" && (args.size() == 3 || args.size() == 4)) {
        return startup(argv[2], std::atof(argv[3]), args.size() == 4 ? argv[4] : nullptr);
    }
    if (what == "startup-cost" && args.size() == 2) {
        return startupCost(argv[2]);
    }
    if (what == "reset-cost" && args.size() == 1) {
        return resetCost();
    }
    if (what == "make-workbook" && args.size() == 3) {
        return bench::makeWorkbook(argv[2], std::atol(argv[3]));
    }
    if (what == "fill" && args.size() == 2) {
        return bench::fillWorkbook(argv[2]);
    }
    if (what == "web" && args.size() == 2) {
        return bench::endlessWebReply(args[1] == "header");
    }
    return usage();
}
