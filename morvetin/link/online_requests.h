// Going online and offline run at the top of the program, which rebuilds
// the user interface for another family and starts web publishing; the
// panels below it ask for them here. The top sets what they run when it
// binds its callbacks (`registerGoingOnlineCallbacks`); before that a
// request does nothing.
#pragma once

namespace online {

using GoOnline = void (*)(int modemStart);
using GoOffline = void (*)();

void setRequests(GoOnline goOnline, GoOffline goOffline);
// Neither set.
void resetRequests();

// Runs `checkUnitState(modemStart)` and `goOffline()` as the top set them.
void checkUnitState(int modemStart);
void goOffline();

}  // namespace online
