/*
 * Shared steps that move decoded fields into the current-record globals and test for marker words.
 * A decoder sets a reading before it seeds that reading's range. One listener slot links decoding
 * to the view.
 */
#include "morvetin/records/decoding_steps.h"

#include "morvetin/link/reply_fields.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/opened_file.h"
#include "morvetin/model/texts.h"

namespace {

UnitsDecodedListener unitsDecodedListener = nullptr;

}  // namespace

bool isElectricalCode(char code) { return code == '6' || code == '7' || code == '8'; }
// A cast, not a digit conversion: f_bottomUnit must hold the character code, so 54 gives '6'.
char bottomCode() { return static_cast<char>(f_bottomUnit); }

void setTopUnit(std::string_view text) { reply::copyText(f_topUnitText, text); }
void setBottomUnit(std::string_view text) { reply::copyText(f_bottomUnitText, text); }

void setUnitsDecodedListener(UnitsDecodedListener listener) { unitsDecodedListener = listener; }

void resetUnitsDecodedListener() { unitsDecodedListener = nullptr; }

void unitsDecoded(int mode)
{
    if (unitsDecodedListener != nullptr) {
        unitsDecodedListener(mode);
    }
}

void setRangeFlag(char flag)
{
    f_rangeFlag[0] = flag;
    f_rangeFlag[1] = '\0';
}

void seedTopRange()
{
    // Reads f_x as it stands: with 2.5 decoded, both limits become 2.5.
    f_pr1max = f_x;
    f_pr1min = f_x;
}

void seedBottomRange()
{
    f_pr2max = f_y;
    f_pr2min = f_y;
}

void takeNumber(double& target, const std::optional<double>& value)
{
    // Tests presence, not value: a decoded 0.0 is stored, while an empty optional leaves the
    // earlier value.
    if (value) {
        target = *value;
    }
}

bool holdsTimeBase(const RecordBytes& record, int at)
{
    for (const std::string_view word : {"Sec", "Min", "Hr ", "Day"}) {
        if (record.holds(at, word)) {
            return true;
        }
    }
    return false;
}

bool holdsAltitudeWord(const RecordBytes& record, int at, bool& local)
{
    // Overwritten on every call and false for no match too, so only the return value tells "Sea"
    // from neither word.
    local = record.holds(at, "Local");
    return local || record.holds(at, "Sea");
}

std::string degreesText() { return msgs[kDegreesText]; }
std::string percentText() { return msgs[kPercentText]; }
