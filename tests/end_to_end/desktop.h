// A person's desktop for the tests of the hand: a virtual X server of the
// test's own, programs started with environments of their own, and keys and
// clicks sent with xdotool. Every wait is for a condition with a generous
// deadline, so a busy machine makes a test slower, never wrong.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

// Whether `name` is a program on PATH.
bool onPath(const std::string& name);

// Asks `done` every tenth of a second for up to `seconds`; whether it said yes.
bool eventually(double seconds, const std::function<bool()>& done);

// A program started with `environment` laid over the test's own, its output
// read from a pipe when asked, ended (SIGTERM) with this object.
class Child {
public:
    Child(std::vector<std::string> words, const std::map<std::string, std::string>& environment,
          bool readOutput = false, bool readErrors = false);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Its exit status once it ended within `seconds`, or -1 (it is then killed).
    int wait(double seconds);
    // Whether it has ended (it is then reaped), without waiting.
    bool ended();
    // Its first line of output.
    std::string firstLine();
    // Its output, or with `errors` its error output, read to the end.
    std::string rest(bool errors = false);
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int errors_ = -1;
};

class Desktop {
public:
    // What a wait for a window allows: generous, for sanitizer builds on a
    // small machine that is busy with other tests.
    static constexpr double kWindowSeconds = 120.0;

    // Starts the X server; "" or what went wrong. Without Xvfb or xdotool
    // `available` is false and the test should skip.
    std::string start();
    static bool available();
    const std::string& display() const { return display_; }
    // Starts a window manager (openbox) on the server and waits until it
    // manages, starting it again should it end first; false where none is
    // installed or it did not come to manage.
    bool startWindowManager();

    // Runs xdotool with `words`; true when it ended well within `seconds`.
    // A run that met a window closing under it (X's BadWindow) or a server
    // it could not reach runs again within the same `seconds`.
    bool xdotool(std::vector<std::string> words, double seconds = kWindowSeconds);
    // Waits for a window whose title holds `title`.
    bool window(const std::string& title, double seconds = kWindowSeconds);
    // Waits until no window's title holds `title`.
    bool noWindow(const std::string& title, double seconds = kWindowSeconds);
    // Gives the keys to the window whose title holds `title`: without a
    // window manager nothing else does.
    bool focus(const std::string& title);
    // Presses keys one by one, as a person does, in the window that has the keys.
    bool keys(const std::vector<std::string>& names);
    // Types `text` as a person does.
    bool type(const std::string& text);
    // Clicks the left button `clicks` times, as quickly as a double click,
    // at (`x`, `y`) inside the window whose title holds `title`.
    bool click(const std::string& title, int x, int y, int clicks = 1);
    // Clicks the middle of control `control` of resource panel `panel`,
    // shown in the window whose title holds `title`, where the resource
    // places it (below the window's menu bar, when it has one).
    bool clickControl(const std::string& title, int panel, int control, int clicks = 1);
    // The number of colours in what the window whose title holds `title`
    // holds now, read from the server (0: no such window). Read from the
    // window itself: xwd reads overlapping windows that have a colormap of
    // their own region by region, and gives a window over two others as
    // black.
    int colours(const std::string& title);
    // Whether the window whose title holds `upper` stands above the one
    // whose title holds `lower` (their frames, under a window manager).
    bool above(const std::string& upper, const std::string& lower);

private:
    // Runs xdotool as `xdotool` does, keeping what it printed in `output`.
    bool xdotool(std::vector<std::string> words, double seconds, std::string* output);
    // The height of the window whose title holds `title`, or -1.
    int windowHeight(const std::string& title);
    // The window whose title holds `title`, or 0.
    unsigned long windowId(const std::string& title);

    std::unique_ptr<Child> server_;
    std::unique_ptr<Child> windowManager_;  // ends before the server
    std::string display_;
};

}  // namespace e2e
