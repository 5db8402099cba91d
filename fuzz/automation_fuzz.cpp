// The automation channel's request reader: each line of the input is one
// request, answered as the channel answers its client, against the
// program's panels (their callbacks stood in for). Every answer is one
// line holding one JSON object that says whether the request was carried
// out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "platform/automation.h"
#include "platform/ui.h"

namespace {

constexpr int kRx3proMenuBar = 7;

// One compact JSON object with its "ok" member.
bool isOneAnswer(const std::string& reply)
{
    return !reply.empty() && reply.front() == '{' && reply.back() == '}' && reply.find('\n') == std::string::npos &&
           reply.find("\"ok\":") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (fuzzing::setUpProgram(), true);
    (void)ready;
    fuzzing::resetProgram();
    mainMenuBar = ui::loadMenuBar(mainPanel, kRx3proMenuBar);
    std::string_view lines(reinterpret_cast<const char*>(data), size);
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        const std::string reply = automation::handle(line);
        if (!isOneAnswer(reply)) {
            std::abort();
        }
    }
    return 0;
}
