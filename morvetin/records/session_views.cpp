/*
 * Decides from panel handles, the logging flag and the record count whether closing a panel costs
 * a session.
 */
#include "morvetin/records/session_views.h"

#include "morvetin/model/acquisition_state.h"
#include "morvetin/model/monitor_state.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/run_flags.h"
#include "morvetin/records/session_file.h"

bool closeEndsSession(int panel)
{
    // Without this test, 0 would match any view handle that is 0 as well.
    if (panel == 0) {
        return false;
    }
    if (panel == monitorgraph_handle) {
        return !monitorSeriesSaved;
    }
    const bool sessionView =
        panel == logViewHandle || panel == logGraphHandle || panel == leakTextHandle || panel == leakGraphHandle;
    return sessionView && (loggingOn != 0 || (logRecordsReceived > 0 && !sessionRecordsSaved()));
}
