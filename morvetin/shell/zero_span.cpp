#include "morvetin/shell/zero_span.h"

#include <string_view>
#include <vector>

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/framed.h"
#include "morvetin/link/reply_fields.h"
#include "morvetin/model/adjustment_state.h"
#include "morvetin/model/family.h"
#include "morvetin/model/helpers.h"
#include "morvetin/model/link_state.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "morvetin/shell/almo_zero_span.h"
#include "morvetin/shell/config_shared.h"
#include "morvetin/shell/instrument_config.h"
#include "morvetin/shell/vlm_zero_span.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/format.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kPasswordPanel = 52;
constexpr int kEntry = 2;

// Messages.
constexpr int kTransmitterTitle = 302;

// The VLM's password: four characters of its unit number.
constexpr std::size_t kVlmPasswordAt = 9;
constexpr std::size_t kVlmPasswordLength = 4;

// The VLM's temperature for an adjustment, degrees Celsius.
constexpr int kTemperatureReply = 17;
constexpr int kTemperatureAt = 8;
constexpr int kTemperatureWidth = 5;
constexpr double kLowestTemperature = 10.0;
constexpr double kHighestTemperature = 30.0;

// The ALMO's calibration mode: "PP" answers '1' at byte 4 while it is on.
constexpr int kModeAt = 4;
constexpr int kAccessCodeLength = 3;
constexpr double kAcceptWait = 1.0;

void startAdjustment(const char* title, char mode)
{
    if (checkOnline(title) != 0) {
        return;
    }
    loadzerospanppanel();
    zerospanfunction = mode;
}

void deriveExpectedPassword()
{
    std::string expected;
    if (family::loaded().panels.adjustsInCalibrationMode) {
        expected = textfmt::integer(g_presentAlmoSerialNo).substr(0, kZeroSpanPasswordSize);
    } else {
        const std::string unitNumber = heldText(g_pmUnitNumber);
        expected = unitNumber.size() > kVlmPasswordAt ? unitNumber.substr(kVlmPasswordAt, kVlmPasswordLength) : "";
    }
    reply::copyText(p_passwordValueS, expected);
}

// The ALMO's password is the whole serial; the VLM's the four characters,
// whatever follows them. An instrument that gave no four characters has no
// password that could be typed right.
bool typedPasswordRight()
{
    const std::string typed = heldText(p_enteredPasswordS);
    const std::string expected = heldText(p_passwordValueS);
    if (family::loaded().panels.adjustsInCalibrationMode) {
        return typed.substr(0, kZeroSpanPasswordSize) == expected;
    }
    return expected.size() == kVlmPasswordLength && typed.compare(0, kVlmPasswordLength, expected) == 0;
}

bool checkTypedPassword()
{
    deriveExpectedPassword();
    reply::copyText(p_enteredPasswordS, ui::textValue(zerospanpP, p_passwordEnterCtrlS));
    const bool right = typedPasswordRight();
    clearBuf(p_passwordValueS, sizeof p_passwordValueS, 0);
    clearBuf(p_enteredPasswordS, sizeof p_enteredPasswordS, 0);
    return right;
}

void closePasswordPanel()
{
    ui::discardPanel(zerospanpP);
    zerospanpPOpen = 0;
}

// ---- the ALMO ----

bool queryCalibrationMode() { return queryAlmo("PP"); }

int refuseCalibrationMode(const char* title, const char* text)
{
    popups::message(title, text);
    resumeTimersWhenOnline();
    events::setBusy(false);
    return 1;
}

// Puts the module into its calibration mode; 0 when it is in it. Timer
// callbacks stay suspended for the whole adjustment.
int enterAlmoCalibrationMode()
{
    events::setBusy(true);
    ui::suspendTimers();
    g_almoaddpoint = 0;
    if (!queryCalibrationMode()) {
        return refuseCalibrationMode("Zero Span Mode", "Coms Failed ");
    }
    if (rxBuffer[kModeAt] == '0') {
        setAlmo("PP", std::string_view(almoAccessCode, kAccessCodeLength));
    }
    if (!queryCalibrationMode() || rxBuffer[kModeAt] != '1') {
        return refuseCalibrationMode("Calibration Mode", "Failed to get into cal mode");
    }
    g_almoCalMode = 1;
    return 0;
}

// The open panel of the point or the absolute zero that a step waits for.
bool stepPanel(int panel)
{
    return (almoPointPO == 1 && panel == almoPointP) || (absZeroPOpen == 1 && panel == absZeroP);
}

// The point panel's OK and Abort, and the absolute zero's, run inside the
// wait for the point.
bool ownStepInput(const events::Input& input) { return stepPanel(input.panel); }

// Opens a step's panel and serves events until its point is sent or the
// user aborts; false after an abort, which has closed the sequence. Going
// offline, a Connect or QUIT pressed, or the program quitting abort it too.
bool runAlmoStep(const std::function<void()>& openPanel)
{
    openPanel();
    g_almoPointDone = 0;
    const events::OwnInput own(ownStepInput);
    while (g_almoPointDone != 1 && g_abortzerospan != 1) {
        pumpAdjustmentEvents();
        if (adjustmentEnding()) {
            closeAlmoPointPanel();
            g_abortzerospan = 1;
        }
    }
    return check_g_abortzerospan() == 0;
}

std::function<void()> pointStep(char point, const char* title, const char* label, double presetBar)
{
    return [=] { displayAlmoPanel(title, label, point, presetBar); };
}

std::vector<std::function<void()>> almoSteps(bool threePoints)
{
    std::vector<std::function<void()>> steps;
    if (g_calType == 0) {
        steps.emplace_back([] { zerofunction(); });
    } else if (threePoints) {
        steps.push_back(pointStep('1', "Set Vaccum", "Vacuum", g_lowerPrRange));
    } else {
        steps.push_back(pointStep('1', "Set Zero", "Zero", 0.0));
    }
    if (threePoints) {
        steps.push_back(pointStep('2', "Set Zero", "Zero", 0.0));
        steps.push_back(pointStep('3', "Set Span", "span", g_higherPrRange));
    } else {
        steps.push_back(pointStep('2', "Set Span", "Span", g_higherPrRange));
    }
    return steps;
}

// The module takes the points and leaves its calibration mode.
int finishAlmoSequence()
{
    sendAlmoPlain("CA");
    clk::sleep(kAcceptWait);
    const bool accepted = queryAlmo("RE") && g_ALMO_error_code == 0;
    popups::message("Calibration Mode Set Span", accepted ? "Done" : "Failed ");
    resumeTimersWhenOnline();
    if (accepted) {
        writeAlmoCalibrationDate();
    }
    doingzerospan = 0;
    g_almoCalMode = 0;
    events::setBusy(false);
    return 0;
}

int runAlmoSequence()
{
    g_almoaddpoint = 0;
    events::setBusy(false);
    const bool threePoints = popups::generic("Almo Zero & Span", "2 (Zero&Full) or 3(Vacuum,Zero&Full) Points",
                                             {"2 Points", "3 Points"}, 1) == 2;
    for (const auto& step : almoSteps(threePoints)) {
        if (!runAlmoStep(step)) {
            resumeTimersWhenOnline();
            return 1;
        }
    }
    return finishAlmoSequence();
}

// ---- the VLM ----

int runVlmSequence()
{
    if (txCommand('W', kTemperatureReply) != 0) {
        popups::message(" Zero/Span", "Failed ");
        return 1;
    }
    reply::keep(g_temperature, reply::numberIn(kTemperatureAt, kTemperatureWidth));
    if (g_temperature > kHighestTemperature || g_temperature < kLowestTemperature) {
        popups::message("Zero/Span", "OUTSIDE TEMPERATURE");
        return 0;
    }
    if (zerofunction() == 0) {
        spanfunction();
    }
    return 0;
}

}  // namespace

// ---- menu commands ----

void vlmzero(int, int, int) { startAdjustment(msgs[kAbsoluteZeroTitle], '1'); }

void vlmspan(int, int, int) { startAdjustment(msgs[kAbsoluteZeroTitle], '2'); }

void almozero(int, int, int) { startAdjustment(msgs[kTransmitterTitle], '1'); }

// ---- the password panel and the sequencer ----

void loadzerospanppanel()
{
    if (zerospanpPOpen == 1) {
        ui::displayPanel(zerospanpP);
        return;
    }
    zerospanpP = ui::loadPanel(0, kPasswordPanel);
    ui::makePassword(zerospanpP, kEntry);
    ui::setMaxLength(zerospanpP, kEntry, kZeroSpanEntrySize);
    p_passwordEnterCtrlS = kEntry;
    ui::displayPanel(zerospanpP);
    zerospanpPOpen = 1;
}

int checkzerospanpass(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    if (!checkTypedPassword()) {
        popups::message("Zero/Span", msgs[kIncorrectPassword]);
        return 0;
    }
    if (family::loaded().panels.adjustsInCalibrationMode && enterAlmoCalibrationMode() != 0) {
        return 1;
    }
    closePasswordPanel();
    if (zerospanfunction == '1') {
        return family::loaded().panels.adjustsInCalibrationMode ? runAlmoSequence() : runVlmSequence();
    }
    if (zerospanfunction == '2' && !family::loaded().panels.adjustsInCalibrationMode) {
        spanfunction();
    }
    return 0;
}

bool closeAbortsAdjustment(int panel)
{
    return panel != 0 && (stepPanel(panel) || (normspanPOpen == 1 && panel == normspanP));
}

int zerospanpasswordexit(int, int, int event, int, int)
{
    if (event == ui::kEventCommit) {
        closePasswordPanel();
        g_almoCalMode = 0;
        events::setBusy(false);
    }
    return 0;
}

int abortZeroSpan(int, int, int event, int, int)
{
    if (event != ui::kEventCommit) {
        return 0;
    }
    if (!family::loaded().panels.adjustsInCalibrationMode) {
        sendAndGet('4');
    }
    g_abortzerospan = 1;
    doingzerospan = 0;
    return 0;
}
