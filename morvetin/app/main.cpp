// The program: binds the callbacks the user-interface resource names, loads
// that resource (with its pictures), starts up in the family used last
// and serves the event loop until a quit command ends it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "morvetin/app/program.h"
#include "morvetin/app/startup.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "platform/automation.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace {

// Beside the program in the build folder; for an installed program in its
// data folder (share/morvetin beside bin/).
std::filesystem::path resourcePath()
{
    constexpr const char* kResource = "morvetin.uir";
    const std::filesystem::path programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::filesystem::path beside = programFolder / kResource;
    if (std::filesystem::exists(beside)) {
        return beside;
    }
    return (programFolder / MORVETIN_INSTALLED_RESOURCES / kResource).lexically_normal();
}

int fail(const std::string& error)
{
    std::fprintf(stderr, "morvetin: %s\n", error.c_str());
    return 1;
}

// A second copy on the same root would overwrite the first one's files:
// it says so and ends before it writes anything.
bool onlyCopyOnRoot()
{
    if (files::lockRoot()) {
        return true;
    }
    constexpr const char* kAlreadyRunning = "morvetin is already running with the folder ";
    std::fprintf(stderr, "morvetin: %s%s.\n", kAlreadyRunning, files::root().c_str());
    popups::message("morvetin", kAlreadyRunning + files::shownPath("c:\\morvetin") + ".");
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    events::setViewFactory(view::start);
    events::init(argc, argv, false);
    if (!onlyCopyOnRoot()) {
        return 1;
    }
    registerProgramCallbacks();
    if (const std::string error = ui::loadResource(resourcePath().string()); !error.empty()) {
        return fail(error);
    }
    // What a person does while start-up runs (its wait included) runs
    // after it, as a moment later.
    events::runAsCallback(startProgram);
    if (!ui::panelExists(mainPanel)) {
        return fail("the resource has no main panel " + std::to_string(mainpanelfor[g_morvefor]) + " for family " +
                    std::to_string(g_morvefor));
    }
    automation::setStateProvider(programState);
    automation::start();
    return events::run();
}
