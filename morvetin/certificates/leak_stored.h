// The leak test of a stored .log or .imp file, read into the leak results
// that a live leak test fills, so that the leak result panel and the leak
// certificate treat both alike.
#pragma once

#include <string_view>

// Reads the leak test of the opened record file `file` (its opener has set
// the record layout): start values from the first record, end values from
// the last, then the rate; shows the leak result panel. A file whose time
// unit is not one of "Sec", "Min", "Hr " or "Day" is refused with "No leak
// data found". Returns true when the values were read.
bool readStoredLeakData(std::string_view file);
