// Start-up reading a family's configuration image: the remembered family,
// the serial, user, password, certificate, unit, modem and web settings the
// image holds, and the main window built from them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/harness.h"
#include "morvetin/app/program_start.h"
#include "morvetin/app/startup.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/link_state.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        // No device and no web bridge program: start-up must not reach out.
        ::setenv("MORVETIN_COM1", "/nonexistent/morvetin-fuzz-port", 1);
        ::setenv("MORVETIN_TELLUX", "/nonexistent/morvetin-fuzz-tellux", 1);
        fuzzing::setUpProgram();
        return true;
    }();
    (void)ready;
    fuzzing::Input in(data, size);
    const int family = in.choose(kFamilyCount);
    fuzzing::resetProgram();
    files::writeWhole(kOwnCfgPath, files::Bytes{static_cast<std::uint8_t>('0' + family), 0});
    const std::string_view image = in.rest();
    std::string path(CFG_PATHS[static_cast<std::size_t>(family)].data());
    path.erase(path.find_last_not_of(' ') + 1);
    files::writeWhole(path, files::Bytes(image.begin(), image.end()));
    startProgram();
    return 0;
}
