// A person at a desktop with the keyboard alone: the program's real windows
// under a virtual X server, keys sent with xdotool, no automation channel
// (it would answer the file dialog itself).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "end_to_end/desktop.h"
#include "end_to_end/driver.h"

namespace fs = std::filesystem;

namespace {

// A timed log of the VLM with two readings, as the program writes one.
std::string vlmLog() {
    std::string header(513, ' ');
    header[0] = '2';
    header.replace(85, 7, "UNIT-42");
    header.replace(108, 2, "00");
    std::string bytes = header;
    for (const char* top : {"1.0", "2.0"}) {
        std::string record(68, ' ');
        record.replace(0, 3, top);
        record.replace(23, 3, "5.0");
        record.replace(39, 8, "10:00:00");
        record.replace(48, 10, "01/02/2024");
        bytes += record;
    }
    return bytes + '\0';
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::Desktop::available()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup screenshot)";
        }
        ASSERT_EQ(desktop_.start(), "");
        std::string folder = (fs::temp_directory_path() / "morvetin-keyboard-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        folder_ = folder;
    }

    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) {
            fs::remove_all(folder_, ignored);
        }
    }

    e2e::Desktop desktop_;
    fs::path folder_;
};

TEST_F(KeyboardTest, APersonOpensALogThroughTheFileDialog) {
    const fs::path data = folder_ / "root" / "data";
    fs::create_directories(data);
    std::ofstream(data / "essai-\xC3\xA9t\xC3\xA9.log", std::ios::binary) << vlmLog();
    for (const char* name : {"b.imp", "c.mon", "d.txt"}) {
        std::ofstream(data / name) << name;
    }
    e2e::Child program({e2e::builtProgram().string()}, {{"DISPLAY", desktop_.display()},
                                                   {"QT_QPA_PLATFORM", "xcb"},
                                                   {"MORVETIN_ROOT", (folder_ / "root").string()},
                                                   {"MORVETIN_COM1", (folder_ / "no-port").string()},
                                                   {"XDG_RUNTIME_DIR", folder_.string()}});
    ASSERT_TRUE(desktop_.focus("Morvetin Monitor")) << "the main window did not show";

    // Alt reaches the menu bar: Mode, File > View > Text.
    ASSERT_TRUE(desktop_.keys({"alt", "Right", "Down", "Right", "Down", "Return"}));
    ASSERT_TRUE(desktop_.focus("Name of file to view")) << "the file dialog did not open";
    ASSERT_TRUE(desktop_.type("essai-\xC3\xA9t\xC3\xA9.log"));
    ASSERT_TRUE(desktop_.keys({"Return"}));
    ASSERT_TRUE(desktop_.focus("View Logged File Records")) << "the log did not open";

    // Escape closes the viewer as its close box does.
    ASSERT_TRUE(desktop_.keys({"Escape"}));
    EXPECT_TRUE(desktop_.noWindow("View Logged File Records"));
}

}  // namespace
