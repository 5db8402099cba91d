/*
 * Registers the record viewer's callbacks first, then the file listing's.
 */
#include "morvetin/records/records_callbacks.h"

#include "morvetin/records/file_listing.h"
#include "morvetin/records/viewer.h"

void registerRecordsCallbacks()
{
    registerViewerCallbacks();
    registerListingCallbacks();
}
