// The import's receiver: an RX3PRO or RX3 IS shows its export screen (the
// stored file's name and record count from the input), the import starts,
// and what the instrument then sends comes from the fuzz line: the
// RX3PRO's framed packets, each acknowledged, or the RX3 IS's block ended
// by ETX, until the file is complete or the transfer fails.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "fuzz/wire.h"
#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/import.h"

namespace {

struct Instrument {
    std::uint8_t family;
    int mainPanelResource;
    int displayStart;  // of the display text in the receive buffer
};

constexpr std::array<Instrument, 2> kInstruments = {{{families::rx3pro, 37, 9}, {families::rx3is, 45, 1}}};

// The export screen: heading at 0, stored name at 17, record count at 28.
constexpr int kNameAt = 17;
constexpr int kNameWidth = 11;
constexpr int kCountAt = 28;
constexpr int kCountWidth = 3;
constexpr int kRx3proHeading = 263;
constexpr char kRx3isHeading[] = "File: Export";

void showExportScreen(const Instrument& instrument, fuzzing::Input& in)
{
    char* screen = rxBuffer + instrument.displayStart;
    const std::string heading = instrument.family == families::rx3is ? kRx3isHeading : msgs[kRx3proHeading];
    std::memcpy(screen, heading.data(), heading.size());
    for (int i = 0; i < kNameWidth; ++i) {
        screen[kNameAt + i] = static_cast<char>(in.byte());
    }
    for (int i = 0; i < kCountWidth; ++i) {
        screen[kCountAt + i] = static_cast<char>(in.byte());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (fuzzing::setUpProgram(), true);
    (void)ready;
    fuzzing::Input in(data, size);
    const Instrument& instrument = kInstruments[static_cast<std::size_t>(in.choose(static_cast<int>(kInstruments.size())))];
    fuzzing::resetProgram(instrument.mainPanelResource);
    resetRunFlags();
    resetAcquisitionState();
    resetImportState();
    g_morvefor = instrument.family;
    unitOnline = 1;
    showExportScreen(instrument, in);
    fuzzing::chooseFile("c:\\morvetin\\data\\fuzz.imp");
    fuzzing::attachFuzzLine(in);
    RX3_Import_File(0, 0, 0);
    // The acquisition step hands each scan tick over while the import runs;
    // every call takes a packet or the block, or ends the import.
    while (importFile != 0) {
        getImportFile();
    }
    fuzzing::detachFuzzLine();
    return 0;
}
