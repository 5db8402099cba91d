// The record viewer on a stored .log, .imp or .mon file: the header's
// reader, every record's decoder, the graph view and the table view.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"
#include "morvetin/records/viewer.h"

namespace {

constexpr std::array<const char*, 3> kNames = {"fuzz.log", "fuzz.imp", "fuzz.mon"};
constexpr int kViewModes = 2;  // graph, table

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (fuzzing::setUpProgram(), true);
    (void)ready;
    fuzzing::Input in(data, size);
    const char* name = kNames[static_cast<std::size_t>(in.choose(static_cast<int>(kNames.size())))];
    const int mode = in.choose(kViewModes);
    fuzzing::resetProgram();
    fuzzing::chooseFile(fuzzing::storeDataFile(name, in.rest()));
    getAndDisplay(mode);
    return 0;
}
