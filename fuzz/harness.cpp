#include "fuzz/harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "morvetin/app/program_reset.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/ui.h"
#include "tests/shell/stand_in_callbacks.h"

namespace fuzzing {

std::uint8_t Input::byte()
{
    if (bytes_.empty()) {
        return 0;
    }
    const auto value = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return value;
}

std::string_view Input::untilNul()
{
    const std::size_t end = bytes_.find('\0');
    const std::string_view piece = bytes_.substr(0, end);
    bytes_.remove_prefix(end == std::string_view::npos ? bytes_.size() : end + 1);
    return piece;
}

std::string_view Input::rest()
{
    const std::string_view all = bytes_;
    bytes_ = {};
    return all;
}

namespace {

const std::string kDataFolder = "c:\\morvetin\\data\\";

std::shared_ptr<popups::QueueAnswerer>& answers()
{
    static auto queue = std::make_shared<popups::QueueAnswerer>();
    return queue;
}

std::string resourcePath() { return MORVETIN_RESOURCE_DIR "/morvetin.uir"; }

}  // namespace

void setUpProgram()
{
    static char folder[] = "/tmp/morvetin-fuzz-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::abort();
    }
    // The fuzzer ends a run with exit(), so the folder goes with the
    // process; a crash ends it at once and leaves the folder to look into.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    files::setRoot(folder);
    std::filesystem::create_directories(files::map(kDataFolder));
    clk::useTestClock();
    shelltest::registerStandInCallbacks(resourcePath());
    if (!ui::loadResource(resourcePath()).empty()) {
        std::abort();
    }
}

void resetProgram(int mainPanelResource)
{
    ui::reset();
    resetAllProgramState();
    // The program's reset drops the popups' answerer with the rest.
    answers() = std::make_shared<popups::QueueAnswerer>();
    popups::setAnswerer(answers());
    mainPanel = ui::loadPanel(0, mainPanelResource);
}

void chooseFile(const std::string& path) { answers()->push({0, path}); }

std::string storeDataFile(const std::string& name, std::string_view bytes)
{
    // Written directly: the program's own writes wait for the disk.
    const std::string path = kDataFolder + name;
    std::ofstream(files::map(path), std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace fuzzing
