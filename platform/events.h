// The event loop: one thread. Timers of the user-interface model, the DDE
// server and the automation channel are served here. Callbacks may pump
// events re-entrantly, and every wait of the real clock (a delay, a serial
// read) serves events while it waits, so the window never freezes.
#pragma once

#include <functional>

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

// An exchange on the serial line holds a person's input for as long as it
// runs. Its waits still serve events (painting, the DDE server, the
// automation channel's read-only requests), but a person's input, timer
// ticks and the channel's other requests wait, and are delivered in their
// order once the last hold has ended: no exchange runs inside another.
class InputHold {
public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
};
bool inputHeld();

// Delivers input that may start callbacks: runs `action` now, or, while
// input is held or earlier input still waits, from the event loop once the
// hold has ended.
void deliverInput(std::function<void()> action);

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

}  // namespace events
