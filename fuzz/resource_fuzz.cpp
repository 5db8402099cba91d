// The resource loader: any text parses to a resource or to an error naming
// the line, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/resource.h"
#include "platform/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = [] {
        ui::registerControlCallback("fuzzControl", [](int, int, int, int, int) { return 0; });
        ui::registerPanelCallback("fuzzPanel", [](int, int, int, int) { return 0; });
        ui::registerMenuCallback("fuzzMenu", [](int, int, int) {});
        return true;
    }();
    (void)registered;
    ui::detail::Resource resource;
    ui::detail::parseResource(std::string(reinterpret_cast<const char*>(data), size), "fuzz.uir", resource);
    return 0;
}
