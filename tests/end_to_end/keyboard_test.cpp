// A person at a desktop with the keyboard alone: the program's real windows
// under a virtual X server, keys sent with xdotool, no automation channel
// (it would answer the file dialog itself).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "end_to_end/driver.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    for (std::size_t from = 0; from <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', from), folders.size());
        if (end > from && ::access((folders.substr(from, end - from) + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
        from = end + 1;
    }
    return false;
}

// A program started with `environment` laid over the test's own, its output
// read from a pipe when asked, ended (SIGTERM) with this object.
class Child {
public:
    Child(std::vector<std::string> words, const std::map<std::string, std::string>& environment,
          bool readOutput = false) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (!environment.contains(entry.substr(0, entry.find('=')))) {
                env.push_back(entry);
            }
        }
        for (const auto& [name, value] : environment) {
            env.push_back(name + "=" + value);
        }
        int pipeEnds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (readOutput && ::pipe(pipeEnds) == 0) {
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        }
        std::vector<char*> argv = pointers(words);
        std::vector<char*> envp = pointers(env);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (pipeEnds[1] >= 0) {
            ::close(pipeEnds[1]);
            output_ = pipeEnds[0];
        }
    }
    ~Child() {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) {
            ::close(output_);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Its exit status once it ended within `seconds`, or -1 (it is then killed).
    int wait(double seconds) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() >= deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Its first line of output.
    std::string firstLine() {
        std::string line;
        char c = 0;
        while (output_ >= 0 && ::read(output_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

private:
    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> out;
        for (std::string& text : texts) {
            out.push_back(text.data());
        }
        out.push_back(nullptr);
        return out;
    }

    pid_t pid_ = -1;
    int output_ = -1;
};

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
        if (!onPath("Xvfb") || !onPath("xdotool")) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup screenshot)";
        }
        // -displayfd 1 prints the number of a free display once it serves.
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            std::map<std::string, std::string>{}, true);
        const std::string number = server_->firstLine();
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number;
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

    // Runs xdotool with `words`; true when it ended well within `seconds`.
    bool xdotool(std::vector<std::string> words, double seconds = 20) {
        words.insert(words.begin(), "xdotool");
        return Child(words, {{"DISPLAY", display_}}).wait(seconds) == 0;
    }

    // Waits for a window whose title holds `title`.
    bool window(const std::string& title, double seconds = 20) {
        return xdotool({"search", "--sync", "--name", title}, seconds);
    }

    // Waits until no window's title holds `title`.
    bool noWindow(const std::string& title) {
        for (int tries = 0; tries < 100; ++tries) {
            if (!xdotool({"search", "--name", title})) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Gives the keys to the window whose title holds `title`: without a
    // window manager nothing else does.
    bool focus(const std::string& title) {
        return window(title) && xdotool({"search", "--name", title, "windowfocus", "--sync"});
    }

    // Presses keys one by one, as a person does, in the window that has the keys.
    bool keys(const std::vector<std::string>& names) {
        std::vector<std::string> words{"key", "--delay", "300"};
        words.insert(words.end(), names.begin(), names.end());
        return xdotool(words);
    }

    std::string display_;
    std::unique_ptr<Child> server_;
    fs::path folder_;
};

TEST_F(KeyboardTest, APersonOpensALogThroughTheFileDialog) {
    const fs::path data = folder_ / "root" / "data";
    fs::create_directories(data);
    std::ofstream(data / "essai-\xC3\xA9t\xC3\xA9.log", std::ios::binary) << vlmLog();
    for (const char* name : {"b.imp", "c.mon", "d.txt"}) {
        std::ofstream(data / name) << name;
    }
    Child program({e2e::builtProgram().string()}, {{"DISPLAY", display_},
                                                   {"QT_QPA_PLATFORM", "xcb"},
                                                   {"MORVETIN_ROOT", (folder_ / "root").string()},
                                                   {"MORVETIN_COM1", (folder_ / "no-port").string()},
                                                   {"XDG_RUNTIME_DIR", folder_.string()}});
    ASSERT_TRUE(focus("Morvetin Monitor")) << "the main window did not show";

    // Alt reaches the menu bar: Mode, File > View > Text.
    ASSERT_TRUE(keys({"alt", "Right", "Down", "Right", "Down", "Return"}));
    ASSERT_TRUE(focus("Name of file to view")) << "the file dialog did not open";
    ASSERT_TRUE(xdotool({"type", "--delay", "100", "essai-\xC3\xA9t\xC3\xA9.log"}));
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(focus("View Logged File Records")) << "the log did not open";

    // Escape closes the viewer as its close box does.
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_TRUE(noWindow("View Logged File Records"));
}

}  // namespace
