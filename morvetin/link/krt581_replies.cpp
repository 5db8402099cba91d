// Replies of the KRT581 indicator (ASCII lines). Every field stands at its
// position plus `g_krtReadOffset` (4 when the answer comes through the
// daisy chain).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "morvetin/link/ascii_line.h"
#include "morvetin/link/decoders.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/shell_state.h"
#include "platform/format.h"

namespace {

constexpr double kKrtOverloadRatio = 1.1;
constexpr double kRangeWithoutUnit = 10.0;
// The range (4 characters) and the unit text (5) complete the serial text.
constexpr int kSerialRangeAt = 7;

// ---- the lines ----

// What follows the command letters: nothing, the prepared sub-command
// text, or (for the unit) "1" when reading and the unit text when setting.
enum class LineText { none, command, unit };
// How the operation is chosen: always a query, the "AA" set with "00", or
// by the read/set flag of the unit or the option.
enum class LineForm { query, resetSet, unitFlag, optionFlag };

struct KrtLetter {
    char letter;
    const char* command;
    LineText text;
    LineForm form;
};

constexpr KrtLetter kKrtLetters[] = {
    {'m', "AA", LineText::none, LineForm::resetSet},
    {'n', "IR", LineText::command, LineForm::query},
    {'o', "IU", LineText::unit, LineForm::unitFlag},
    {'s', "RB", LineText::none, LineForm::query},
    {'t', "RE", LineText::none, LineForm::query},
    {'x', "SF", LineText::command, LineForm::optionFlag},
    {'y', "SN", LineText::none, LineForm::query},
    {'z', "RF", LineText::none, LineForm::query},
};

const KrtLetter* krtLetter(char letter)
{
    for (const KrtLetter& entry : kKrtLetters) {
        if (entry.letter == letter) {
            return &entry;
        }
    }
    return nullptr;
}

bool isSetForm(LineForm form)
{
    return (form == LineForm::unitFlag && readKRT581Units == 0) ||
           (form == LineForm::optionFlag && subSFCmdReadSet == 1);
}

int sendLine(const KrtLetter& entry)
{
    if (entry.form == LineForm::resetSet) {
        return formatTx_krt581(entry.command, '=', "00", 2, nullptr, 0);
    }
    const char operation = isSetForm(entry.form) ? '=' : '?';
    if (entry.text == LineText::none) {
        return formatTx_krt581(entry.command, operation, nullptr, 0, nullptr, 0);
    }
    if (entry.text == LineText::unit && operation == '?') {
        return formatTx_krt581(entry.command, operation, nullptr, 0, "1", 1);
    }
    const int textLength = std::clamp(txAlmoCmdStrLen, 0, static_cast<int>(sizeof txAlmoCmdStr));
    return formatTx_krt581(entry.command, operation, nullptr, 0, txAlmoCmdStr, textLength);
}

// ---- the answers ----

int at(int pos) { return pos + g_krtReadOffset; }

// 'n': the value the sub-command asked for.
int decodeInstantReading()
{
    switch (subIRCmd) {
    case 1:
        if (const auto pressure = reply::numberIn(at(5), 6)) {
            g_topReading = *pressure;
            keepMaxMin(g_topReading);
        }
        return 0;
    case 2: {
        const bool closed = rxBuffer[at(5)] == '1';
        g_switch = closed ? 1.0 : 0.0;
        g_krt581switchclosed = closed ? 1 : 0;
        return 0;
    }
    case 3:
    case 6:
        return 0;
    case 4:
        reply::keep(g_krtmaximum, reply::numberIn(at(5), 8));
        return 0;
    case 5:
        reply::keep(g_krtminimum, reply::numberIn(at(5), 8));
        return 0;
    case 7:
        reply::keep(g_pect, reply::numberIn(at(5), 8));
        g_krt581Pect = g_pect;
        return 0;
    case 8:
        reply::keep(g_tare, reply::numberIn(at(5), 8));
        return 0;
    default:
        return 1;
    }
}

// 'x': the option flags, by option number. The voltage output has three
// states; the others are on ('1') or off.
struct OptionFlag {
    std::int32_t option;
    std::int32_t* flag;
};

const OptionFlag kOptionFlags[] = {
    {1, &g_krt581SymtareStatus},       {2, &g_krt581SympeakStatus},   {3, &g_krt581SymalarmStatus},
    {4, &g_krt581SymautoshutdownStatus}, {5, &g_krtSymkeyloackStatus}, {6, &g_krt581SymswitchStatus},
};

// The alarm thresholds, in percent, by option number.
struct AlarmThreshold {
    std::int32_t option;
    double* threshold;
};

const AlarmThreshold kAlarmThresholds[] = {{15, &g_krt581lowAlarm}, {16, &g_krt581highAlarm}};

void decodeOption()
{
    for (const AlarmThreshold& entry : kAlarmThresholds) {
        if (entry.option == subSFCmd) {
            reply::keep(*entry.threshold, reply::numberAt(at(6)));
            return;
        }
    }
    const char digit = rxBuffer[at(6)];
    if (subSFCmd == 0) {
        g_krt581SymvoutStatus = (digit == '1' || digit == '2') ? digit - '0' : 0;
        return;
    }
    for (const OptionFlag& entry : kOptionFlags) {
        if (entry.option == subSFCmd) {
            *entry.flag = digit == '1' ? 1 : 0;
        }
    }
}

// 'z': range and type. The unit text "bar" is looked for anywhere in the
// answer; an absolute unit is marked by an 'a' that ends the five-character
// unit text ("bar a").
void decodeRange()
{
    const std::string_view answer = reply::from(3).substr(0, reply::from(3).find('\0'));
    std::string lower(answer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t bar = lower.find("bar");
    g_lowerPrRange = 0.0;
    std::string unitText(5, ' ');
    if (bar == std::string::npos) {
        g_higherPrRange = kRangeWithoutUnit;
    } else {
        reply::keep(g_higherPrRange, reply::numberIn(at(4), 8));
        g_calType = (bar + 4 < lower.size() && lower[bar + 4] == 'a') ? 0 : 1;
        unitText = textfmt::field(answer.substr(bar, 5), 5);
    }
    g_overLoadPr = g_higherPrRange * kKrtOverloadRatio;
    const std::string range = textfmt::field(textfmt::integer(static_cast<long long>(std::trunc(g_higherPrRange))), 4);
    reply::copyText(g_instrumentserialno + kSerialRangeAt, sizeof g_instrumentserialno - kSerialRangeAt,
                    range + unitText);
}

}  // namespace

int krt581Exchange(char letter)
{
    const KrtLetter* entry = krtLetter(letter);
    return entry != nullptr ? sendLine(*entry) : 1;
}

int decodeKrt581(char letter)
{
    switch (letter) {
    case 'n':
        return decodeInstantReading();
    case 'o':
        if (readKRT581Units == 1) {
            reply::keep(g_uomSelected, reply::integerIn(at(5), 8));
        }
        return 0;
    case 's':
        reply::keep(g_krt581batteryVoltage, reply::numberAt(at(4)));
        return 0;
    case 't':
        reply::copyText(g_krt581error, reply::rawText(at(4), 4));
        return 0;
    case 'x':
        if (subSFCmdReadSet == 0) {
            decodeOption();
        }
        return 0;
    case 'y': {
        const std::string_view text = reply::from(at(4));
        reply::copyText(g_pmUnitNumber, text.substr(0, std::min(text.find(':'), std::size_t{10})));
        return 0;
    }
    case 'z':
        decodeRange();
        return 0;
    default:
        return 0;
    }
}
