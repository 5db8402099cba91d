// The record viewer: a stored .log, .imp or .mon file shown as a modal popup
// over the main panel, either in the graph view (panel 21: the top values in
// the upper graph, the bottom values in the lower one, cursors and a go-to
// field) or in the table view (panel 46: one record at a time as text, with
// next, previous and go-to). The viewer keeps the decoded values in
// `datapoints` and `datapoints_2nd_Dis` and holds the file open while it
// is shown, reading from there the record the user moves to.
#pragma once

#include <string_view>

#include "morvetin/records/viewer_units.h"

// Opens a file chosen in the data folder in the graph view (mode 0) or the
// table view (any other mode).
void getAndDisplay(int mode);
// Shows record `currentRecNo` (from 1) in the table view; callers set
// `currentRecNo` to n first.
void DisplayRec(int n);
// Shows the record whose number the graph view's go-to field holds.
void gotoRecord1();
// Names the time axis of the graph view's lower graph.
void setViewerTimeAxis(std::string_view name);

// Binds the viewer's menu, panel and control callbacks by name.
void registerViewerCallbacks();
