// The event loop: one thread. Timers of the user-interface model, the DDE
// server and the automation channel are served here. Callbacks may pump
// events re-entrantly, and every wait of the real clock (a delay, a serial
// read) serves events while it waits, so the window never freezes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace events {

// Creates the application object (headless when `headless` is true,
// MORVETIN_HEADLESS is 1 or no display exists) and shows the view when
// there is one. Call once, first; an application object that already
// exists is kept. From here on the timer controls of the user-interface
// model tick on the event loop.
void init(int& argc, char** argv, bool headless);
bool headless();

// Runs until `quit` is called.
int run();
void quit(int status = 0);
bool running();
// Quit has been called and run has not yet returned: a wait for a person
// gives up, as nobody can answer it any more.
bool quitting();

// Serves waiting events once, as long waits do between their steps.
void processEvents();
// Waits `seconds` through the clock while serving events.
void delayServing(double seconds);

// One callback at a time. A person's action (a commit, a panel's close box,
// a menu item) and a timer tick each run as a callback; while one runs, the
// next waits and runs once it has ended: a person's input first, then the
// ticks, each in the order it came. The only input that runs inside a
// callback is what the callback's own wait for a person declares
// (`OwnInput`). A value a person types or chooses is no callback: it
// reaches the model whenever no exchange runs.
enum class InputKind { commit, close, menu, tick, value, other };

// What an input is aimed at: a panel and control, or for a menu item its
// menu bar (as `panel`) and item (as `control`).
struct Input {
    InputKind kind = InputKind::other;
    int panel = 0;
    int control = 0;
    bool operator==(const Input&) const = default;
};

// The inputs the program gives a meaning across panels. QUIT and the main
// panel's close box end every wait and make reads and delays give up at
// once; Connect ends the waits for a person.
enum class Role { none, quit, close, connect };
void setRoles(std::function<Role(const Input&)> roleOf);

// The program has built `replacement` in place of the panel `discarded`
// (a main panel made anew for another instrument). A press aimed at the
// discarded panel that runs once it has gone goes to the replacement: a
// control or menu item to the one with the callback its target had, the
// close box to the replacement's. Where the replacement has no such
// control or item, the action gets the old target, which no longer exists.
void panelReplaced(int discarded, int replacement);

// An exchange on the serial line holds all input for as long as it runs,
// also the controls of a wait it runs inside. Its waits still serve events
// (painting, the DDE server, the automation channel's read-only requests).
class InputHold {
public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
};
bool inputHeld();

// Runs `action` with the input's target now, or once what runs before it
// has ended. `pressed` is when a person made the press, on the clock
// (`pressTime`); without it, the press was made as it comes. A Connect
// press made within the desktop's double-click interval of the Connect
// press before it is the second click of a double click: it is taken, as
// below, and ends no wait (a second click on Connect, Disconnect or
// during a dial would undo or end what the first began).
void deliverInput(const Input& input, std::function<void(const Input& target)> action,
                  std::optional<double> pressed = std::nullopt);
// The time on the clock of an input event the display stamped
// `stampMilliseconds` (its own clock; 0: no stamp, the time now). Presses
// are timed from their events, so a press that waited to be read (while
// a long operation ran) keeps the time it was made.
double pressTime(std::uint64_t stampMilliseconds);
// Input with no target (a callback none of the waits takes).
void deliverInput(std::function<void()> action);

// Runs `action` now as a callback (start-up, before the loop runs): what a
// person does meanwhile waits until it has ended.
void runAsCallback(const std::function<void()>& action);
// Runs `action` as a callback once the event loop runs, after what was set
// going before this call (the automation channel's start among them).
void runOnceRunning(std::function<void()> action);

// Declared by a callback while it serves events waiting for a person: the
// input `own` accepts (its Abort, its panel's OK) runs inside it, when no
// exchange holds input.
class OwnInput {
public:
    explicit OwnInput(std::function<bool(const Input&)> own);
    ~OwnInput();
    OwnInput(const OwnInput&) = delete;
    OwnInput& operator=(const OwnInput&) = delete;
};

// A popup (a message box, a question, a file dialog) while it waits for a
// person's answer. The timer ticks the program names run inside it, between
// exchanges, as they would outside it: a running session goes on taking
// what its instrument sends, on time, however long the box stays open.
class PopupWait {
public:
    PopupWait();
    ~PopupWait();
    PopupWait(const PopupWait&) = delete;
    PopupWait& operator=(const PopupWait&) = delete;
};
// Set by the program: whether a tick runs inside a popup's wait.
void setTicksDuringPopups(std::function<bool(const Input& tick)> runs);

// A press that ends the waits for a person waits (QUIT, close, Connect),
// or the program is quitting: the wait gives up, as its Abort does.
bool waitEnding();
// For a wait that a Connect ends as its own stop button does: the Connect
// presses waiting are taken by it and do not run afterwards: each still
// gets its turn, its action called with a target that no longer exists,
// and `why` (a sentence) is what it did instead (`whyTaken`).
void takeConnectPresses(const std::string& why);
// While the action of a taken press runs: why it was taken; "" otherwise.
const std::string& whyTaken();
// The desktop's double-click interval, in seconds.
double doubleClickInterval();
// QUIT or the close box has been pressed and has not run yet: reads,
// delays and popups give up at once, so that it runs soon.
bool quitPressed();

// Sounds the system bell; silent without a display.
void beep();

// The busy cursor over the whole program.
void setBusy(bool busy);
bool busy();

// Set before init by the program: builds the view when there is a display
// (init calls it once the application object exists).
void setViewFactory(std::function<void()> factory);
// Set by the view: shows or hides the busy cursor.
void setBusyHook(std::function<void(bool busy)> hook);

// No input waiting, no tick waiting, no roles, no quit asked, not busy. The
// application object, the view and its hooks stay.
void resetEvents();

}  // namespace events
