// Reopening a stored certificate (.cer), normal or leak, into its panels.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"
#include "morvetin/certificates/cert_reload.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/cert_document_state.h"
#include "morvetin/model/cert_state.h"
#include "morvetin/model/leak_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static initialiser runs the set-up once per process; later inputs reset only the state.
    static const bool ready = (fuzzing::setUpProgram(), true);
    (void)ready;
    fuzzing::Input in(data, size);
    fuzzing::resetProgram();
    resetCertState();
    resetCertDataState();
    resetCertDocumentState();
    resetLeakState();
    // Queued after resetProgram, which installs a fresh answerer and would drop an earlier answer,
    // and before editCertFunction.
    fuzzing::chooseFile(fuzzing::storeDataFile("FUZZ.cer", in.rest()));
    editCertFunction();
    return 0;
}
