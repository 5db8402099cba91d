// The automation channel: with MORVETIN_AUTOMATION set, a driver outside the
// program reads and drives the user-interface model over a Unix socket at
// that path, one JSON object a line each way, one client at a time (others
// wait their turn).
//
// Requests are served whenever the program serves events: read-only ones at
// once, the others as a person's input (after an exchange that holds it,
// and inside a callback that pumps events while it waits for a button).
// Each reply goes out when its action has ended and carries the request's
// "id", if it had one.
//
// While the channel is on, popups take their answers from a queue the
// driver fills (or their defaults) and never wait for a person.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace automation {

// Program-wide state that lives in the main program; `state` reports it.
struct ProgramState {
    int online = 0;       // unitOnline
    int family = 0;       // g_morvefor
    int language = 0;     // whichLanguage
    int unitMode = 0;     // unitMode
    int displayMode = 0;  // displayMode
    int com = 0;          // the COM port in use, 0 when none
};
// Without a provider `state` reports zeros.
void setStateProvider(std::function<ProgramState()> provider);

// When MORVETIN_AUTOMATION is set, opens the channel as soon as the event
// loop runs, so that the socket file appears only once the program is
// ready. Call right before events::run. Failing to open the socket ends
// the loop with status 1 and a message on standard error.
void start();

// Opens the channel at `path` now: removes a stale socket file, listens
// (owner-only) and installs the popup queue. Returns an empty string or a
// message saying what failed.
std::string listen(const std::string& path);
// Closes the channel and removes the socket file.
void stop();
bool listening();

// The channel closed and no provider of the program's state.
void resetAutomation();

// Answers one request line with one reply line (without the newline), as
// the channel does for its client, carrying the request out now.
std::string handle(std::string_view line);

}  // namespace automation
