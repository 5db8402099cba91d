// Reopening a stored calibration procedure (.cal) into the procedure
// editor, and its printable text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/harness.h"
#include "morvetin/certificates/procedure_file.h"
#include "morvetin/model/procedure_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (fuzzing::setUpProgram(), true);
    (void)ready;
    fuzzing::Input in(data, size);
    fuzzing::resetProgram();
    resetProcedureState();
    const std::string_view bytes = in.rest();
    procedureFileText(bytes);
    fuzzing::chooseFile(fuzzing::storeDataFile("FUZZ.cal", bytes));
    editCalFunction();
    return 0;
}
