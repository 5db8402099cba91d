// The main panel's upload timer of web publishing, and the end of
// publishing when tellux is gone.
#pragma once

// Enables or disables the upload timer, at the upload rate in use.
void setUploadTimer(bool enabled);

// Web publishing that runs no more, because tellux has ended: the server
// goes, the upload timer stops and the main panel no longer shows
// " Internet Active". The setting stays on, so the next OK of the panel
// starts publishing again.
void endPublishingWithoutTellux();
