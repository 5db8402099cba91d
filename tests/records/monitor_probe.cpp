/*
 * Opens a .mon file through the record globals and copies every record out of the shared read
 * buffer, so a test can still compare earlier records after later reads.
 */
#include "tests/records/monitor_probe.h"

#include "morvetin/model/opened_file.h"
#include "morvetin/records/monitor.h"
#include "morvetin/records/record_file.h"
#include "platform/files.h"

namespace monitortest {

OpenedMon openMon(const std::string& path)
{
    setMON(path, files::size(path));
    OpenedMon opened{numberOfRecords, f_datestarted, {}};
    for (int i = 0; i < numberOfRecords; ++i) {
        readRecord(path, i);
        opened.records.emplace_back(readBuffer, kMonitorRecordLength);
    }
    return opened;
}

std::int32_t& graphPoints() { return datacount; }
int graphCapacity() { return kRecordTableSize; }

}  // namespace monitortest
