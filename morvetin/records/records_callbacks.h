// The callbacks of the stored record files that the user-interface
// resource names: the record viewer and the File menu's print and delete.
#pragma once

void registerRecordsCallbacks();
