// The published record (`PublishRecord`): the ';'-separated text that the
// upload timer of the main panel builds from a fresh reading and announces
// to tellux over the DDE item "Knob". Fields, each followed by ';': web
// address, reset flag, web password, serial, model, refresh hours, minutes
// and seconds, web records, maximum, minimum, time and date, then the
// family's reading part and a status digit.
#pragma once

#include <optional>
#include <string>

// Builds the record from the live state, the reset flag's turn included
// ("RESETNO" becomes "NORESET" once copied). Nothing when the reading may
// not be published (no pressure, a limit the family does not publish, a
// family that publishes nothing) or when the record would not fit the
// 500-byte record buffer.
std::optional<std::string> buildPublishRecord();

// The upload timer's callback: on each tick of an online instrument with an
// address and a password set, reads the instrument, builds the record into
// `morvedata` and, when tellux holds its advise link, announces it and lets
// tellux's request be served.
int upDateInt(int panel, int control, int event, int eventData1, int eventData2);
