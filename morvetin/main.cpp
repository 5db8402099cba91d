// The program: loads the user-interface resource that lies beside it, shows
// the main panel and serves the event loop until the user quits.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/automation.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace {

constexpr int kMainPanel = 37;
constexpr int kMainMenuBar = 7;

std::filesystem::path resourcePath() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "morvetin.uir";
}

void registerCallbacks() {
    ui::registerPanelCallback("mainPanelCallback", [](int, int event, int, int) {
        if (event == ui::kEventClose) {
            events::quit(0);
        }
        return 0;
    });
    ui::registerControlCallback("quitCallback", [](int, int, int event, int, int) {
        if (event == ui::kEventCommit) {
            events::quit(0);
        }
        return 0;
    });
}

// Returns an empty string or what went wrong.
std::string showMainPanel() {
    if (const std::string error = ui::loadResource(resourcePath().string()); !error.empty()) {
        return error;
    }
    const int panel = ui::loadPanel(0, kMainPanel);
    if (panel <= 0 || ui::loadMenuBar(panel, kMainMenuBar) <= 0) {
        return "the resource has no main panel " + std::to_string(kMainPanel) + " with menu bar " +
               std::to_string(kMainMenuBar);
    }
    ui::displayPanel(panel);
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    events::setViewFactory(view::start);
    events::init(argc, argv, false);
    registerCallbacks();
    if (const std::string error = showMainPanel(); !error.empty()) {
        std::fprintf(stderr, "morvetin: %s\n", error.c_str());
        return 1;
    }
    automation::start();
    return events::run();
}
