// The end of an export session, which the export panel and both office
// exports reach.
#pragma once

// Ends the session: the file is released, the panel discarded and the
// timer callbacks resumed.
void endExportSession();
