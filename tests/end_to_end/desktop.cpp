#include "end_to_end/desktop.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "end_to_end/driver.h"
#include "platform/resource.h"
#include "platform/ui.h"
#include "tests/build_paths.h"

// Last: Xlib defines words such as Bool and None as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollStep = std::chrono::milliseconds(100);
// Milliseconds between the clicks of a double click.
constexpr int kDoubleClickGap = 80;

// The parser checks every callback name against the registry: this
// process knows each name the resource uses, bound to nothing it runs.
void registerCallbackNames(const std::string& text) {
    std::istringstream words(text);
    std::string previous;
    for (std::string word; words >> word; previous = word) {
        if (previous == "callback") {
            ui::registerControlCallback(word, [](int, int, int, int, int) { return 0; });
            ui::registerPanelCallback(word, [](int, int, int, int) { return 0; });
            ui::registerMenuCallback(word, [](int, int, int) {});
        }
    }
}

// The program's own resource, read once.
const ui::detail::Resource& programResource() {
    static const ui::detail::Resource parsed = [] {
        ui::detail::Resource out;
        const std::string path = buildpaths::resourceFolder() + "/morvetin.uir";
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        registerCallbackNames(text);
        ui::detail::parseResource(text, path, out);
        return out;
    }();
    return parsed;
}

// Xlib's own handler ends the process on an error; a window that closes
// while the test asks about it makes the question fail instead, and the
// test asks again.
int ignoreError(::Display*, XErrorEvent*) { return 0; }

// A connection to the test's X server, closed with this object.
class XConnection {
public:
    explicit XConnection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
        XSetErrorHandler(ignoreError);
    }
    ~XConnection() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ::Display* get() const { return display_; }

private:
    ::Display* display_;
};

// A window's child of the root: the window itself, or under a window
// manager the frame that holds it.
Window topLevelOf(::Display* display, Window window) {
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return 0;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            return window;
        }
        window = parent;
    }
}

}  // namespace

bool eventually(double seconds, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "";
    for (std::size_t from = 0; from <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', from), folders.size());
        if (end > from && ::access((folders.substr(from, end - from) + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
        from = end + 1;
    }
    return false;
}

namespace {

// Sends the child's `stream` into a pipe; the end this process reads, or -1.
int pipeFrom(posix_spawn_file_actions_t& actions, int stream, std::vector<int>& childEnds) {
    // Close-on-exec: a program another thread starts meanwhile must not
    // hold the pipe open, or reading it to its end never ends.
    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], stream);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    childEnds.push_back(pipeEnds[1]);
    return pipeEnds[0];
}

}  // namespace

Child::Child(std::vector<std::string> words, const std::map<std::string, std::string>& environment,
             bool readOutput, bool readErrors) {
    std::vector<std::string> env = environmentWith(environment);
    std::vector<int> childEnds;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readOutput) {
        output_ = pipeFrom(actions, STDOUT_FILENO, childEnds);
    }
    if (readErrors) {
        errors_ = pipeFrom(actions, STDERR_FILENO, childEnds);
    }
    std::vector<char*> argv = pointersTo(words);
    std::vector<char*> envp = pointersTo(env);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    for (const int end : childEnds) {
        ::close(end);
    }
}

Child::~Child() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    for (const int end : {output_, errors_}) {
        if (end >= 0) {
            ::close(end);
        }
    }
}

int Child::wait(double seconds) {
    if (pid_ <= 0) {
        return -1;
    }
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

bool Child::ended() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
    }
    return pid_ <= 0;
}

std::string Child::firstLine() {
    std::string line;
    char c = 0;
    while (output_ >= 0 && ::read(output_, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

std::string Child::rest(bool errors) {
    const int from = errors ? errors_ : output_;
    if (from >= 0 && pid_ <= 0) {
        // It has ended: what it wrote is all in the pipe already.
        ::fcntl(from, F_SETFL, ::fcntl(from, F_GETFL) | O_NONBLOCK);
    }
    std::string text;
    char block[512];
    for (ssize_t got = 0; from >= 0 && (got = ::read(from, block, sizeof block)) > 0;) {
        text.append(block, static_cast<std::size_t>(got));
    }
    return text;
}

bool Desktop::available() { return onPath("Xvfb") && onPath("xdotool"); }

std::string Desktop::start() {
    // -displayfd 1 prints the number of a free display once it serves.
    server_ = std::make_unique<Child>(
        // -noreset: a server that resets when its last client leaves refuses
        // the clients that connect meanwhile.
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-noreset", "-screen", "0", "1024x768x24", "-nolisten",
                                 "tcp"},
        std::map<std::string, std::string>{}, true);
    const std::string number = server_->firstLine();
    if (number.empty()) {
        return "Xvfb did not start";
    }
    display_ = ":" + number;
    return "";
}

bool Desktop::startWindowManager() {
    if (!onPath("openbox")) {
        return false;
    }
    // A window manager that manages says so on the root window. One that
    // could not take the display on a busy machine has ended: it starts
    // again.
    return eventually(kWindowSeconds, [this] {
        if (windowManager_ == nullptr || windowManager_->ended()) {
            windowManager_ = std::make_unique<Child>(std::vector<std::string>{"openbox"},
                                                     std::map<std::string, std::string>{{"DISPLAY", display_}});
        }
        const XConnection x(display_);
        if (x.get() == nullptr) {
            return false;
        }
        const Atom check = XInternAtom(x.get(), "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        const bool set = XGetWindowProperty(x.get(), DefaultRootWindow(x.get()), check, 0, 1, False, AnyPropertyType,
                                            &type, &format, &items, &left, &data) == Success &&
                         items > 0;
        if (data != nullptr) {
            XFree(data);
        }
        return set;
    });
}

bool Desktop::xdotool(std::vector<std::string> words, double seconds) {
    return xdotool(std::move(words), seconds, nullptr);
}

bool Desktop::xdotool(std::vector<std::string> words, double seconds, std::string* output) {
    words.insert(words.begin(), "xdotool");
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        Child run(words, {{"DISPLAY", display_}}, true, true);
        const bool ended = run.wait(std::max(left, 0.0)) == 0;
        const std::string printed = run.rest();
        if (output != nullptr) {
            *output = printed;
        }
        // Xlib ends a client that met an error; a window that closed between
        // a search and a question about it, or a server that could not take
        // the connection, is a moment on a busy desktop, not an answer.
        const std::string errors = run.rest(true);
        const bool raced = errors.find("X Error of failed request") != std::string::npos ||
                           errors.find("Can't open display") != std::string::npos;
        if (ended || !raced || Clock::now() >= deadline) {
            return ended;
        }
        std::this_thread::sleep_for(kPollStep);
    }
}

bool Desktop::window(const std::string& title, double seconds) {
    return xdotool({"search", "--sync", "--name", title}, seconds);
}

bool Desktop::noWindow(const std::string& title, double seconds) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (Clock::now() < deadline) {
        if (!xdotool({"search", "--name", title})) {
            return true;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return false;
}

bool Desktop::focus(const std::string& title) {
    return window(title) && xdotool({"search", "--name", title, "windowfocus", "--sync"});
}

bool Desktop::keys(const std::vector<std::string>& names) {
    std::vector<std::string> words{"key", "--delay", "300"};
    words.insert(words.end(), names.begin(), names.end());
    return xdotool(words);
}

bool Desktop::type(const std::string& text) { return xdotool({"type", "--delay", "100", text}); }

bool Desktop::click(const std::string& title, int x, int y, int clicks) {
    return window(title) && xdotool({"search", "--name", title, "windowfocus", "--sync", "mousemove", "--window",
                                     "%1", std::to_string(x), std::to_string(y), "click", "--repeat",
                                     std::to_string(clicks), "--delay", std::to_string(kDoubleClickGap), "1"});
}

int Desktop::windowHeight(const std::string& title) {
    std::string output;
    xdotool({"search", "--name", title, "getwindowgeometry", "--shell", "%1"}, kWindowSeconds, &output);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("HEIGHT=", 0) == 0) {
            return std::stoi(line.substr(7));
        }
    }
    return -1;
}

bool Desktop::clickControl(const std::string& title, int panel, int control, int clicks) {
    const auto& panels = programResource().panels;
    const auto found = panels.find(panel);
    if (found == panels.end() || !window(title)) {
        return false;
    }
    for (const ui::detail::ControlState& c : found->second.controls) {
        if (c.id == control) {
            // The menu bar, when there is one, stands above the panel's own area.
            const int above = std::max(0, windowHeight(title) - found->second.geometry.height);
            return click(title, c.geometry.left + c.geometry.width / 2, above + c.geometry.top + c.geometry.height / 2,
                         clicks);
        }
    }
    return false;
}

unsigned long Desktop::windowId(const std::string& title) {
    std::string output;
    if (!xdotool({"search", "--name", title}, kWindowSeconds, &output)) {
        return 0;
    }
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, line);
    return line.empty() ? 0 : std::stoul(line);
}

int Desktop::colours(const std::string& title) {
    const unsigned long id = windowId(title);
    const XConnection x(display_);
    XWindowAttributes attributes;
    if (id == 0 || x.get() == nullptr || XGetWindowAttributes(x.get(), id, &attributes) == 0) {
        return 0;
    }
    XImage* image = XGetImage(x.get(), id, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return 0;
    }
    std::set<unsigned long> seen;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            seen.insert(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return static_cast<int>(seen.size());
}

bool Desktop::above(const std::string& upper, const std::string& lower) {
    const unsigned long upperId = windowId(upper);
    const unsigned long lowerId = windowId(lower);
    const XConnection x(display_);
    if (upperId == 0 || lowerId == 0 || x.get() == nullptr) {
        return false;
    }
    const Window upperTop = topLevelOf(x.get(), upperId);
    const Window lowerTop = topLevelOf(x.get(), lowerId);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x.get(), DefaultRootWindow(x.get()), &root, &parent, &children, &count) == 0) {
        return false;
    }
    // From the bottom of the stack to its top.
    const std::vector<Window> stack(children, children + count);
    XFree(children);
    const auto upperAt = std::find(stack.begin(), stack.end(), upperTop);
    const auto lowerAt = std::find(stack.begin(), stack.end(), lowerTop);
    return upperAt != stack.end() && lowerAt != stack.end() && upperAt > lowerAt;
}

}  // namespace e2e
