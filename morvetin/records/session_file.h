// The .log file of the running logging session or leak test, on disk.
// While records arrive the file is brought up to date at checkpoints, so a
// crash or a kill loses at most the records of the last minute (and never
// more than the last 50): the first checkpoint writes the file whole (an
// older file of that name stays whole until then), later ones add the new
// records and the closing NUL in place. At every moment the file is a .log
// file the viewer opens. The session's saves write it whole, byte for byte.
// Until the person saves, what the checkpoints wrote may still be declined:
// the file they replaced is kept aside, and a declined or abandoned session
// leaves the folder as it found it. A session that ends or waits without
// the person deciding (Quit, the close box, Disconnect, a lost line, a save
// that failed) never leaves an unsaved log in place of a file the person
// had, nor drops the records it waited with. A crash or a kill keeps the
// checkpoints.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

inline constexpr int kCheckpointRecords = 50;
inline constexpr double kCheckpointSeconds = 60.0;

struct SessionFileState {
    std::string path;  // "" when no session writes a file
    bool written = false;   // this session's file is on disk
    int recordsOnDisk = 0;
    std::string headerOnDisk;
    int recordsAtLastTry = 0;
    double waitingSince = -1.0;  // clock time since which records wait, < 0 when none
    bool failureTold = false;
    // What the checkpoints wrote since the session began or was last saved.
    std::optional<files::Aside> unsaved;
    bool replacedOld = false;  // `unsaved` replaced a file that was there
    // The records of a session that waits with the file it replaced back in
    // place, kept on disk until the person decides or a checkpoint writes
    // them again.
    std::optional<files::Unsaved> waiting;
};

inline SessionFileState sessionFileState;

inline void resetSessionFileState() { sessionFileState = SessionFileState{}; }

// Asks for a .log file (file popup titled `title` in the data folder; a
// name typed without ".log" gets it) until one is chosen that may be
// written. An existing file needs its overwrite
// confirmed and is left whole until the session's file replaces it. None
// when the choice was cancelled.
std::optional<std::string> chooseLogFile(const std::string& title);

// From now on the session's records go to `path`; nothing is written yet.
// What an earlier session left unsaved is taken back first.
void beginSessionFile(const std::string& path);
// The person declined the records not saved: what the checkpoints wrote
// since the session began or was last saved is taken back (a file they
// made is removed, a file they replaced is there again byte for byte).
// A session that goes on begins its file again at its next checkpoint.
void discardSessionFile();
// The session is over: what it did not save is taken back as above, and
// its file takes no more checkpoints.
void endSessionFile();

// The session waits without the person having decided (Disconnect, a lost
// line): a file the checkpoints replaced is there again byte for byte,
// while the records stay for a save or for the session to go on, whose
// next checkpoint begins its file again; until then they stay on disk
// beside the file too, so that a crash keeps them ("NAME (unsaved).EXT").
// A file the checkpoints made keeps what they wrote, as after a kill.
void putBackReplacedFile();
// The session ends without the person deciding (Quit, the close box, a
// save that failed with no other file chosen): a file the checkpoints
// replaced is there again byte for byte, the records not saved go, and
// its file takes no more checkpoints. Records kept on disk while the
// session waited stay there: the next start keeps them beside the file
// ("NAME (unsaved).EXT") and says so, as after a kill.
void leaveSessionFile();

// The program ends without the person deciding (QUIT, the main window's
// close box, a request to end from the desktop or a signal): every record
// taken and not saved stays on disk for the next start, which says so, as
// after a kill. A file the checkpoints made takes the last records and
// stays; a file they replaced, or one that was there before the first of
// them, is there again byte for byte, and the records are kept beside it
// ("NAME (unsaved).EXT"). Where they cannot be written, the file is left
// as leaveSessionFile leaves it.
void keepSessionRecordsForNextStart();

// After a record was stored and on the scan's ticks while the session
// runs: writes the records not yet on disk when 50 of them wait or the
// first of them has waited 60 s. A failed checkpoint is told once a
// session; the next one is tried after as many records or as long again.
void checkpointWhenDue();
// Writes the records not yet on disk at once (the session pauses).
void checkpointNow();

// Writes the session's file whole: the header, the records received and
// the closing NUL; the file is the person's from then on. When it cannot be written the person is told ("Leak
// Open file" / "Error opening file") and may choose another file, until
// it is written or the choice is cancelled; a session that has no file
// yet (a leak test before its first START) asks for one at once. True
// when it was written.
bool saveSessionFile();
// The session's file holds every record received, and the person saved it.
bool sessionRecordsSaved();
