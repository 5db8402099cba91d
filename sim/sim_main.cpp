// morvetin-sim: serves one simulated instrument on a pseudo-terminal. The
// first line on stdout is the device to open (a line comes again with the
// new device when a hung-up line comes back); the program serves until it
// gets SIGTERM or SIGINT.
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "sim/families.h"
#include "sim/krt581.h"
#include "sim/modem.h"
#include "sim/outage.h"
#include "sim/pty_server.h"
#include "sim/rx3is.h"
#include "sim/rx3pro.h"
#include "sim/vlm.h"

namespace {

// A command line that cannot be taken ends with 2, an exception while serving with 1, so a calling
// script can tell a wrong option from a line that failed.
constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;
// The instruments count their logging interval and leak duration in three
// hexadecimal digits.
constexpr int kLongestCount = 0xFFF;

// Set by the signal handler and handed to every serve and idle call, which is how a signal ends
// whichever of them is running. Nothing sets it back to false.
std::atomic<bool> stopRequested{false};

// Does no more than store the flag, because a signal handler may interrupt any code, and printing
// or allocating here could deadlock. The shutdown itself happens in serveLine and main.
void requestStop(int) { stopRequested.store(true); }

// What the procedure store of an RX3PRO refuses every download with.
enum class Refusal { Full, Duplicate, NoSpace };

// Filled by takeOptions, then laid over a freshly built instrument by main and the apply
// functions. An empty optional means the option was not given, which leaves the instrument's own
// default standing; a plain 0 could not say that.
struct Options {
    std::optional<double> latency;
    sim::Faults faults;
    int chainUnits = 0;  // 0: the family's single instrument
    bool modem = false;  // reached through a dial-up modem
    std::optional<sim::DialResult> dialResult;
    std::optional<sim::Profile> profile;
    double jitter = 0.0;
    std::optional<sim::Outage> outage;
    std::optional<double> resumeAfter;
    std::optional<sim::Rx3Screen> screen;
    std::optional<sim::StoredLog> storedLog;
    std::optional<Refusal> refusal;
    std::optional<int> logInterval;
    std::optional<int> leakDuration;
    // Off unless asked for: with it on the program warns at every Connect.
    bool rs232Output = false;
};

// Takes the whole text or nothing: an empty text converts no characters and "5x" leaves some over,
// so both are refused. Written as !(value >= 0), the test turns away NaN as well as negatives, and
// the finite check catches "inf" and overflow such as "1e999".
std::optional<double> parseNumber(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= 0) || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Goes through parseNumber, so "1e2" counts as 100 while "2.5" fails the floor test. The limits
// are compared as doubles before the cast, so a huge number is refused instead of overflowing the
// int. Both ends are included.
std::optional<int> parseCount(const char* text, int least, int most) {
    const std::optional<double> value = parseNumber(text);
    if (!value || *value != std::floor(*value) || *value < least || *value > most) return std::nullopt;
    return static_cast<int>(*value);
}

std::string notA(std::string_view what, const char* text) { return std::string("not ") + std::string(what) + ": " + text; }

// One option: its name, the value it takes ("" for a switch), what it
// does, an example, and how it is taken (an error text, empty when good).
struct OptionRow {
    std::string_view name;
    std::string_view value;
    std::string_view help;
    std::string_view example;
    // A plain function pointer keeps the table constexpr; lambdas without captures convert to it,
    // which is how the switches are written in place.
    std::string (*apply)(Options&, const char* value);
};

// Starts at 1 because 0 in chainUnits stands for no chain, the value main tests before it asks the
// family for one.
std::string takeChain(Options& o, const char* text) {
    const std::optional<int> units = parseCount(text, 1, sim::kMaxChainUnits);
    if (!units) return notA("1 to " + std::to_string(sim::kMaxChainUnits), text);
    o.chainUnits = *units;
    return {};
}

// Needs a modem to have any effect, but that is not checked here: --modem may still follow on the
// command line, so takeOptions looks once all options are in.
std::string takeDialResult(Options& o, const char* text) {
    o.dialResult = sim::parseDialResult(text);
    return o.dialResult ? std::string{} : notA("a dial result", text);
}

std::string takeLatency(Options& o, const char* text) {
    o.latency = parseNumber(text);
    return o.latency ? std::string{} : notA("a number of 0 or more", text);
}

std::string takeNoise(Options& o, const char* text) {
    const std::optional<int> count = parseCount(text, 0, 1000);
    if (!count) return notA("a whole number 0 to 1000", text);
    o.faults.noiseBytes = *count;
    return {};
}

// Starts at 2 because a held reply goes out in front of the next one; at 1 that next reply would
// be held as well.
std::string takeLate(Options& o, const char* text) {
    const std::optional<int> every = parseCount(text, 2, 1000);
    if (!every) return notA("a whole number 2 to 1000", text);
    o.faults.lateEvery = *every;
    return {};
}

// The error text is the only sign of failure that takeOptions looks at, so Profile::parse has to
// leave it empty for a good profile and fill it for a bad one.
std::string takeProfile(Options& o, const char* text) {
    std::string error;
    o.profile = sim::Profile::parse(text, error);
    return error;
}

// An amplitude of 0 is accepted and acts like leaving the option out, since applyProfile asks for
// more than 0.
std::string takeJitter(Options& o, const char* text) {
    const std::optional<double> amplitude = parseNumber(text);
    if (!amplitude) return notA("a number of 0 or more", text);
    o.jitter = *amplitude;
    return {};
}

std::string takeFailAfter(Options& o, const char* text) {
    o.outage = sim::parseOutage(text);
    return o.outage ? std::string{} : notA("SECONDS:MODE with MODE silent, hangup or noise", text);
}

// Kept apart from the outage, which may not have been parsed yet; takeOptions joins the two at the
// end.
std::string takeResumeAfter(Options& o, const char* text) {
    o.resumeAfter = parseNumber(text);
    return o.resumeAfter ? std::string{} : notA("a number of 0 or more", text);
}

std::string takeScreen(Options& o, const char* text) {
    const std::string_view name = text;
    if (name == "export") o.screen = sim::Rx3Screen::Export;
    else if (name == "import") o.screen = sim::Rx3Screen::Import;
    else if (name == "leak") o.screen = sim::Rx3Screen::Leak;
    else return notA("export, import or leak", text);
    return {};
}

std::string takeStoredLog(Options& o, const char* text) {
    const std::string_view value = text;
    // Searches from the right, so only the last colon separates and a name may hold colons itself:
    // "A:B:5" gives the name "A:B" and 5 records.
    const std::size_t colon = value.rfind(':');
    // Without a colon the count becomes an empty text, which parseCount refuses, so the line that
    // builds the name never runs with npos.
    const std::string count = colon == std::string_view::npos ? "" : std::string(value.substr(colon + 1));
    const std::optional<int> records = parseCount(count.c_str(), 0, 999);
    // The colon's position is also the length of the name: "RUN7:12" has it at 4, giving a name of
    // 4 characters and 12 records. Position 0 is an empty name, and a position above 9 a name too
    // long.
    if (colon == 0 || colon > 9 || !records) return notA("NAME:RECORDS (a name of 1 to 9 characters, 0 to 999 records)", text);
    o.storedLog = sim::StoredLog{std::string(value.substr(0, colon)), *records};
    return {};
}

std::string takeRefusal(Options& o, const char* text) {
    const std::string_view reason = text;
    if (reason == "full") o.refusal = Refusal::Full;
    else if (reason == "duplicate") o.refusal = Refusal::Duplicate;
    else if (reason == "no-space") o.refusal = Refusal::NoSpace;
    else return notA("full, duplicate or no-space", text);
    return {};
}

// The upper limit is kLongestCount, 0xFFF or 4095; the error text spells that number out and must
// change along with it.
std::string takeLogInterval(Options& o, const char* text) {
    o.logInterval = parseCount(text, 1, kLongestCount);
    return o.logInterval ? std::string{} : notA("a whole number of seconds 1 to 4095", text);
}

std::string takeLeakDuration(Options& o, const char* text) {
    o.leakDuration = parseCount(text, 1, kLongestCount);
    return o.leakDuration ? std::string{} : notA("a whole number of seconds 1 to 4095", text);
}

// The state must be exactly "on" or "off", in small letters. An "off" is written too, so it undoes
// an earlier "on" in the same command line.
std::string takeRs232Output(Options& o, const char* text) {
    const std::string_view state = text;
    if (state != "on" && state != "off") return notA("on or off", text);
    o.rs232Output = state == "on";
    return {};
}

constexpr OptionRow kOptions[] = {
    {"--profile", "SPEC",
     "how the pressure moves, in the unit the instrument shows (the ALMO: bar):\n"
     "static:VALUE (the default keeps today's reading), ramp:FROM:TO:SECONDS\n"
     "(then holds TO), sine:MEAN:AMPLITUDE:PERIOD, leak:START:DROP_PER_MINUTE,\n"
     "steps:V1@S1,V2@S2,... (each value held S seconds, then again),\n"
     "per-reading:FROM:STEP (KRT581: FROM until the pressure is first read, then\n"
     "STEP more at each read); maximum, minimum and the range flags follow it",
     "morvetin-sim vlm --profile leak:10:0.5", takeProfile},
    {"--jitter", "AMPLITUDE", "random noise of at most AMPLITUDE either way on every reading",
     "morvetin-sim rx3pro --profile sine:10:2:60 --jitter 0.005", takeJitter},
    {"--log-interval", "SECONDS",
     "timed logging on, one reading every SECONDS (RX3PRO, RX3 IS, VLM); 'P' starts\n"
     "it on an RX3, the logging packet on a VLM",
     "morvetin-sim rx3pro --log-interval 2 --profile ramp:0:10:60", takeLogInterval},
    {"--leak-duration", "SECONDS", "the leak test's duration (RX3PRO, RX3 IS, VLM)",
     "morvetin-sim vlm --log-interval 2 --leak-duration 20 --profile leak:10:3", takeLeakDuration},
    {"--rs232-output", "STATE",
     "the RS-232 output status an RX3 calibrator reports: off (the default) or on;\n"
     "the program warns \"Please turn RS232 status OFF\" at Connect while it is on,\n"
     "and an RX3's logging, leak test and live certificate need it on",
     "morvetin-sim rx3pro --rs232-output on --log-interval 2", takeRs232Output},
    {"--screen", "NAME",
     "what an RX3 display shows in place of the reading: export (a stored log,\n"
     "sent on 'e' or, by an RX3 IS, on a carriage return), import (ready for a\n"
     "calibration procedure) or leak (the leak test, armed and started by 'e')",
     "morvetin-sim rx3pro --screen export --stored-log RUN7:12", takeScreen},
    {"--stored-log", "NAME:RECORDS",
     "the log stored in an RX3 (default SIMLOG:10): its records follow the profile,\n"
     "one logging interval apart, the last taken when the export starts",
     "morvetin-sim rx3is --screen export --stored-log TANK:5", takeStoredLog},
    {"--refuse-download", "REASON",
     "an RX3PRO refuses every calibration procedure with the reason full (directory\n"
     "full), duplicate (a procedure of that name exists) or no-space",
     "morvetin-sim rx3pro --screen import --refuse-download duplicate", takeRefusal},
    {"--chain", "UNITS",
     "a daisy chain of UNITS units (1 to 98) at addresses 00, 01, ... on the one\n"
     "line, for the families that have one; every line comes back round the chain\n"
     "ahead of the addressed unit's answer",
     "morvetin-sim krt581 --chain 3", takeChain},
    {"--modem", "",
     "put a Hayes modem in front: the line answers AT commands and, once a dial\n"
     "command has connected, reaches the instrument",
     "morvetin-sim vlm --modem", [](Options& o, const char*) {
         o.modem = true;
         return std::string{};
     }},
    {"--dial-result", "TEXT",
     "what the modem answers a dial with: CONNECT with an optional speed\n"
     "(CONNECT 9600), BUSY, NO CARRIER, NO DIALTONE, NO ANSWER, or none for no\n"
     "answer at all (default CONNECT); needs --modem",
     "morvetin-sim rx3pro --modem --dial-result \"NO CARRIER\"", takeDialResult},
    {"--fail-after", "SECONDS:MODE",
     "SECONDS after serving began the line fails: silent (stops answering), hangup\n"
     "(closes the pseudo-terminal, as an adapter pulled out) or noise (every byte\n"
     "sent turns to garbage)",
     "morvetin-sim rx3pro --fail-after 30:hangup", takeFailAfter},
    {"--resume-after", "SECONDS",
     "SECONDS after the failure the line comes back; after a hang-up on a new\n"
     "pseudo-terminal, whose device is printed as a new line",
     "morvetin-sim vlm --fail-after 10:silent --resume-after 5", takeResumeAfter},
    {"--latency", "SECONDS", "delay before each reply (default 0.05)", "morvetin-sim almo --latency 0.2",
     takeLatency},
    {"--silent", "", "never answer", "morvetin-sim rx3pro --silent", [](Options& o, const char*) {
         o.faults.silent = true;
         return std::string{};
     }},
    {"--short-reply", "", "leave out the last byte of every reply", "morvetin-sim vlm --short-reply",
     [](Options& o, const char*) {
         o.faults.shortReply = true;
         return std::string{};
     }},
    {"--bad-checksum", "", "send every checksum one off (framed packets and ASCII lines)",
     "morvetin-sim krt581 --bad-checksum", [](Options& o, const char*) {
         o.faults.badChecksum = true;
         return std::string{};
     }},
    {"--missing-ack", "", "leave out the ACK in front of replies (framed packets)",
     "morvetin-sim rx3av --missing-ack", [](Options& o, const char*) {
         o.faults.missingAck = true;
         return std::string{};
     }},
    {"--line-ends", "", "send CR LF behind every reply and pushed record", "morvetin-sim rx3is --line-ends",
     [](Options& o, const char*) {
         o.faults.lineEnds = true;
         return std::string{};
     }},
    {"--noise", "COUNT", "send COUNT garbage bytes before every reply", "morvetin-sim rx3pro --noise 4",
     takeNoise},
    {"--late", "EVERY", "hold every EVERY-th reply back and send it in front of the next one (2 to 1000):\n"
     "a reply that comes after the program's time-out, into the exchange that follows",
     "morvetin-sim rx3is --late 7", takeLate},
};

// Matches the full name only, with no shortened forms. The pointer leads into the constant table
// and stays valid for the whole run; null means there is no such option.
const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& row : kOptions)
        if (row.name == name) return &row;
    return nullptr;
}

// Prints each line of a text behind the same indent. The text is a view and need not end in a zero
// byte at the end of a line, so every piece is printed with its length.
void printIndented(std::FILE* to, std::string_view text, int indent) {
    std::size_t at = 0;
    // The bound includes the end of the text, so an empty text still prints one empty line, and so
    // does whatever follows a final line break.
    while (at <= text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        std::fprintf(to, "%*s%.*s\n", indent, "", static_cast<int>(line.size()), line.data());
        // No further line break means the piece just printed was the last. Leaving here also keeps
        // end + 1 from wrapping round to 0, which would start the text again.
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
}

// Both the family list and the option list come from their tables, so a new row shows up here
// without further work. The stream is the caller's choice: stdout for --help, stderr behind an
// error.
void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: morvetin-sim <family> [options]\n"
                 "Serves a simulated instrument on a pseudo-terminal and prints its device path.\n"
                 "\nfamilies:\n");
    for (const sim::Family& family : sim::families())
        std::fprintf(to, "  %-10.*s %.*s\n", static_cast<int>(family.name.size()), family.name.data(),
                     static_cast<int>(family.description.size()), family.description.data());
    std::fprintf(to, "\noptions:\n");
    for (const OptionRow& row : kOptions) {
        const std::string head = std::string(row.name) + (row.value.empty() ? "" : " " + std::string(row.value));
        std::fprintf(to, "  %s\n", head.c_str());
        printIndented(to, row.help, 6);
        std::fprintf(to, "      example: %.*s\n", static_cast<int>(row.example.size()), row.example.data());
    }
    std::fprintf(to, "  --help\n      show this text\n");
}

// Returns the exit code instead of exiting, so main can report and leave in a single return
// statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "morvetin-sim: %s\n", message.c_str());
    printUsage(stderr);
    return kExitUsage;
}

// Takes the options after the family; an error text, empty when all were
// good.
std::string takeOptions(Options& options, int argc, char** argv) {
    // Begins at 2 because argv[0] is the program and argv[1] the family, which main has looked up
    // already.
    for (int i = 2; i < argc; ++i) {
        const OptionRow* row = findOption(argv[i]);
        if (!row) return "unknown option " + std::string(argv[i]);
        const char* value = "";
        if (!row->value.empty()) {
            if (i + 1 >= argc) return std::string(row->name) + " needs a value";
            // Takes the next argument whatever it looks like and steps past it. In "--latency
            // --silent" the second word becomes the latency's value, and parseNumber refuses it.
            value = argv[++i];
        }
        // Applied in the order given, so when an option is repeated the later one overwrites the
        // earlier. The first error ends the walk.
        const std::string error = row->apply(options, value);
        if (!error.empty()) return std::string(row->name) + ": " + error;
    }
    // Options that depend on each other are checked only after the walk, so their order does not
    // matter: --resume-after 5 may stand before --fail-after 10:silent.
    if (options.dialResult && !options.modem) return "--dial-result needs --modem";
    if (options.resumeAfter && !options.outage) return "--resume-after needs --fail-after";
    if (options.outage && options.resumeAfter) options.outage->resumeAfter = *options.resumeAfter;
    return {};
}

// The logging settings of the instruments that log of their own accord.
std::string applyLogging(const Options& options, sim::SimInstrument& instrument, std::string_view family) {
    if (!options.logInterval && !options.leakDuration) return {};
    // The type alone is not enough for the RX3PRO: SiblingCalibrator derives from Rx3Pro, so the
    // cast succeeds for those units too, although their afterAnswer never starts logging. The
    // family name keeps them out.
    const bool logs = dynamic_cast<sim::Rx3Is*>(&instrument) || dynamic_cast<sim::Vlm*>(&instrument) ||
                      (dynamic_cast<sim::Rx3Pro*>(&instrument) && (family == "rx3pro" || family == "rx3av"));
    if (!logs) return "--log-interval and --leak-duration: " + std::string(family) + " does not log of its own accord";
    // Both unit fields are set together with their counts, since a count left with another unit
    // would mean a different length of time.
    constexpr int kSeconds = 0;
    if (options.logInterval) {
        instrument.state.autoLogStatus = 1;
        instrument.state.eventUnit = kSeconds;
        instrument.state.eventTime = *options.logInterval;
    }
    if (options.leakDuration) {
        instrument.state.leakUnit = kSeconds;
        instrument.state.leakDuration = *options.leakDuration;
    }
    return {};
}

// The screens, stored log and RS-232 output of the RX3 calibrators, and the
// RX3PRO's procedure store.
std::string applyRx3(const Options& options, sim::SimInstrument& instrument, std::string_view family) {
    // Null for the units that merely derive from Rx3Pro, for the reason given in applyLogging. The
    // tests below then treat them as any other family, and options they cannot honour are refused
    // by name.
    auto* pro = family == "rx3pro" || family == "rx3av" ? dynamic_cast<sim::Rx3Pro*>(&instrument) : nullptr;
    auto* is = dynamic_cast<sim::Rx3Is*>(&instrument);
    if ((options.screen || options.storedLog) && !pro && !is)
        return "--screen and --stored-log: " + std::string(family) + " is no RX3 calibrator";
    if (options.refusal && !pro) return "--refuse-download: " + std::string(family) + " takes no procedures";
    if (options.rs232Output && !pro && !is) return "--rs232-output: " + std::string(family) + " is no RX3 calibrator";
    // Written for every family and not just the RX3 calibrators, so the status is 0 whenever the
    // option was not given, whatever the instrument started with.
    instrument.state.rs232Status = options.rs232Output ? 1 : 0;
    if (pro) {
        // Without the option the present value is assigned back to itself, so the instrument's
        // default screen and log stay.
        pro->screen = options.screen.value_or(pro->screen);
        pro->storedLog = options.storedLog.value_or(pro->storedLog);
        // An empty optional compares unequal to every reason, so no separate test for a missing
        // option is needed. Each reason sets the store up so that its own limit is what refuses:
        // no room in the directory, every name taken, or no space.
        if (options.refusal == Refusal::Full) pro->procedures.capacity = 0;
        if (options.refusal == Refusal::Duplicate) pro->procedures.holdsEveryName = true;
        if (options.refusal == Refusal::NoSpace) pro->procedures.noSpace = true;
    }
    if (is) {
        is->screen = options.screen.value_or(is->screen);
        is->storedLog = options.storedLog.value_or(is->storedLog);
    }
    return {};
}

// With neither a profile nor jitter the instrument is left untouched and keeps its own readings.
std::string applyProfile(const Options& options, sim::SimInstrument& instrument, std::string_view family) {
    if (!options.profile && options.jitter <= 0) return {};
    // A per-reading profile moves on when the pressure is read, so it is only accepted for the
    // KRT581, where each reading is a request of its own.
    if (options.profile && options.profile->movesByReading() && !dynamic_cast<sim::Krt581*>(&instrument))
        return "--profile per-reading: " + std::string(family) + " is not asked for its readings one by one";
    // Jitter given alone still needs a profile to ride on, so the present reading is held as a
    // fixed one: a reading of 10 with jitter 0.005 stays between 9.995 and 10.005.
    instrument.setProfile(options.profile.value_or(sim::Profile::fixed(instrument.presentReading())), options.jitter);
    return {};
}

// The flush is needed because stdout is fully buffered when it is a pipe; a program waiting for
// the device path would otherwise see nothing while the simulator goes on serving.
void announce(const sim::PtyServer& server) {
    std::printf("%s\n", server.devicePath().c_str());
    std::fflush(stdout);
}

// Serves the line; with a hang-up planned, pulls the line at its time and
// brings it back on a new pseudo-terminal when it is to come back.
void serveLine(sim::PtyServer& server, serial::Transport& line, const std::optional<sim::Outage>& outage) {
    // Every time below counts from this one moment, so an outage keeps to its plan however long
    // the earlier steps took.
    const double start = clk::now();
    if (!outage || outage->mode != sim::OutageMode::Hangup) {
        // Silence and noise are played by a wrapper around the line, while the pseudo-terminal
        // stays open throughout. The wrapper lives in this block because it has to last until
        // serve returns.
        std::optional<sim::FailingLine> failing;
        if (outage) failing.emplace(line, *outage, start);
        server.serve(failing ? static_cast<serial::Transport&>(*failing) : line, stopRequested);
        return;
    }
    // Serves up to the planned moment. With --fail-after 30:hangup --resume-after 5 the line is
    // pulled 30 seconds after the start and comes back at 35.
    server.serve(line, stopRequested, start + outage->after);
    // serve returns both when its time is up and when a stop is asked for; only the first should
    // go on to the hang-up.
    if (stopRequested.load()) return;
    server.hangUp();
    const double back = outage->backAt();
    // A negative time means the line is not to come back. The wait is then endless and only a stop
    // request ends it, so the check below returns before anything is reopened.
    server.idle(line, stopRequested, back < 0 ? std::numeric_limits<double>::infinity() : start + back);
    if (stopRequested.load()) return;
    server.reopen();
    // Has to follow reopen, because the new pseudo-terminal may have another path and the reader
    // needs the current one.
    announce(server);
    server.serve(line, stopRequested);
}

// The flags stay zero, so SA_RESTART is off and a blocking read the signal interrupts returns with
// EINTR instead of carrying on, which gives the serving loop a chance to see the flag.
void installStopHandlers() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Asked-for help goes to stdout and counts as success, unlike the usage text behind an error.
    // It is looked for only in the family's place.
    if (argc >= 2 && std::string_view(argv[1]) == "--help") {
        printUsage(stdout);
        return 0;
    }
    if (argc < 2) return usageError("no family given");
    const sim::Family* family = sim::findFamily(argv[1]);
    if (!family) return usageError("unknown family '" + std::string(argv[1]) + "'");

    Options options;
    if (const std::string error = takeOptions(options, argc, argv); !error.empty()) return usageError(error);
    // Checked before the instrument is built, because makeChain is empty for a family without a
    // chain and must not be called then.
    if (options.chainUnits > 0 && !family->makeChain)
        return usageError("--chain: " + std::string(argv[1]) + " has no daisy chain");
    // Held by a shared pointer because the modem is given the instrument in that form.
    std::shared_ptr<sim::SimInstrument> instrument =
        options.chainUnits > 0 ? family->makeChain(options.chainUnits) : family->make();
    if (options.latency) instrument->latency = *options.latency;
    instrument->setFaults(options.faults);
    // All three run, left to right, before the first text is looked at, and the first error found
    // is the one reported. An instrument left half set up does no harm, as the program ends there.
    for (const std::string& error : {applyLogging(options, *instrument, family->name),
                                     applyRx3(options, *instrument, family->name),
                                     applyProfile(options, *instrument, family->name)})
        if (!error.empty()) return usageError(error);

    // In place before the device is announced, so a caller that reads the path and sends SIGTERM
    // at once still gets an orderly end.
    installStopHandlers();
    try {
        // Created inside the try block so that a failure to open the pseudo-terminal is reported
        // like one while serving. The path is printed first, since nobody can connect without it.
        sim::PtyServer server;
        announce(server);
        if (options.modem) {
            // The modem takes the instrument's place as the line being served, so an outage
            // strikes between the PC and the modem. It must outlive serveLine, which only borrows
            // it by reference.
            sim::HayesModem modem(instrument);
            if (options.dialResult) {
                modem.outcome = options.dialResult->outcome;
                modem.connectSpeed = options.dialResult->speed;
            }
            serveLine(server, modem, options.outage);
        } else {
            serveLine(server, *instrument, options.outage);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "morvetin-sim: %s\n", error.what());
        return kExitFailure;
    }
    // Reached once a signal has ended the serving, so stopping the simulator with SIGTERM or
    // SIGINT counts as success.
    return 0;
}
