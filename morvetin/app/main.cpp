// The program: binds the callbacks the user-interface resource names, loads
// that resource (with its pictures), starts up in the family used last
// and serves the event loop until a quit command ends it. --help and
// --version only print.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "morvetin/app/program.h"
#include "morvetin/app/program_reset.h"
#include "morvetin/app/program_start.h"
#include "morvetin/app/startup.h"
#include "morvetin/model/family.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/records/web_bridge.h"
#include "platform/automation.h"
#include "platform/end_requests.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace {

constexpr int kExitUsage = 2;
constexpr const char* kRoot = "c:\\morvetin";
constexpr const char* kLockFile = "c:\\morvetin\\.morvetin.lock";

constexpr const char* kUsage =
    "usage: morvetin [--help | --version]\n"
    "Identifies, shows live, configures and records electronic pressure instruments\n"
    "over an RS-232 port or a modem. Press Connect to go online.\n"
    "\n"
    "options:\n"
    "  --help      show this text and exit\n"
    "  --version   show the program's version and exit\n"
    "\n"
    "environment:\n"
    "  MORVETIN_ROOT          the folder of the program's files (default ~/morvetin)\n"
    "  MORVETIN_COM1..8       the device each COM port stands for\n"
    "  MORVETIN_SERIAL_BY_ID  the folder of the adapters' stable names (default /dev/serial/by-id)\n"
    "  MORVETIN_DEVICES       the folder searched for serial devices (default /dev)\n"
    "  MORVETIN_SYSFS         the folder that stands for /sys (default /sys)\n"
    "  MORVETIN_HEADLESS      1: no windows\n"
    "  MORVETIN_AUTOMATION    a socket path: drive the program over a local socket\n"
    "  MORVETIN_TELLUX        the path of tellux, the web bridge (default: beside\n"
    "                         morvetin, then where the build puts it)\n"
    "also read: HOME (the default root), DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM\n"
    "(whether windows can show), XDG_RUNTIME_DIR (the folder of the DDE sockets),\n"
    "PATH (for a program named without a folder).\n";

// --help and --version answer and end the program before it starts (no
// window, no lock, no file); anything else on the command line is a usage
// error. Nothing: start the program.
std::optional<int> answerCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            // Every family's files carry the same version.
            std::printf("morvetin %s\n", family::of(0).version);
            return 0;
        }
        std::fprintf(stderr, "morvetin: %s '%s'\nTry 'morvetin --help'.\n",
                     argument.starts_with('-') ? "unknown option" : "unexpected argument", argv[i]);
        return kExitUsage;
    }
    return std::nullopt;
}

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

// What a copy that cannot have the root says, naming the root and its
// lock file.
std::string rootRefusal(const files::RootLock& lock, const std::string& root, const std::string& lockFile)
{
    if (lock.state == files::RootLock::State::notAFile) {
        return "morvetin cannot lock the folder " + root + ": " + lockFile + " is " + std::string(lock.kind) +
               ", not the program's lock file. Move it away and start again.";
    }
    return "morvetin is already running with the folder " + root + ".";
}

// A second copy on the same root would overwrite the first one's files:
// it says so and ends before it writes anything. So does a copy that
// finds something else under the lock file's name, which locks nothing.
bool onlyCopyOnRoot()
{
    const files::RootLock lock = files::lockRoot();
    if (lock.state == files::RootLock::State::ours) {
        return true;
    }
    const std::string told = rootRefusal(lock, files::root().string(), files::map(kLockFile).string());
    std::fprintf(stderr, "morvetin: %s\n", told.c_str());
    popups::message("morvetin", rootRefusal(lock, files::shownPath(kRoot), files::shownPath(kLockFile)));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = answerCommandLine(argc, argv)) {
        return *answered;
    }
    // File paths are shown and handed on whole, wherever the program stands.
    files::settleRootInEnvironment();
    // The state of a new run, before the program binds its callbacks.
    resetAllProgramState();
    events::setViewFactory(view::start);
    events::init(argc, argv, false);
    // A root on a disk that does not answer holds up no start: what needs
    // it is refused, and says so, as on a folder that cannot be made.
    files::lookWhetherRootAnswers();
    if (!onlyCopyOnRoot()) {
        return 1;
    }
    registerProgramCallbacks();
    events::takeEndRequestsAs([] { return events::Input{events::InputKind::close, mainPanel}; });
    setBuiltTellux(MORVETIN_BUILT_TELLUX);
    if (const std::string error = ui::loadResource(resourcePath().string()); !error.empty()) {
        return fail(error);
    }
    // What a person does while start-up runs (its wait included) runs
    // after it, as a moment later.
    events::runAsCallback(startProgram);
    if (!ui::panelExists(mainPanel)) {
        return fail("the resource has no main panel " + std::to_string(family::loaded().screens.mainPanel) +
                    " for family " + std::to_string(g_morvefor));
    }
    automation::setStateProvider(programState);
    automation::start();
    events::runOnceRunning(tellWhatStartKept);
    return events::run();
}
