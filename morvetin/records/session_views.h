// The views a session runs in, as a close of one of them would end it.
#pragma once

// Whether closing `panel` would end a session a person started or drop
// records not saved: the view of a log or of a leak test while its session
// runs or holds records not saved, and the graph monitor unless the series
// the person stopped was saved (its SAVE starts the next one by itself).
bool closeEndsSession(int panel);
