// tellux, the web bridge helper: links to the main program's published
// record and forwards every new record to the web address it carries. It
// runs with its window hidden, its messages still shown to the person;
// "--console" keeps its window, a small DDE console, in view.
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

int main(int argc, char** argv)
{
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
