// The event loop: one thread. Timers of the user-interface model, the DDE
// server and the automation channel are served here. Callbacks may pump
// events re-entrantly.
#pragma once

namespace events {

// Creates the application object (headless when `headless` is true or no
// display exists) and shows the view when there is one. Call once, first.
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

// The busy cursor over the whole program.
void setBusy(bool busy);

}  // namespace events
