// tellux, the web bridge helper: links to the main program's published
// record and forwards every new record to the web address it carries. It
// runs with its window hidden, its messages still shown to the person;
// "--console" keeps its window, a small DDE console, in view; "--help" only
// prints.
// It can be driven over the automation channel at the path in
// TELLUX_AUTOMATION; the main program's own channel variable reaches it too,
// as the main program launches it, and is left alone.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/automation.h"
#include "platform/events.h"
#include "platform/view.h"
#include "tellux/form.h"

namespace {

constexpr const char* kUsage =
    "usage: tellux [--console | --help]\n"
    "The web bridge of morvetin: morvetin starts it while it publishes its records\n"
    "on the web. It links to the record morvetin publishes and sends each new record\n"
    "to the web address the record carries, until morvetin ends the link.\n"
    "\n"
    "options:\n"
    "  --console   keep its window, a small console of the link, in view\n"
    "  --help      show this text and exit\n"
    "\n"
    "environment:\n"
    "  TELLUX_AUTOMATION   a socket path: drive tellux over a local socket\n"
    "  MORVETIN_HEADLESS   1: no window (morvetin passes on its own)\n"
    "also read: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM (whether its window can\n"
    "show), XDG_RUNTIME_DIR (the folder of the link's sockets).\n";

// --help answers before anything starts: no window, no link.
bool asksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (asksForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const bool console = argc > 1 && std::string_view(argv[1]) == "--console";
    events::setViewFactory(view::start);
    events::init(argc, argv, false);
    if (const std::string error = startForm(console); !error.empty()) {
        std::fprintf(stderr, "tellux: %s\n", error.c_str());
        return 1;
    }
    if (const char* channel = std::getenv("TELLUX_AUTOMATION"); channel != nullptr && *channel != '\0') {
        if (const std::string error = automation::listen(channel); !error.empty()) {
            std::fprintf(stderr, "tellux: %s\n", error.c_str());
            return 1;
        }
    }
    return events::run();
}
