// Small steps the record decoders of .log, .mon and .imp files share: the
// current-record values they set and the words they recognise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "morvetin/records/record_fields.h"

inline constexpr double kMillivoltsPerVolt = 1000.0;

// The bottom-line codes of electrical readings: '6' mV, '7' V, '8' mA.
bool isElectricalCode(char code);
// The bottom-line code of the opened file, as a character.
char bottomCode();

void setTopUnit(std::string_view text);
void setBottomUnit(std::string_view text);
// Tells the view the decoded records are shown in that the unit texts are
// decoded; `mode` names the view. The view registers what shows them.
using UnitsDecodedListener = void (*)(int mode);
void setUnitsDecodedListener(UnitsDecodedListener listener);
// No listener.
void resetUnitsDecodedListener();
void unitsDecoded(int mode);
void setRangeFlag(char flag);
// The maximum and minimum start at the record's values.
void seedTopRange();
void seedBottomRange();
// A value read into `target` only when a number stood there.
void takeNumber(double& target, const std::optional<double>& value);

// "Sec", "Min", "Hr " or "Day": the time base of records taken at a fixed
// interval.
bool holdsTimeBase(const RecordBytes& record, int at);
// True when "Local" or "Sea" stands at `at` ("Local" when `local`).
bool holdsAltitudeWord(const RecordBytes& record, int at, bool& local);

// The unit texts of temperature and percent bottom lines.
std::string degreesText();
std::string percentText();
