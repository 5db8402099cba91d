// One session at a time. A log, a leak test, an import, the graph monitor
// and the certificate panel each hold what they have taken (the session
// buffer, the import image, the series, the certificate's readings) and
// the instrument's attention; a second session set up or started beside
// one would blank or replace it. Every command that sets up or starts a
// session asks this guard first.
#pragma once

#include <span>

enum class Session { none, log, leakTest, import, graphMonitor, certificate };

// The commands that set up or start a session, by their menu.
enum class SessionCommand {
    logSetUp,       // Log > Logging Set up (and its leak test)
    eventLogSetUp,  // Log > Event Logging Set up
    startLogging,   // Log > Start Logging
    import,         // File > Import
    graphMonitor,   // Mode > Monitor > Graphical
    textMonitor,    // Mode > Monitor > Text
    certificate,    // Certificate > New, Edit
    line,           // a command that talks to the instrument or holds the scan
    stopLogging,    // Log > Stop Logging: a log's own, but it would end an import unfinished
};

// The menu commands, by the callback names the menu bars bind, that talk to
// the instrument on the line or hold the scan (`SessionCommand::line`):
// RS232 Config, Test and Modem Settings; the instrument's configuration,
// history, zero and span; its units and bottom line; the daisy chain.
// While a session that takes the line's data runs, a person gets the
// guard's refusal in their place.
std::span<const char* const> lineCommands();

// The session that runs now. A log or leak test runs from its set-up's OK
// until its view goes (a view paused by STOP still holds the records);
// an import until its last packet or its failure; the graph monitor while
// its panel is open; a certificate from its type choice until its panel
// goes.
Session runningSession();

// Whether `command` is refused while `running` runs: every one is, but a
// certificate command during the certificate's own session, which goes on
// as it did, a line command during a certificate, which reads the
// instrument only when asked, and Stop Logging, which only an import
// refuses.
bool refusedDuring(SessionCommand command, Session running);

// The guard: true, after telling the person ("Logging" / "Already
// logging"), when the session that runs refuses `command`; the running
// session's window then comes to the front, so that the person sees what
// runs.
bool refuseWhileASessionRuns(SessionCommand command);

// Puts the guard in front of each of `kLineCommands` that is registered:
// called once the program's callbacks are registered.
void guardLineCommands();
