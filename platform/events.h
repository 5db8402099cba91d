// The event loop: one thread. Timers of the user-interface model, the DDE
// server and the automation channel are served here. Callbacks may pump
// events re-entrantly.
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

// Serves waiting events once, as long waits do between their steps.
void processEvents();
// Waits `seconds` through the clock while serving events.
void delayServing(double seconds);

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
