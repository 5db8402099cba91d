// A test of the hand: its own virtual X server and a folder of its own,
// removed after it. Without Xvfb or xdotool the test is skipped.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>

#include "end_to_end/desktop.h"

namespace e2e {

class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Desktop::available()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup screenshot)";
        }
        ASSERT_EQ(desktop_.start(), "");
        std::string folder = (std::filesystem::temp_directory_path() / "morvetin-desktop-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        folder_ = folder;
    }

    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    // The program's real windows on this desktop, driven over the channel too.
    std::map<std::string, std::string> withWindows() const {
        return {{"DISPLAY", desktop_.display()}, {"QT_QPA_PLATFORM", "xcb"}, {"MORVETIN_HEADLESS", "0"}};
    }

    // The program alone on this desktop, with no channel and no instrument,
    // its root in the test's folder.
    std::map<std::string, std::string> alone() const {
        return {{"DISPLAY", desktop_.display()},
                {"QT_QPA_PLATFORM", "xcb"},
                {"MORVETIN_ROOT", (folder_ / "root").string()},
                {"MORVETIN_COM1", (folder_ / "no-port").string()},
                {"XDG_RUNTIME_DIR", folder_.string()}};
    }

    Desktop desktop_;
    std::filesystem::path folder_;
};

}  // namespace e2e
