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

// The family part of the record, from the reading, as each family's driver
// builds it: the RX3PRO's and RX3 IS's display text (the RX3PRO's AV "Local"
// line its altitude), the ALMO's and KRT581's display line; the families
// that publish nothing have none.
std::string rx3proWebPart();
std::string rx3isWebPart();
std::string almoWebPart();
std::string krt581WebPart();
std::string noWebPart();

// The fresh reading a record is built from, 0 when it was read: the RX3
// families' display, the ALMO's pressure and temperature, the KRT581's
// pressure and bottom line; the families that publish nothing read none.
int readDisplayForWeb();
int readAlmoForWeb();
int readKrt581ForWeb();
int readNothingForWeb();

// The upload timer's callback: on each tick of an online instrument with an
// address and a password set, reads the instrument, builds the record into
// `morvedata` and, when tellux holds its advise link, announces it and lets
// tellux's request be served.
int upDateInt(int panel, int control, int event, int eventData1, int eventData2);
