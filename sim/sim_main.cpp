// morvetin-sim: serves one simulated instrument on a pseudo-terminal. The
// first line on stdout is the device to open; the program serves until it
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

#include "sim/families.h"
#include "sim/krt581.h"
#include "sim/modem.h"
#include "sim/pty_server.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

std::atomic<bool> stopRequested{false};

void requestStop(int) { stopRequested.store(true); }

void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: morvetin-sim <family> [options]\n"
                 "Serves a simulated instrument on a pseudo-terminal and prints its device path.\n"
                 "\nfamilies:\n");
    for (const sim::Family& family : sim::families())
        std::fprintf(to, "  %-10.*s %.*s\n", static_cast<int>(family.name.size()), family.name.data(),
                     static_cast<int>(family.description.size()), family.description.data());
    std::fprintf(to,
                 "\noptions:\n"
                 "  --chain UNITS      a daisy chain of UNITS units (1 to %d) at addresses 00, 01, ...\n"
                 "                     on the one line, for the families that have one; every line\n"
                 "                     comes back round the chain ahead of the addressed unit's answer\n"
                 "  --modem            put a Hayes modem in front: the line answers AT commands and,\n"
                 "                     once a dial command has connected, reaches the instrument\n"
                 "  --latency SECONDS  delay before each reply (default 0.05)\n"
                 "  --silent           never answer\n"
                 "  --short-reply      leave out the last byte of every reply\n"
                 "  --bad-checksum     send every checksum one off (framed packets and ASCII lines)\n"
                 "  --missing-ack      leave out the ACK in front of replies (framed packets)\n"
                 "  --noise COUNT      send COUNT garbage bytes before every reply\n"
                 "  --help             show this text\n"
                 "\nexample: morvetin-sim krt581 --chain 3\n",
                 sim::kMaxChainUnits);
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "morvetin-sim: %s\n", message.c_str());
    printUsage(stderr);
    return kExitUsage;
}

std::optional<double> parseNumber(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || value < 0) return std::nullopt;
    return value;
}

struct Options {
    std::optional<double> latency;
    sim::Faults faults;
    int chainUnits = 0;  // 0: the family's single instrument
    bool modem = false;   // reached through a dial-up modem
};

// Takes the value of an option that has one; returns an error text, empty
// when it was good.
std::string applyValue(Options& options, std::string_view option, const char* text) {
    const std::optional<double> value = parseNumber(text);
    if (!value) return std::string(option) + ": not a number of 0 or more: " + text;
    if (option == "--latency") {
        options.latency = *value;
        return {};
    }
    if (*value != std::floor(*value)) return std::string(option) + ": not a whole number: " + text;
    if (option == "--noise") {
        options.faults.noiseBytes = static_cast<int>(*value);
    } else {
        if (*value < 1 || *value > sim::kMaxChainUnits)
            return "--chain: not 1 to " + std::to_string(sim::kMaxChainUnits) + ": " + text;
        options.chainUnits = static_cast<int>(*value);
    }
    return {};
}

// Applies one option; returns an error text, empty when it was good.
std::string applyOption(Options& options, int argc, char** argv, int& i) {
    const std::string_view option = argv[i];
    sim::Faults& faults = options.faults;
    if (option == "--modem") options.modem = true;
    else if (option == "--silent") faults.silent = true;
    else if (option == "--short-reply") faults.shortReply = true;
    else if (option == "--bad-checksum") faults.badChecksum = true;
    else if (option == "--missing-ack") faults.missingAck = true;
    else if (option == "--latency" || option == "--noise" || option == "--chain") {
        if (i + 1 >= argc) return std::string(option) + " needs a value";
        return applyValue(options, option, argv[++i]);
    } else {
        return "unknown option " + std::string(option);
    }
    return {};
}

void installStopHandlers() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--help") {
        printUsage(stdout);
        return 0;
    }
    if (argc < 2) return usageError("no family given");
    const sim::Family* family = sim::findFamily(argv[1]);
    if (!family) return usageError("unknown family '" + std::string(argv[1]) + "'");

    Options options;
    for (int i = 2; i < argc; ++i) {
        const std::string error = applyOption(options, argc, argv, i);
        if (!error.empty()) return usageError(error);
    }
    if (options.chainUnits > 0 && !family->makeChain)
        return usageError("--chain: " + std::string(argv[1]) + " has no daisy chain");
    std::shared_ptr<sim::SimInstrument> instrument =
        options.chainUnits > 0 ? family->makeChain(options.chainUnits) : family->make();
    if (options.latency) instrument->latency = *options.latency;
    instrument->setFaults(options.faults);

    installStopHandlers();
    try {
        sim::PtyServer server;
        std::printf("%s\n", server.devicePath().c_str());
        std::fflush(stdout);
        if (options.modem) {
            sim::HayesModem modem(instrument);
            server.serve(modem, stopRequested);
        } else {
            server.serve(*instrument, stopRequested);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "morvetin-sim: %s\n", error.what());
        return kExitFailure;
    }
    return 0;
}
