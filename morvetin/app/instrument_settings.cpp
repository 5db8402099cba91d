#include "morvetin/app/instrument_settings.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "morvetin/link/dispatcher.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/selected_unit.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/shell/krt581_config.h"
#include "morvetin/shell/resolution.h"
#include "morvetin/shell/units.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

constexpr double kKrtItemWait = 0.2;

using SettingsStep = int (*)();

template <char letter>
int ask()
{
    return sendAndGet(letter);
}

// A read whose failure does not keep the instrument offline: the RX3 IS
// display, and the identity of the families that have nothing in it to
// decode (they show no live reading).
template <char letter>
int askOptional()
{
    sendAndGet(letter);
    return 0;
}

// A VLM or ALMO showing a user-defined unit: the instrument is put to bar
// and high resolution, and the program converts.
int useUserUnit()
{
    constexpr char kHighResolution = 2;
    const std::int32_t unit = g_uomSelected;
    if (!isUserUnit(unit)) {
        return 0;
    }
    setnewunits(0);
    g_uomSelected = unit;
    if (setNewRes(0, kHighResolution) != 0) {
        return 1;
    }
    applySelectedUnit();
    return 0;
}

// The next reading restarts maximum and minimum.
int resetAlmo()
{
    almoSetMaxMinFlag = 1;
    g_tare = 0.0;
    return 0;
}

int noteKrt581Accuracy()
{
    std::memcpy(g_unitAccuracy, "503", 4);
    return 0;
}

int askKrt581Units()
{
    readKRT581Units = 1;
    return sendAndGet('o');
}

void setKrt581SubCommand(const char* text)
{
    txAlmoCmdStrLen = static_cast<std::int32_t>(std::strlen(text));
    std::memcpy(txAlmoCmdStr, text, static_cast<std::size_t>(txAlmoCmdStrLen) + 1);
}

int askKrt581Percent()
{
    setKrt581SubCommand("7");
    subIRCmd = 7;
    return sendAndGet('n');
}

int askKrt581Item(int item, double waitBefore)
{
    subSFCmd = item;
    subSFCmdReadSet = 0;
    setKrt581SubCommand(textfmt::zeroPadded(item, 2).c_str());
    clk::sleep(waitBefore);
    return sendAndGet('x');
}

// Items 0..6, each after a short wait; the alarm items 15 and 16 at once
// when the alarm function is on.
int askKrt581Items()
{
    for (int item = 0; item <= kLastReadItem; ++item) {
        if (askKrt581Item(item, kKrtItemWait) != 0) {
            return 1;
        }
    }
    if (g_krt581SymalarmStatus == 0) {
        return 0;
    }
    return askKrt581Item(kLowAlarmItem, 0.0) != 0 || askKrt581Item(kHighAlarmItem, 0.0) != 0 ? 1 : 0;
}

constexpr SettingsStep kPlainSteps[] = {ask<'A'>, askOptional<'B'>};
constexpr SettingsStep kRx3proSteps[] = {ask<'A'>, ask<'B'>, ask<'N'>, ask<'G'>, ask<'O'>};
constexpr SettingsStep kVlmSteps[] = {ask<'A'>, useUserUnit, ask<'B'>, ask<'N'>, ask<'R'>};
constexpr SettingsStep kAlmoSteps[] = {ask<'B'>, ask<'A'>, useUserUnit, resetAlmo, ask<'B'>};
constexpr SettingsStep kRx3isSteps[] = {ask<'A'>, ask<'B'>, askOptional<'O'>};
constexpr SettingsStep kKrt581Steps[] = {
    ask<'t'>, ask<'s'>, ask<'y'>, ask<'z'>, noteKrt581Accuracy, askKrt581Units, askKrt581Percent, askKrt581Items,
};

// All of `steps` in turn; the first that fails ends the read.
bool readAll(std::span<const SettingsStep> steps)
{
    for (const SettingsStep step : steps) {
        if (step() != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool readPlainSettings() { return readAll(kPlainSteps); }
bool readRx3proSettings() { return readAll(kRx3proSteps); }
bool readVlmSettings() { return readAll(kVlmSteps); }
bool readAlmoSettings() { return readAll(kAlmoSteps); }
bool readRx3isSettings() { return readAll(kRx3isSteps); }
bool readKrt581Settings() { return readAll(kKrt581Steps); }
