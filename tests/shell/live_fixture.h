// The fixture of the live-operation tests: the test clock, the program's
// state at its start values, the resource file in the model in strict
// mode, a configuration root of its own, and a simulated instrument of the
// family on COM1 with the family's main window open and online.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "morvetin/app/live_callbacks.h"
#include "morvetin/app/program_reset.h"
#include "morvetin/app/scan.h"
#include "morvetin/link/dispatcher.h"
#include "morvetin/model/adjustment_state.h"
#include "morvetin/model/cert_data_state.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/live_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/records_state.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/records/acquisition.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/web_bridge.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/popups.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "tests/shell/ui_fixture.h"

namespace livetest {

inline constexpr double kPortTimeout = 0.6;

inline int& beeps()
{
    static int count = 0;
    return count;
}
inline void countBeep() { ++beeps(); }

class LiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clk::useTestClock();
        registerLiveCallbacks();
        shelltest::ensureProgramResource();
        root_ = std::filesystem::temp_directory_path() /
                ("morvetin-live-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        files::setRoot(root_);
        ui::reset();
        ui::setStrict(true);
        resetAllProgramState();
        setEventPump(noPump);
        setBeepHook(countBeep);
        beeps() = 0;
        popups::takeShown();
    }

    void TearDown() override
    {
        EXPECT_TRUE(ui::violations().empty()) << ui::violations().front();
        ui::setStrict(false);
        ui::reset();
        serial::close(comsport);
        serial::attachTransport(comsport, nullptr);
        setEventPump(nullptr);
        setBeepHook(nullptr);
        files::setRoot({});
        std::filesystem::remove_all(root_);
    }

    // The family's main window, its configuration file named, and
    // `instrument` on COM1.
    void connect(int family, std::shared_ptr<serial::Transport> instrument)
    {
        std::memcpy(CFG_PATH, CFG_PATHS[static_cast<std::size_t>(family)].data(), kCfgPathSize);
        shelltest::openMainWindow(family);
        serial::attachTransport(comsport, std::move(instrument));
        serial::open(comsport, serial::Settings{});
        serial::setTimeout(comsport, kPortTimeout);
        unitOnline = 1;
    }

    static int control(int role) { return roleControl(role); }
    static std::string shownText() { return ui::textValue(mainPanel, roleControl(mainrole::display)); }

    static void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            get_RX3_display();
        }
    }

    // Exactly one popup was shown since the last look, with these texts.
    static void expectOnePopup(const std::string& title, const std::string& text)
    {
        const auto shown = popups::takeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.title, title);
        EXPECT_EQ(shown[0].request.text, text);
    }

    static void noPump() {}

private:
    std::filesystem::path root_;
};

}  // namespace livetest
