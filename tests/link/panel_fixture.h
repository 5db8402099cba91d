// The fixture of the RS-232 and modem panel tests: live operation with the
// resource file in the model (the live fixture), the link's commands bound
// to their names, and every port COM1..COM8 either routed to an in-process
// peer by the test or failing to open, so that nothing reaches a serial
// port of the machine.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "morvetin/app/going_online.h"
#include "morvetin/link/modem.h"
#include "morvetin/model/config_image.h"
#include "morvetin/model/startup_state.h"
#include "morvetin/shell/modem_panel.h"
#include "morvetin/shell/rs232_panel.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "tests/shell/live_fixture.h"

namespace paneltest {

inline constexpr std::size_t kImageSize = 2000;

inline std::string comVariable(int com) { return "MORVETIN_COM" + std::to_string(com); }

// A configuration image whose every byte differs from its neighbours.
inline files::Bytes patternImage()
{
    files::Bytes image(kImageSize);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i % 251 + 5);
    }
    return image;
}

class PanelTest : public livetest::LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        registerGoingOnlineCallbacks();
        registerRs232Callbacks();
        registerModemCallbacks();
        setModemEventPump(noPump);
        for (int com = serial::kFirstPort; com <= serial::kLastPort; ++com) {
            serial::close(com);
            serial::attachTransport(com, nullptr);
            ::setenv(comVariable(com).c_str(), "/nonexistent/morvetin-test-port", 1);
        }
    }

    void TearDown() override
    {
        for (int com = serial::kFirstPort; com <= serial::kLastPort; ++com) {
            serial::close(com);
            serial::attachTransport(com, nullptr);
            ::unsetenv(comVariable(com).c_str());
        }
        setModemEventPump(nullptr);
        LiveTest::TearDown();
    }

    // Chooses the item of the main menu bar that is bound to `callback`.
    static void chooseMenu(const std::string& callback)
    {
        for (const ui::MenuItemInfo& item : ui::menuItems(mainMenuBar)) {
            if (item.callback == callback) {
                ASSERT_TRUE(ui::selectMenu(mainMenuBar, item.item));
                return;
            }
        }
        FAIL() << "no menu item bound to " << callback;
    }

    // The loaded family's configuration file.
    static files::Bytes configFile() { return files::readWhole(configFileName()).value_or(files::Bytes{}); }

    static void writeConfigFile(const files::Bytes& image)
    {
        std::filesystem::create_directories(files::map(configFileName()).parent_path());
        ASSERT_TRUE(files::writeWhole(configFileName(), image));
    }

    // The offsets at which two images differ.
    static std::vector<std::size_t> changedBytes(const files::Bytes& before, const files::Bytes& after)
    {
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
            if (i >= before.size() || i >= after.size() || before[i] != after[i]) {
                changed.push_back(i);
            }
        }
        return changed;
    }
};

}  // namespace paneltest
