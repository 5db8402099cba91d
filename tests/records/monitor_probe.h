// What the record opener reads back from a .mon file, and the graph series'
// fill count, for the monitor tests. Kept in a source of its own because
// the opened-file state and the start-up state cannot share one source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace monitortest {

struct OpenedMon {
    int numberOfRecords = 0;
    std::string dateStarted;
    std::vector<std::string> records;
};

// Opens the .mon file with the record opener and reads every record.
OpenedMon openMon(const std::string& path);

std::int32_t& graphPoints();
int graphCapacity();

}  // namespace monitortest
