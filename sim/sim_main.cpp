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
                 "  --latency SECONDS  delay before each reply (default 0.05)\n"
                 "  --silent           never answer\n"
                 "  --short-reply      leave out the last byte of every reply\n"
                 "  --bad-checksum     send every checksum one off\n"
                 "  --missing-ack      leave out the ACK in front of replies\n"
                 "  --noise COUNT      send COUNT garbage bytes before every reply\n"
                 "  --help             show this text\n");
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

// Applies one option; returns an error text, empty when it was good.
std::string applyOption(sim::SimInstrument& instrument, sim::Faults& faults, int argc, char** argv, int& i) {
    const std::string_view option = argv[i];
    if (option == "--silent") faults.silent = true;
    else if (option == "--short-reply") faults.shortReply = true;
    else if (option == "--bad-checksum") faults.badChecksum = true;
    else if (option == "--missing-ack") faults.missingAck = true;
    else if (option == "--latency" || option == "--noise") {
        if (i + 1 >= argc) return std::string(option) + " needs a value";
        const std::optional<double> value = parseNumber(argv[++i]);
        if (!value) return std::string(option) + ": not a number of 0 or more: " + argv[i];
        if (option == "--latency") {
            instrument.latency = *value;
        } else {
            if (*value != std::floor(*value)) return "--noise: not a whole number: " + std::string(argv[i]);
            faults.noiseBytes = static_cast<int>(*value);
        }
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

    std::shared_ptr<sim::SimInstrument> instrument = family->make();
    sim::Faults faults;
    for (int i = 2; i < argc; ++i) {
        const std::string error = applyOption(*instrument, faults, argc, argv, i);
        if (!error.empty()) return usageError(error);
    }
    instrument->setFaults(faults);

    installStopHandlers();
    try {
        sim::PtyServer server;
        std::printf("%s\n", server.devicePath().c_str());
        std::fflush(stdout);
        server.serve(*instrument, stopRequested);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "morvetin-sim: %s\n", error.what());
        return kExitFailure;
    }
    return 0;
}
